morvelc-attach: the build's one command, checking every source, attaching
exactly those named, and refusing what would lose a file.

  $ cp -r "$SOURCE/examples/hello/NLS" NLS && printf 'the host program' > prog
  $ morvelc-attach --reference NLS/HELLO.EN -o out prog NLS/HELLO.DE NLS/HELLO.FR && morvelc out INFO
  MORVELC 1.0
  hallo world
  OUT: 2 languages supported
  DE 236 byte
  FR 247 byte
  $ morvelc-check --program out NLS/HELLO.DE NLS/HELLO.FR
  out: carries the catalogue of the sources (2 languages)

A translation whose conversions are not its default's fails the build, and
the old output stays as it was:

  $ printf '0,1:dieses Programm spricht %%d\\n\n' > BROKEN.DE
  $ cp out before && morvelc-attach --reference NLS/HELLO.EN -o out prog BROKEN.DE; cmp out before && echo unchanged
  BROKEN.DE:1: error: message 0,1: takes (int), the reference (NLS/HELLO.EN:6) (char *)
  BROKEN.DE: warning: message 2,0 of the reference (NLS/HELLO.EN:19) is a plural message, and the file has no plural rule (message 255,255): its defaults are shown
  BROKEN.DE: warning: 6 messages of the reference (NLS/HELLO.EN) are missing, their defaults shown (--verbose names each): 0,0 0,2 1,0 1,1 1,2 2,0
  unchanged

Sources are named one by one, each once:

  $ morvelc-attach -o out prog 'NLS/HELLO.??'
  morvelc-attach: 'NLS/HELLO.??' is a pattern: name each source (the shell or the build lists them)
  [2]
  $ morvelc-attach -o out prog NLS/HELLO.DE NLS/HELLO.DE
  morvelc-attach: NLS/HELLO.DE is named twice: name each source once
  [2]
  $ morvelc-attach -o out prog NLS/MISSING.DE
  NLS/MISSING.DE: error: can't open: No such file or directory
  [1]

Outputs it refuses: the input, a source, the reference, a file with other
hard links, a directory; /dev/null checks without writing.

  $ morvelc-attach -o prog prog NLS/HELLO.DE
  morvelc-attach: -o names the INPUT: attach in place without -o
  Try 'morvelc-attach --help' for more information.
  [2]
  $ morvelc-attach --reference NLS/HELLO.EN -o NLS/HELLO.DE prog NLS/HELLO.DE
  morvelc-attach: -o names a file the run reads
  Try 'morvelc-attach --help' for more information.
  [2]
  $ morvelc-attach --reference NLS/HELLO.EN -o NLS/HELLO.EN prog NLS/HELLO.DE
  morvelc-attach: -o names a file the run reads
  Try 'morvelc-attach --help' for more information.
  [2]
  $ ln out out-backup
  $ morvelc-attach -o out prog NLS/HELLO.DE
  out: error: has other hard links: it is not written in place (name a copy)
  [1]
  $ rm out-backup && mkdir dir && morvelc-attach -o dir prog NLS/HELLO.DE
  dir: error: is a directory: name a file
  [1]
  $ morvelc-attach --reference NLS/HELLO.EN -o /dev/null prog NLS/HELLO.DE && echo checked
  checked

Wrong usage:

  $ morvelc-attach
  morvelc-attach: no INPUT given
  Try 'morvelc-attach --help' for more information.
  [2]
  $ morvelc-attach --buffer x -o out prog NLS/HELLO.DE
  morvelc-attach: --buffer takes a number of bytes, at most 2147483647
  Try 'morvelc-attach --help' for more information.
  [2]
  $ morvelc-attach --header h.h -o out prog NLS/HELLO.DE
  morvelc-attach: --header needs --prefix and --reference
  Try 'morvelc-attach --help' for more information.
  [2]
