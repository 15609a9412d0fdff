# Rebuilds one shipped ghost (and its inputs file) into OUT and compares both with DATA.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${TOOL} --data ${DATA} --out ${OUT} --challenge ${CHALLENGE} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed: ${result}")
endif()
foreach(f ${CHALLENGE}.txt ${CHALLENGE}.inputs)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/ghosts/${f} ${DATA}/ghosts/${f}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "ghosts/${f} differs from the shipped file: run kestrova-ghostgen and ship its output")
  endif()
endforeach()
