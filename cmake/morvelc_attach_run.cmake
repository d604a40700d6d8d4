# Runs MORVELC <executable> ATTACH <sources> and fails on any reported problem.
# Called by morvelc_attach with TOOL, EXECUTABLE and SOURCES ('|'-separated).
string(REPLACE "|" ";" sources "${SOURCES}")
set(tool "${TOOL}")
if(tool STREQUAL EXECUTABLE)
  # A running program's file cannot be written here: run a copy of the tool.
  set(tool "${EXECUTABLE}.attaching")
  file(COPY_FILE "${EXECUTABLE}" "${tool}")
endif()
# Without LANG the tool reports in its built-in words, which are matched below.
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env --unset=LANG "${tool}" "${EXECUTABLE}" ATTACH ${sources}
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT TOOL STREQUAL tool)
  file(REMOVE "${tool}")
endif()
set(problems "missing 'num, num :'|lines must not be longer|can't open|MUST end with|too many resourcefiles|no such file|can't write|name too long|is damaged")
if(NOT status EQUAL 0 OR output MATCHES "${problems}")
  message(FATAL_ERROR "MORVELC ATTACH failed (status ${status}):\n${output}")
endif()
