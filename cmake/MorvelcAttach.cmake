# morvelc_attach(<target> SOURCES <file>... [TOOL <path>])
#
# Attaches a message catalogue compiled from the given message sources to the
# executable <target> after every link, with MORVELC ATTACH. The sources are
# link dependencies of the target, so editing one attaches anew. The step
# fails the build when ATTACH fails or reports a bad line or a refused file.
# Attach after any strip: strip and objcopy drop the appended catalogue.
#
# TOOL names the MORVELC to run; by default the morvelc target of this build,
# or the installed Morvelc::morvelc.
set(_MORVELC_ATTACH_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/morvelc_attach_run.cmake")

function(morvelc_attach target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "TOOL" "SOURCES")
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
  string(REPLACE ";" "|" source_list "${sources}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DTOOL=${tool}" "-DEXECUTABLE=$<TARGET_FILE:${target}>"
            "-DSOURCES=${source_list}" -P "${_MORVELC_ATTACH_SCRIPT}"
    COMMENT "Attaching message catalogue to ${target}"
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${sources})
endfunction()
