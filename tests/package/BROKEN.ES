1,1:%d paquete encontrado\n
this line is no message
