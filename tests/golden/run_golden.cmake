# One golden case: EXE --type TYPE on a copy of INPUT must turn it into EXPECTED byte for byte,
# silently; "- -o -" (standard input to standard output) must write the same bytes.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(file ${WORK}/JWC_TEMP.TXT)
file(COPY_FILE ${INPUT} ${file})

function(show_difference actual)
  file(READ ${EXPECTED} want HEX)
  file(READ ${actual} got HEX)
  message(FATAL_ERROR "${actual} differs from ${EXPECTED}\nexpected: ${want}\nactual:   ${got}")
endfunction()

execute_process(COMMAND ${EXE} --type ${TYPE} ${file}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "in place: exit status ${rc}: ${err}")
endif()
if(NOT out STREQUAL "" OR NOT err STREQUAL "")
  message(FATAL_ERROR "in place: a successful run must print nothing, printed '${out}' '${err}'")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${file} ${EXPECTED} RESULT_VARIABLE diff)
if(NOT diff EQUAL 0)
  show_difference(${file})
endif()

execute_process(COMMAND ${EXE} --type ${TYPE} - -o -
  INPUT_FILE ${INPUT} OUTPUT_FILE ${WORK}/stdout.txt RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "through the standard streams: exit status ${rc}: ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/stdout.txt ${EXPECTED} RESULT_VARIABLE diff)
if(NOT diff EQUAL 0)
  show_difference(${WORK}/stdout.txt)
endif()
