# morvelc_attach(<target> SOURCES <file>... [REFERENCE <file>] [KEEP_STALE] [LEAVE_OUT_REFUSED] [ATTACHER <path>]
#                [CHECKER <path>] [HEADER <file> PREFIX <name>] [BUFFER <bytes>])
#
# Attaches a message catalogue compiled from the given message sources to the
# executable <target> after every link, with morvelc-attach: it checks every
# source against the REFERENCE source (the language whose texts are the
# program's defaults; without one, each source alone) as morvelc-check does,
# attaches exactly the sources named, verifies the result byte for byte, and
# only then puts the program in place. Any error (a translation whose printf
# conversions differ from the reference's, a bad line, a name that is no
# file, a block larger than BUFFER) fails the build and leaves no program, so
# that the next build links and attaches again. A translation made from
# another reference text than today's (its "# @from" mark, see
# morvelc-check --mark) is left out with a warning, so that the program shows
# the new default; KEEP_STALE attaches it anyway. LEAVE_OUT_REFUSED leaves a
# translation the check refuses out of its block with a warning instead of
# failing the build (the program shows its default). The sources are link
# dependencies of the target, so editing one checks and attaches anew.
#
# HEADER (in the build folder, on the target's include path) is made from
# the REFERENCE before the target compiles: a macro PREFIX_set_number for
# each message, and PREFIX_NAME for one marked "# @name NAME" in a comment
# line directly above it, each giving the id and the default text, as in
# printf(nls_format(PREFIX_GREETING), name); PREFIX_BLOCK_MAX, the size of
# the largest block, and PREFIX_BUFFER_MAX, the buffer that holds it with
# its lookup index. A default changed in the reference reaches the program
# at the next build; a message the reference lacks does not compile.
#
# ATTACHER and CHECKER name the programs to run; by default
# MORVELC_NATIVE_ATTACH and MORVELC_NATIVE_CHECKER when set (a cross build
# runs the build machine's: the catalogue's bytes are the same on every
# platform), else the targets of this build (the project added with
# add_subdirectory or FetchContent), or the installed
# Morvelc::morvelc_attach_tool and Morvelc::morvelc_check. (TOOL, the
# MORVELC tool itself, is taken and no longer needed.)
#
# morvelc_install(<target> DESTINATION <dir> [EXPORT <name>] [COMPONENT <name>])
#
# Installs <target> as install(TARGETS) does, then attaches its catalogue
# (the one morvelc_attach gave it) again to the installed file, at DESTDIR
# and the prefix: `strip`, `install -s` and `cmake --install --strip` drop an
# appended catalogue, and this puts it back after them.

# The program that checks and attaches, as morvelc_attach finds it.
function(_morvelc_attacher out given target)
  if(given)
    set(attacher "${given}")
  elseif(MORVELC_NATIVE_ATTACH)
    set(attacher "${MORVELC_NATIVE_ATTACH}")  # a cross build: the build machine's
  elseif(TARGET morvelc_attach_tool)
    set(attacher "$<TARGET_FILE:morvelc_attach_tool>")
    add_dependencies(${target} morvelc_attach_tool)
  elseif(TARGET Morvelc::morvelc_attach_tool)
    set(attacher "$<TARGET_FILE:Morvelc::morvelc_attach_tool>")
  else()
    message(FATAL_ERROR "morvelc_attach(${target}): no morvelc-attach; give ATTACHER or find_package(Morvelc)")
  endif()
  set(${out} "${attacher}" PARENT_SCOPE)
endfunction()

