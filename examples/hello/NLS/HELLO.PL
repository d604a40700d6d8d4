# Polish texts of the example program
0,0:witaj, świecie\n
0,1:ten program mówi po %s\n
0,2:polsku
1,0:%d jabłka kosztują %.2f euro\n
1,1:do widzenia, %s!\n
1,2:%s ma plików: %d\n
# Three forms: one, a few (2-4, 22-24, ...), many
255,255:nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);
2,0:znaleziono %d plik\n
2,1:znaleziono %d pliki\n
2,2:znaleziono %d plików\n
