# morvelc_attach(<target> SOURCES <file>... [REFERENCE <file>] [TOOL <path>] [CHECKER <path>])
#
# Attaches a message catalogue compiled from the given message sources to the
# executable <target> after every link, with MORVELC ATTACH. Before that,
# morvelc-check compares every source with the REFERENCE source (the language
# whose texts are the program's defaults; without one, each source is checked
# alone) and fails the build on an error, such as a translation whose printf
# conversions differ from the reference's. The sources are link dependencies
# of the target, so editing one checks and attaches anew. The step also fails
# when ATTACH fails or reports a bad line or a refused file.
# Attach after any strip: strip and objcopy drop the appended catalogue.
#
# TOOL and CHECKER name the programs to run; by default the targets of this
# build, or the installed Morvelc::morvelc and Morvelc::morvelc_check.
set(_MORVELC_ATTACH_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/morvelc_attach_run.cmake")

function(morvelc_attach target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "TOOL;CHECKER;REFERENCE" "SOURCES")
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "morvelc_attach(${target}): no SOURCES given")
  endif()
  set(sources "")
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND sources "${source}")
  endforeach()
  if(ARG_TOOL)
    set(tool "${ARG_TOOL}")
  elseif(TARGET morvelc)
    set(tool "$<TARGET_FILE:morvelc>")
    if(NOT target STREQUAL "morvelc")
      add_dependencies(${target} morvelc)
    endif()
  elseif(TARGET Morvelc::morvelc)
    set(tool "$<TARGET_FILE:Morvelc::morvelc>")
  else()
    message(FATAL_ERROR "morvelc_attach(${target}): no MORVELC tool; give TOOL or find_package(Morvelc)")
  endif()
  if(ARG_CHECKER)
    set(checker "${ARG_CHECKER}")
  elseif(TARGET morvelc_check)
    set(checker "$<TARGET_FILE:morvelc_check>")
    add_dependencies(${target} morvelc_check)
  elseif(TARGET Morvelc::morvelc_check)
    set(checker "$<TARGET_FILE:Morvelc::morvelc_check>")
  else()
    message(FATAL_ERROR "morvelc_attach(${target}): no morvelc-check; give CHECKER or find_package(Morvelc)")
  endif()
  set(reference "")
  if(ARG_REFERENCE)
    get_filename_component(reference "${ARG_REFERENCE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  string(REPLACE ";" "|" source_list "${sources}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DTOOL=${tool}" "-DCHECKER=${checker}" "-DREFERENCE=${reference}"
            "-DEXECUTABLE=$<TARGET_FILE:${target}>" "-DSOURCES=${source_list}" -P "${_MORVELC_ATTACH_SCRIPT}"
    COMMENT "Attaching message catalogue to ${target}"
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${sources} ${reference})
endfunction()
