morvelc-check: a translation checked against the reference, the marks, the
header, and what it refuses.

  $ printf '1,1:%%s has %%d files\\n\n1,2:plain\n1,3:third\n' > REF.EN
  $ printf '1,1:%%s hat %%d Dateien\\n\n1,2:schlicht\n1,3:dritte\n' > T.DE
  $ printf '1,1:%%d fichiers pour %%s\\n\n1,2:simple\n1,2:encore\n9,1:en trop\n' > T.FR
  $ morvelc-check REF.EN T.DE
  $ morvelc-check REF.EN T.DE T.FR
  T.FR:1: error: message 1,1: takes (int, char *), the reference (REF.EN:1) (char *, int)
  T.FR:3: warning: message 1,2: given again (first at line 2): only the first is used
  T.FR:4: warning: message 9,1: not in the reference
  T.FR: warning: message 1,3 of the reference (REF.EN:3) is missing: its default is shown
  [1]

--statistics adds a line a script can read:

  $ morvelc-check --statistics REF.EN T.DE
  T.DE: 3 translated, 0 stale, 0 missing, 0 extra, 0 identical to the reference

--mark marks each message with the reference text it translates; when the
reference changes, the translation is stale:

  $ morvelc-check --mark REF.EN T.DE && cat T.DE
  T.DE: marked 1,1 1,2 1,3
  # @from 88938aa9 %s has %d files\n
  1,1:%s hat %d Dateien\n
  # @from d3be3f67 plain
  1,2:schlicht
  # @from 69f9493e third
  1,3:dritte
  $ printf '1,1:%%s has %%d files\\n\n1,2:plainer\n1,3:third\n' > REF.EN
  $ morvelc-check REF.EN T.DE
  T.DE:4: warning: message 1,2: the reference text changed since this was translated (REF.EN:2): the default is shown

The header of the reference's messages:

  $ printf '# @name GREETING\n0,1:hello\n# @plural FILES\n0,2:%%d file\n0,3:%%d files\n' > APP.EN
  $ morvelc-check --header app.h --prefix APP APP.EN && cat app.h
  /* The messages of APP.EN and their default texts, made by morvelc-check --header: do not edit. */
  #ifndef APP_MESSAGES_H
  #define APP_MESSAGES_H
  
  #include <morvelc/nls.h>
  
  #ifndef NLS_HEADER_ID
  #define NLS_HEADER_ID(id, fingerprint) (id)
  #endif
  
  #define APP_0_1 NLS_HEADER_ID(0x0001, 0x6334), "hello"
  #define APP_GREETING APP_0_1
  #define APP_0_2 NLS_HEADER_ID(0x0002, 0xE98E), "%d file"
  #define APP_0_3 NLS_HEADER_ID(0x0003, 0x70E3), "%d files"
  #define APP_FILES NLS_HEADER_ID(0x0002, 0x70E3), "%d file", "%d files"
  
  /* The largest block of the translations: a buffer of this size holds each. */
  #define APP_BLOCK_MAX 1356
  
  /* A buffer of this size holds each block and its lookup index: each lookup
     then reads two table cells instead of walking the block. */
  #define APP_BUFFER_MAX 2784
  
  #endif

A failed check leaves an old header as it was:

  $ printf '# @name GREETING\n0,1:hello\n# @name GREETING\n0,2:again\n' > TWICE.EN
  $ morvelc-check --header app.h --prefix APP TWICE.EN; head -c 40 app.h; echo
  TWICE.EN:3: error: the name GREETING is given twice (first on line 1)
  /* Made by morvelc-check --header, whose

Outputs the checker refuses to write: one of its inputs, a file with other
hard links, a read-only file, a directory.

  $ morvelc-check --header APP.EN --prefix APP APP.EN
  morvelc-check: --header names a file the check reads
  Try 'morvelc-check --help' for more information.
  [2]
  $ cp T.DE H.DE && ln H.DE backup-H.DE && morvelc-check --mark REF.EN H.DE
  H.DE:4: warning: message 1,2: the reference text changed since this was translated (REF.EN:2): the default is shown
  H.DE: error: has other hard links: it is not written in place (name a copy)
  [1]
  $ cp T.DE RO.DE && chmod 444 RO.DE && morvelc-check --mark REF.EN RO.DE
  RO.DE:4: warning: message 1,2: the reference text changed since this was translated (REF.EN:2): the default is shown
  RO.DE: error: is read-only: left as it is
  [1]
  $ mkdir dir && morvelc-check --header dir --prefix APP APP.EN
  dir: error: is a directory: name a file
  [1]

Wrong usage:

  $ morvelc-check
  morvelc-check: no reference source given
  Try 'morvelc-check --help' for more information.
  [2]
  $ morvelc-check --header app.h APP.EN
  morvelc-check: --header needs --prefix
  Try 'morvelc-check --help' for more information.
  [2]
  $ morvelc-check --buffer 99999999999999999999 REF.EN T.DE
  morvelc-check: --buffer takes a number of bytes, at most 2147483647
  Try 'morvelc-check --help' for more information.
  [2]
  $ morvelc-check --frobnicate REF.EN
  morvelc-check: unrecognized option '--frobnicate'
  Try 'morvelc-check --help' for more information.
  [2]
