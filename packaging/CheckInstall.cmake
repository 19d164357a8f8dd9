# Installs the build into a fresh prefix and runs the installed quorsel-cli on a worked example
# of the README.
# Usage: cmake -DBUILD=build-folder -DPREFIX=folder -DCLI=bin/quorsel-cli -P CheckInstall.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
execute_process(COMMAND ${PREFIX}/${CLI} --tokens=100000000 --types=2000000 --hapax=1000000
                        --planned-types=2100000 --times=1
                OUTPUT_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT out STREQUAL "110250001\n")
  message(FATAL_ERROR "installed quorsel-cli: status ${status}, output '${out}'")
endif()
