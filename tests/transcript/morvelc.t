morvelc: the four verbs on a copy of the example program, and what it
refuses. (The example is `hello`; its sources are the project's own.)

  $ cp "$(command -v hello)" prog && cp -r "$SOURCE/examples/hello/NLS" NLS

With no arguments, the tool says how it is used:

  $ morvelc
  MORVELC 1.0
  hallo world
  MORVELC - MORVEL compiler
  usage
  MORVELC program.exe ATTACH NLS\program.??
  MORVELC program.exe ATTACH NLS\program.DE
  MORVELC program.exe ATTACH NLS\program.DE NLS\program.fr
  MORVELC program.exe INFO     : show info about language resources
  MORVELC program.exe DUMP     : recreate language resources
  MORVELC program.exe TRUNCATE : delete attached resources
  [1]

A program with no catalogue yet, then one attached from every source that
the pattern matches:

  $ morvelc prog TRUNCATE
  MORVELC 1.0
  hallo world
  $ morvelc prog INFO
  MORVELC 1.0
  hallo world
  no MORVELC record found
  $ morvelc prog ATTACH 'NLS/HELLO.??'
  MORVELC 1.0
  hallo world
  no MORVELC record found
  NLS/HELLO.??
  NLS/HELLO.DE:9 messages, 236 byte
  NLS/HELLO.EN:8 messages, 171 byte
  NLS/HELLO.ES:9 messages, 232 byte
  NLS/HELLO.FR:9 messages, 247 byte
  NLS/HELLO.PL:10 messages, 313 byte
  $ morvelc prog INFO
  MORVELC 1.0
  hallo world
  PROG: 5 languages supported
  DE 236 byte
  EN 171 byte
  ES 232 byte
  FR 247 byte
  PL 313 byte

The program speaks the user's language, and English where it has none:

  $ LANG=de ./prog Anna
  hallo, Welt
  dieses Programm spricht Deutsch
  3 Äpfel kosten 1.50 Euro
  1 Datei gefunden
  2 Dateien gefunden
  5 Dateien gefunden
  22 Dateien gefunden
  3 Dateien gehören Anna
  auf Wiedersehen, Anna!
  $ LANG=pl_PL.UTF-8 ./prog Anna
  witaj, świecie
  ten program mówi po polsku
  3 jabłka kosztują 1.50 euro
  znaleziono 1 plik
  znaleziono 2 pliki
  znaleziono 5 plików
  znaleziono 22 pliki
  Anna ma plików: 3
  do widzenia, Anna!
  $ LANG=sv ./prog Anna
  hello, world
  this program speaks English
  3 apples cost 1.50 euros
  1 file found
  2 files found
  5 files found
  22 files found
  Anna has 3 files
  goodbye, Anna!

DUMP writes the blocks back out as sources beside the program (DOS text,
its CR LF line ends shown here as LF):

  $ mkdir dumped && cp prog dumped/ && cd dumped && morvelc prog DUMP && ls && cd ..
  MORVELC 1.0
  hallo world
  PROG.DE : 9 messages
  PROG.EN : 8 messages
  PROG.ES : 9 messages
  PROG.FR : 9 messages
  PROG.PL : 10 messages
  PROG.DE
  PROG.EN
  PROG.ES
  PROG.FR
  PROG.PL
  prog
  $ head -4 dumped/PROG.DE | tr -d '\r'
  0,0:hallo, Welt\n
  0,1:dieses Programm spricht %s\n
  0,2:Deutsch
  1,0:%d Äpfel kosten %.2f Euro\n

A pattern that matches nothing leaves the program as it was; a line that is
no message is reported, and the others are attached:

  $ cp prog before
  $ morvelc prog ATTACH 'NLS/NONE.??'
  MORVELC 1.0
  hallo world
  NLS/NONE.??
  NLS/NONE.??: no such file
  [1]
  $ cmp prog before && echo unchanged
  unchanged
  $ printf '1,1:fine\nno message here\n' > BAD.DE && morvelc prog ATTACH BAD.DE
  MORVELC 1.0
  hallo world
  BAD.DE
  BAD.DE:  2:no message: missing 'num, num :' 
  1 messages, 13 byte

A name that holds no program:

  $ morvelc missing INFO
  MORVELC 1.0
  hallo world
  can't open MISSING.EXE because<No such file or directory>

TRUNCATE takes the catalogue away again:

  $ morvelc prog TRUNCATE && morvelc prog INFO
  MORVELC 1.0
  hallo world
  MORVELC 1.0
  hallo world
  no MORVELC record found
