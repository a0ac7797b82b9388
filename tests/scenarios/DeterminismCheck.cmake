# Plays one scenario twice, each time on a fresh store with the same seed and settings, and
# fails unless both runs pass and print exactly the same lines.
# Variables: GAME (the binary), SCRIPT, STORE (a store path, removed before each run), SEED;
# ARGS (optional): more arguments for the game, a CMake list.
foreach(var GAME SCRIPT STORE SEED)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "DeterminismCheck: ${var} is not set")
  endif()
endforeach()

foreach(run 1 2)
  file(REMOVE ${STORE} ${STORE}-wal ${STORE}-shm)
  execute_process(
    COMMAND ${GAME} --headless --seed ${SEED} --prefs ${STORE} --script ${SCRIPT} ${ARGS}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out_${run}
    ERROR_VARIABLE err_${run}
    TIMEOUT 100)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "DeterminismCheck: run ${run} exited with ${status}:\n${err_${run}}")
  endif()
  if(out_${run} STREQUAL "")
    message(FATAL_ERROR "DeterminismCheck: run ${run} printed nothing; nothing to compare")
  endif()
endforeach()
file(REMOVE ${STORE} ${STORE}-wal ${STORE}-shm)

if(NOT out_1 STREQUAL out_2)
  message(FATAL_ERROR "DeterminismCheck: the two runs differ\n--- run 1\n${out_1}--- run 2\n${out_2}")
endif()
message(STATUS "DeterminismCheck: both runs printed\n${out_1}")
