# Draws the README's pictures of the editor (doc/screen-*.svg, by the
# program README_PICTURES from a real run) and the example levels' pictures
# (examples/*.svg, by EDIT --print --format=svg); with CHECK set, draws
# nothing and fails where a committed picture is not what they draw now.
#   cmake -DEDIT=... -DREADME_PICTURES=... -DSOURCE=... [-DCHECK=ON] -P pictures.cmake
set(stale "")
if(CHECK)
  execute_process(COMMAND ${README_PICTURES} --check ${SOURCE}/doc RESULT_VARIABLE status)
else()
  execute_process(COMMAND ${README_PICTURES} ${SOURCE}/doc RESULT_VARIABLE status)
endif()
if(NOT status EQUAL 0)
  list(APPEND stale "doc/screen-*.svg")
endif()
file(GLOB levels ${SOURCE}/examples/*.lvl)
foreach(level ${levels})
  string(REGEX REPLACE "\\.lvl$" ".svg" picture "${level}")
  execute_process(COMMAND ${EDIT} --print --format=svg ${level} OUTPUT_VARIABLE svg RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${EDIT} --print --format=svg ${level} failed")
  endif()
  if(NOT CHECK)
    file(WRITE "${picture}" "${svg}")
  else()
    file(READ "${picture}" committed)
    if(NOT "${svg}" STREQUAL "${committed}")
      list(APPEND stale "${picture}")
    endif()
  endif()
endforeach()
if(stale)
  message(FATAL_ERROR "Not what the editor draws now: ${stale}\n"
    "Redraw them with: cmake --build BUILD_FOLDER --target pictures")
endif()
