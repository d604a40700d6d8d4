# Spanish texts of the example program
0,0:hola, mundo\n
0,1:este programa habla %s\n
0,2:español
1,0:%d manzanas cuestan %.2f euros\n
1,1:¡adiós, %s!\n
1,2:%s tiene %d archivos\n
255,255:nplurals=2; plural=(n != 1);
2,0:%d archivo encontrado\n
2,1:%d archivos encontrados\n
