# Plays one headless script on a fresh installation (an empty data folder)
# and fails on a non-zero exit or on any asset the game could not load.
# Arguments: SALON (the executable), SCRIPT, OUT (a folder for the trace,
# screenshots and data; emptied first).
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
message(STATUS "${SCRIPT}: done; screenshots in ${OUT}/shots")
