# Plays one headless script on a fresh installation (an empty data folder)
# and fails on a non-zero exit or on any asset the game could not load.
# Arguments: SALON (the executable), SCRIPT, OUT (a folder for the trace,
# screenshots and data; emptied first), and optionally TRACE_COUNTS: pairs
# COUNT:TEXT separated by commas, each TEXT to be found on exactly COUNT
# lines of the trace.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(
  COMMAND ${SALON} --headless --script ${SCRIPT} --trace ${OUT}/trace.jsonl --shots ${OUT}/shots --data ${OUT}/data
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} exited with ${result}\n${out}${err}")
endif()
file(STRINGS ${OUT}/trace.jsonl missing REGEX "\"kind\":\"asset.missing\"")
if(missing)
  message(FATAL_ERROR "${SCRIPT} loaded missing assets:\n${missing}")
endif()
if(TRACE_COUNTS)
  string(REPLACE "," ";" pairs "${TRACE_COUNTS}")
  foreach(pair IN LISTS pairs)
    string(FIND "${pair}" ":" colon)
    string(SUBSTRING "${pair}" 0 ${colon} want)
    math(EXPR from "${colon} + 1")
    string(SUBSTRING "${pair}" ${from} -1 text)
    file(STRINGS ${OUT}/trace.jsonl found REGEX "${text}")
    list(LENGTH found got)
    if(NOT got EQUAL want)
      message(FATAL_ERROR "${SCRIPT}: ${got} trace lines with ${text}, not ${want}")
    endif()
  endforeach()
endif()
message(STATUS "${SCRIPT}: done; screenshots in ${OUT}/shots")