function(morvelc_attach target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "KEEP_STALE;LEAVE_OUT_REFUSED" "TOOL;ATTACHER;CHECKER;REFERENCE;HEADER;PREFIX;BUFFER" "SOURCES")
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "morvelc_attach(${target}): no SOURCES given")
  endif()
  set(sources "")
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND sources "${source}")
  endforeach()
  _morvelc_attacher(attacher "${ARG_ATTACHER}" ${target})
  set(reference_args "")
  set(reference "")
  if(ARG_REFERENCE)
    get_filename_component(reference "${ARG_REFERENCE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set(reference_args --reference "${reference}")
  endif()
  if(ARG_KEEP_STALE)
    list(APPEND reference_args --keep-stale)
  endif()
  if(ARG_LEAVE_OUT_REFUSED)
    list(APPEND reference_args --leave-out-refused)
  endif()
  set(buffer_args "")
  if(DEFINED ARG_BUFFER)
    set(buffer_args --buffer "${ARG_BUFFER}")
  endif()
  if(ARG_HEADER)
    if(NOT ARG_PREFIX OR NOT reference)
      message(FATAL_ERROR "morvelc_attach(${target}): HEADER needs PREFIX and REFERENCE")
    endif()
    if(ARG_CHECKER)
      set(checker "${ARG_CHECKER}")
    elseif(MORVELC_NATIVE_CHECKER)
      set(checker "${MORVELC_NATIVE_CHECKER}")
    elseif(TARGET morvelc_check)
      set(checker "$<TARGET_FILE:morvelc_check>")
    elseif(TARGET Morvelc::morvelc_check)
      set(checker "$<TARGET_FILE:Morvelc::morvelc_check>")
    else()
      message(FATAL_ERROR "morvelc_attach(${target}): no morvelc-check; give CHECKER or find_package(Morvelc)")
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
  # The linked program is moved aside and attached back to its name: a
  # failure leaves no program, and the next build links again.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -E rename "$<TARGET_FILE:${target}>" "$<TARGET_FILE:${target}>.bare"
    COMMAND "${attacher}" ${reference_args} ${buffer_args} -o "$<TARGET_FILE:${target}>" "$<TARGET_FILE:${target}>.bare"
            ${sources}
    COMMAND "${CMAKE_COMMAND}" -E remove "$<TARGET_FILE:${target}>.bare"
    COMMENT "Attaching message catalogue to ${target}"
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${sources} ${reference})
  # What morvelc_install needs to attach the same catalogue again.
  set_property(TARGET ${target} PROPERTY MORVELC_ATTACHER "${attacher}")
  set_property(TARGET ${target} PROPERTY MORVELC_SOURCES "${sources}")
  set_property(TARGET ${target} PROPERTY MORVELC_REFERENCE "${reference}")
  set_property(TARGET ${target} PROPERTY MORVELC_KEEP_STALE "${ARG_KEEP_STALE}")
  set_property(TARGET ${target} PROPERTY MORVELC_LEAVE_OUT_REFUSED "${ARG_LEAVE_OUT_REFUSED}")
endfunction()

function(morvelc_install target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "DESTINATION;EXPORT;COMPONENT" "")
  if(NOT ARG_DESTINATION)
    message(FATAL_ERROR "morvelc_install(${target}): no DESTINATION given")
  endif()
  get_property(attacher TARGET ${target} PROPERTY MORVELC_ATTACHER)
  get_property(sources TARGET ${target} PROPERTY MORVELC_SOURCES)
  get_property(reference TARGET ${target} PROPERTY MORVELC_REFERENCE)
  get_property(keep_stale TARGET ${target} PROPERTY MORVELC_KEEP_STALE)
  get_property(leave_out_refused TARGET ${target} PROPERTY MORVELC_LEAVE_OUT_REFUSED)
  if(NOT attacher)
    message(FATAL_ERROR "morvelc_install(${target}): call morvelc_attach(${target} ...) first")
  endif()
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
  set(reference_args "")
  if(reference)
    set(reference_args "--reference \"${reference}\"")
  endif()
  if(keep_stale)
    string(APPEND reference_args " --keep-stale")
  endif()
  if(leave_out_refused)
    string(APPEND reference_args " --leave-out-refused")
  endif()
  string(REPLACE ";" "\" \"" quoted_sources "${sources}")
  # Runs after the rule above (install rules run in the order declared), so
  # after the strip of `cmake --install --strip`: the installed file in place.
  install(CODE "
    message(STATUS \"Attaching message catalogue: ${installed}\")
    execute_process(COMMAND \"${attacher}\" ${reference_args} \"${installed}\" \"${quoted_sources}\"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR \"attaching the catalogue to ${installed} failed\")
    endif()" ${component_args})
endfunction()
