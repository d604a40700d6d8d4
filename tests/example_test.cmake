# The example program after the build: its catalogue is attached, and it
# speaks German, French, Spanish and Polish, and English without LANG.
#
# With ANSI (a Windows program under Wine, its output a pipe), the program
# writes the ANSI code page of its locale, which is read back from that
# page: CP1252 for German, French and Spanish; Polish runs in a pl_PL.UTF-8
# locale made in LOCPATH (CP1250), and is left out, said, without one.
function(expect lang expected)
  if(lang)
    set(env_args "LANG=${lang}")
  else()
    set(env_args --unset=LANG)
  endif()
  set(page_args)
  if(ANSI)
    set(page CP1252)
    if(lang STREQUAL "pl_PL")
      if(NOT LOCPATH)
        message(STATUS "LANG=pl_PL left out: no pl_PL.UTF-8 locale to give Wine its code page")
        return()
      endif()
      set(env_args "LANG=pl_PL.UTF-8" "LOCPATH=${LOCPATH}")
      set(page CP1250)
    endif()
    set(page_args COMMAND iconv -f ${page} -t UTF-8)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env_args} ${HELLO} Anna ${page_args} OUTPUT_VARIABLE out
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT out STREQUAL expected)
    message(FATAL_ERROR "LANG=${lang}: status ${status}, said:\n${out}\nexpected:\n${expected}")
  endif()
endfunction()
expect(de "hallo, Welt\ndieses Programm spricht Deutsch\n3 Äpfel kosten 1.50 Euro\n1 Datei gefunden\n2 Dateien gefunden\n5 Dateien gefunden\n22 Dateien gefunden\n3 Dateien gehören Anna\nauf Wiedersehen, Anna!\n")
expect(fr_FR "bonjour, le monde\nce programme parle français\n3 pommes coûtent 1.50 euros\n1 fichier trouvé\n2 fichiers trouvés\n5 fichiers trouvés\n22 fichiers trouvés\n3 fichiers appartiennent à Anna\nau revoir, Anna !\n")
expect(ES "hola, mundo\neste programa habla español\n3 manzanas cuestan 1.50 euros\n1 archivo encontrado\n2 archivos encontrados\n5 archivos encontrados\n22 archivos encontrados\nAnna tiene 3 archivos\n¡adiós, Anna!\n")
expect(pl_PL "witaj, świecie\nten program mówi po polsku\n3 jabłka kosztują 1.50 euro\nznaleziono 1 plik\nznaleziono 2 pliki\nznaleziono 5 plików\nznaleziono 22 pliki\nAnna ma plików: 3\ndo widzenia, Anna!\n")
expect("" "hello, world\nthis program speaks English\n3 apples cost 1.50 euros\n1 file found\n2 files found\n5 files found\n22 files found\nAnna has 3 files\ngoodbye, Anna!\n")
