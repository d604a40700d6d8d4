# morvelc_attach(<target> SOURCES <file>... [REFERENCE <file>] [TOOL <path>] [CHECKER <path>]
#                [HEADER <file> PREFIX <name>] [BUFFER <bytes>])
#
# Attaches a message catalogue compiled from the given message sources to the
# executable <target> after every link, with MORVELC ATTACH. Before that,
# morvelc-check compares every source with the REFERENCE source (the language
# whose texts are the program's defaults; without one, each source is checked
# alone) and fails the build on an error, such as a translation whose printf
# conversions differ from the reference's. The sources are link dependencies
# of the target, so editing one checks and attaches anew. The step also fails
# when ATTACH fails or reports a bad line or a refused file.
#
# HEADER (in the build folder, on the target's include path) is made from
# the REFERENCE before the target compiles: a macro PREFIX_set_number for
# each message, and PREFIX_NAME for one marked "# @name NAME" in a comment
# line directly above it, each giving the id and the default text, as in
# printf(nls_format(PREFIX_GREETING), name); and PREFIX_BLOCK_MAX, the size
# of the largest block, for the program's buffer. A default changed in the
# reference reaches the program at the next build; a message the reference
# lacks does not compile. BUFFER fails the build when a block is larger than
# the program's buffer of that many bytes, naming the language and both sizes.
#
# TOOL and CHECKER name the programs to run; by default MORVELC_NATIVE_TOOL
# and MORVELC_NATIVE_CHECKER when set (a cross build runs the build machine's
# tools: the catalogue's bytes are the same on every platform), else the
# targets of this build (the project added with add_subdirectory or
# FetchContent), or the installed Morvelc::morvelc and Morvelc::morvelc_check.
#
# morvelc_install(<target> DESTINATION <dir> [EXPORT <name>] [COMPONENT <name>])
#
# Installs <target> as install(TARGETS) does, then attaches its catalogue
# (the one morvelc_attach gave it) again to the installed file, at DESTDIR
# and the prefix: `strip`, `install -s` and `cmake --install --strip` drop an
# appended catalogue, and this puts it back after them.

# The helper script lives beside this file, wherever this file is included
# from: the path is taken when a function runs, not from a directory's scope.
function(_morvelc_helper out)
  set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/morvelc_attach_run.cmake")
  if(NOT EXISTS "${script}")
    message(FATAL_ERROR "morvelc: the helper script ${script} is missing: the Morvelc package is incomplete")
  endif()
  set(${out} "${script}" PARENT_SCOPE)
endfunction()

function(morvelc_attach target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "TOOL;CHECKER;REFERENCE;HEADER;PREFIX;BUFFER" "SOURCES")
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "morvelc_attach(${target}): no SOURCES given")
  endif()
  _morvelc_helper(script)
  set(sources "")
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND sources "${source}")
  endforeach()
  if(ARG_TOOL)
    set(tool "${ARG_TOOL}")
  elseif(MORVELC_NATIVE_TOOL)
    set(tool "${MORVELC_NATIVE_TOOL}")  # a cross build: the tool of the build machine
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
  elseif(MORVELC_NATIVE_CHECKER)
    set(checker "${MORVELC_NATIVE_CHECKER}")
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
  set(buffer_args "")
  if(DEFINED ARG_BUFFER)
    set(buffer_args --buffer "${ARG_BUFFER}")
  endif()
  if(ARG_HEADER)
    if(NOT ARG_PREFIX OR NOT reference)
      message(FATAL_ERROR "morvelc_attach(${target}): HEADER needs PREFIX and REFERENCE")
    endif()
    get_filename_component(header "${ARG_HEADER}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
    get_filename_component(header_dir "${header}" DIRECTORY)
    add_custom_command(OUTPUT "${header}"
      COMMAND "${checker}" ${buffer_args} --header "${header}" --prefix "${ARG_PREFIX}" "${reference}" ${sources}
      DEPENDS "${reference}" ${sources} "${checker}"
      COMMENT "Making ${ARG_HEADER} from the reference messages"
      VERBATIM)
    target_sources(${target} PRIVATE "${header}")
    target_include_directories(${target} PRIVATE "${header_dir}")
  endif()
  string(REPLACE ";" "|" source_list "${sources}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DTOOL=${tool}" "-DCHECKER=${checker}" "-DREFERENCE=${reference}"
            "-DBUFFER=${ARG_BUFFER}" "-DEXECUTABLE=$<TARGET_FILE:${target}>" "-DSOURCES=${source_list}" -P "${script}"
    COMMENT "Attaching message catalogue to ${target}"
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${sources} ${reference})
  # What morvelc_install needs to attach the same catalogue again.
  set_property(TARGET ${target} PROPERTY MORVELC_TOOL "${tool}")
  set_property(TARGET ${target} PROPERTY MORVELC_SOURCES "${source_list}")
endfunction()

function(morvelc_install target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "DESTINATION;EXPORT;COMPONENT" "")
  if(NOT ARG_DESTINATION)
    message(FATAL_ERROR "morvelc_install(${target}): no DESTINATION given")
  endif()
  get_property(tool TARGET ${target} PROPERTY MORVELC_TOOL)
  get_property(sources TARGET ${target} PROPERTY MORVELC_SOURCES)
  if(NOT tool)
    message(FATAL_ERROR "morvelc_install(${target}): call morvelc_attach(${target} ...) first")
  endif()
  _morvelc_helper(script)
  set(export_args "")
  if(ARG_EXPORT)
    set(export_args EXPORT ${ARG_EXPORT})
  endif()
  set(component_args "")
  if(ARG_COMPONENT)
    set(component_args COMPONENT ${ARG_COMPONENT})
  endif()
  install(TARGETS ${target} ${export_args} RUNTIME DESTINATION "${ARG_DESTINATION}" ${component_args})
  if(IS_ABSOLUTE "${ARG_DESTINATION}")
    set(installed "\$ENV{DESTDIR}${ARG_DESTINATION}/$<TARGET_FILE_NAME:${target}>")
  else()
    set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ARG_DESTINATION}/$<TARGET_FILE_NAME:${target}>")
  endif()
  # Runs after the rule above (install rules run in the order declared), so
  # after the strip of `cmake --install --strip`. Sources were checked at build.
  install(CODE "
    message(STATUS \"Attaching message catalogue: ${installed}\")
    execute_process(COMMAND \"${CMAKE_COMMAND}\" \"-DTOOL=${tool}\" \"-DEXECUTABLE=${installed}\"
                            \"-DSOURCES=${sources}\" -P \"${script}\" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR \"attaching the catalogue to ${installed} failed\")
    endif()" ${component_args})
endfunction()
