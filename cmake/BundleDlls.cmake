# Run at install time (cmake/WindowsBundle.cmake): copies into the install folder every DLL that
# the programs and plugins in QUORSEL_BUNDLE_FILES load, directly or through another such DLL,
# from the folders in QUORSEL_BUNDLE_DIRS. The imports are read with MinGW's objdump
# (QUORSEL_OBJDUMP). Windows matches DLL names without regard to case, as this does; a DLL in
# none of the folders is Windows's own.
cmake_policy(SET CMP0057 NEW)  # IN_LIST in the install script, which has no project policies
set(known)
foreach(dir IN LISTS QUORSEL_BUNDLE_DIRS)
  file(GLOB dlls "${dir}/*.dll")
  foreach(dll IN LISTS dlls)
    get_filename_component(name "${dll}" NAME)
    string(TOLOWER "${name}" name)
    if(NOT DEFINED "path_${name}")
      set("path_${name}" "${dll}")
      list(APPEND known "${name}")
    endif()
  endforeach()
endforeach()

set(queue ${QUORSEL_BUNDLE_FILES})
set(bundled)
while(queue)
  list(POP_FRONT queue file)
  execute_process(COMMAND "${QUORSEL_OBJDUMP}" -p "${file}" OUTPUT_VARIABLE headers
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${QUORSEL_OBJDUMP} cannot read ${file}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
  foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" name "${import}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" name)
    if(DEFINED "path_${name}" AND NOT name IN_LIST bundled)
      list(APPEND bundled "${name}")
      list(APPEND queue "${path_${name}}")
    endif()
  endforeach()
endwhile()

foreach(name IN LISTS bundled)
  file(INSTALL "${path_${name}}" DESTINATION "${CMAKE_INSTALL_PREFIX}")
endforeach()

# The copies lose their symbols (QUORSEL_STRIP, MinGW's strip): the ZIP is a third of the size.
file(GLOB_RECURSE binaries "${CMAKE_INSTALL_PREFIX}/*.dll" "${CMAKE_INSTALL_PREFIX}/*.exe")
foreach(binary IN LISTS binaries)
  execute_process(COMMAND "${QUORSEL_STRIP}" --strip-unneeded "${binary}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${QUORSEL_STRIP} cannot strip ${binary}")
  endif()
endforeach()
