# Runs morvelc-check on the sources, then MORVELC <executable> ATTACH <sources>,
# and fails when either fails.
# Called by morvelc_attach with TOOL, CHECKER, REFERENCE, BUFFER, EXECUTABLE and
# SOURCES ('|'-separated), and by morvelc_install with TOOL, EXECUTABLE and
# SOURCES.
string(REPLACE "|" ";" sources "${SOURCES}")

# With a reference, one run compares every source with it; without, each
# source is checked alone.
# Without a CHECKER (at install, the sources having been checked at build)
# the check is left out.
set(findings "")
set(check_failed FALSE)
if(NOT CHECKER)
  set(runs "")
elseif(REFERENCE)
  set(runs "${REFERENCE}|${SOURCES}")
else()
  set(runs ${sources})
endif()
set(buffer_args "")
if(NOT BUFFER STREQUAL "")
  set(buffer_args --buffer "${BUFFER}")
endif()
foreach(run IN LISTS runs)
  string(REPLACE "|" ";" files "${run}")
  execute_process(COMMAND "${CHECKER}" --attached ${buffer_args} ${files} OUTPUT_VARIABLE found RESULT_VARIABLE status)
  string(APPEND findings "${found}")
  if(NOT status EQUAL 0)
    set(check_failed TRUE)
  endif()
endforeach()
# The findings as they stand, one a line (a FATAL_ERROR or WARNING would wrap them).
if(findings)
  message(NOTICE "${findings}")
endif()
if(check_failed)
  message(FATAL_ERROR "morvelc-check found errors in the message sources")
endif()

set(tool "${TOOL}")
if(tool STREQUAL EXECUTABLE)
  # A running program's file cannot be written here: run a copy of the tool.
  set(tool "${EXECUTABLE}.attaching")
  file(COPY_FILE "${EXECUTABLE}" "${tool}")
endif()
# The verdict is the exit statuses': the checker has refused what ATTACH would
# refuse (a bad line, a name without a language code), and ATTACH fails on
# what it cannot do (no such file, a write that fails).
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env --unset=LANG "${tool}" "${EXECUTABLE}" ATTACH ${sources}
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT TOOL STREQUAL tool)
  file(REMOVE "${tool}")
endif()
if(NOT status EQUAL 0)
  message(NOTICE "${output}")
  message(FATAL_ERROR "MORVELC ATTACH failed (status ${status})")
endif()
