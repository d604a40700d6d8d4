morvelc-po: message sources to PO files for translators, and back. (The
dates of the PO headers are left out: they change.)

  $ printf '# @plural FILES\n2,0:%%d file\n2,1:%%d files\n1,1:hello\n1,2:world\n' > REF.EN
  $ printf '255,255:nplurals=2; plural=(n != 1);\n2,0:%%d Datei\n2,1:%%d Dateien\n1,1:hallo\n' > T.DE
  $ morvelc-po template -o app.pot REF.EN && sed '/-Date: /d' app.pot
  msgid ""
  msgstr ""
  "Project-Id-Version: REF\n"
  "Last-Translator: FULL NAME <EMAIL@ADDRESS>\n"
  "Language-Team: LANGUAGE <LL@li.org>\n"
  "Language: \n"
  "MIME-Version: 1.0\n"
  "Content-Type: text/plain; charset=UTF-8\n"
  "Content-Transfer-Encoding: 8bit\n"
  "Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\n"
  
  #. a translation holds at most 65530 bytes (in the program's character set)
  #: REF.EN:2
  #, c-format
  msgctxt "2,0"
  msgid "%d file"
  msgid_plural "%d files"
  msgstr[0] ""
  msgstr[1] ""
  
  #. a translation holds at most 65530 bytes (in the program's character set)
  #: REF.EN:4
  msgctxt "1,1"
  msgid "hello"
  msgstr ""
  
  #. a translation holds at most 65530 bytes (in the program's character set)
  #: REF.EN:5
  msgctxt "1,2"
  msgid "world"
  msgstr ""
  $ morvelc-po export -o de.po REF.EN T.DE && sed '/-Date: /d' de.po
  msgid ""
  msgstr ""
  "Project-Id-Version: REF\n"
  "Last-Translator: FULL NAME <EMAIL@ADDRESS>\n"
  "Language-Team: LANGUAGE <LL@li.org>\n"
  "Language: de\n"
  "MIME-Version: 1.0\n"
  "Content-Type: text/plain; charset=UTF-8\n"
  "Content-Transfer-Encoding: 8bit\n"
  "Plural-Forms: nplurals=2; plural=(n != 1);\n"
  
  #: REF.EN:2
  #, c-format
  msgctxt "2,0"
  msgid "%d file"
  msgid_plural "%d files"
  msgstr[0] "%d Datei"
  msgstr[1] "%d Dateien"
  
  #: REF.EN:4
  msgctxt "1,1"
  msgid "hello"
  msgstr "hallo"
  
  #: REF.EN:5
  msgctxt "1,2"
  msgid "world"
  msgstr ""

Back from the PO file, once a translator has filled in what was missing:

  $ sed 's/^msgstr ""$/msgstr "Welt"/' de.po | sed '1,/^$/s/^msgstr "Welt"$/msgstr ""/' > done.po
  $ morvelc-po import -o NEW.DE done.po && cat NEW.DE
  done.po: 3 messages; left out: 0 fuzzy, 0 untranslated
  # From done.po by morvelc-po: fuzzy and untranslated entries are left out
  # @po Project-Id-Version: REF
  # @po POT-Creation-Date: 2026-12-25 00:00+0000
  # @po PO-Revision-Date: 2026-12-25 00:00+0000
  # @po Last-Translator: FULL NAME <EMAIL@ADDRESS>
  # @po Language-Team: LANGUAGE <LL@li.org>
  # @po Language: de
  # @po MIME-Version: 1.0
  # @po Content-Type: text/plain; charset=UTF-8
  # @po Content-Transfer-Encoding: 8bit
  # @po Plural-Forms: nplurals=2; plural=(n != 1);
  
  255,255:nplurals=2; plural=(n != 1);
  # @from 8d463e60 %d file
  2,0:%d Datei
  2,1:%d Dateien
  # @from 4f9f2cab hello
  1,1:hallo
  # @from 37a3e893 world
  1,2:Welt

Contexts that are no message's set,number are refused; nothing is written:

  $ printf 'msgctxt "1,256"\nmsgid "a"\nmsgstr "b"\n\nmsgctxt "-4294967295,1"\nmsgid "a"\nmsgstr "b"\n' > bad.po
  $ morvelc-po import -o BAD.DE bad.po
  bad.po:1: error: the msgctxt must be the message's "set,number"
  bad.po:5: error: the msgctxt must be the message's "set,number"
  bad.po: 0 messages; left out: 0 fuzzy, 0 untranslated
  [1]
  $ ls BAD.DE
  ls: cannot access 'BAD.DE': No such file or directory
  [2]

An output that is one of the inputs is wrong usage:

  $ morvelc-po export -o T.DE REF.EN T.DE
  morvelc-po: -o names a file the command reads
  Try 'morvelc-po --help' for more information.
  [2]
  $ morvelc-po
  morvelc-po: no command given
  Try 'morvelc-po --help' for more information.
  [2]
