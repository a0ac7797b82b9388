# Plays one level with one hero: a first launch chooses the hero in a fresh store
# ("SelectedPlayer"), a second plays the level's script on that store.
# Variables: GAME (the binary), SCRIPT, STORE (a store path, removed before and after), LEVEL, HERO.
foreach(var GAME SCRIPT STORE LEVEL HERO)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "LevelPlay: ${var} is not set")
  endif()
endforeach()

set(setup ${STORE}.setup.txt)
file(WRITE ${setup} "set pref SelectedPlayer ${HERO}\nquit\n")
file(REMOVE ${STORE} ${STORE}-wal ${STORE}-shm)
execute_process(
  COMMAND ${GAME} --headless --seed 1 --prefs ${STORE} --script ${setup}
  RESULT_VARIABLE status ERROR_VARIABLE err TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "LevelPlay: choosing hero ${HERO} exited with ${status}:\n${err}")
endif()
execute_process(
  COMMAND ${GAME} --headless --seed 1 --prefs ${STORE} --script ${SCRIPT} --scene GamePlay --level ${LEVEL}
  RESULT_VARIABLE status ERROR_VARIABLE err TIMEOUT 100)
file(REMOVE ${STORE} ${STORE}-wal ${STORE}-shm ${setup})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "LevelPlay: level ${LEVEL} with hero ${HERO} exited with ${status}:\n${err}")
endif()
