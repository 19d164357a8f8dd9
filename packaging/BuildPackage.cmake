# Builds the Debian package into a folder of its own, which then holds that one package.
# Usage: cmake -DCPACK=... -DCONFIG=.../CPackConfig.cmake -DOUT=folder -P BuildPackage.cmake
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CPACK} --config ${CONFIG} -B ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${status}")
endif()
file(GLOB packages ${OUT}/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one .deb in ${OUT}, found: ${packages}")
endif()
