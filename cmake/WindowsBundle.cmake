# The Windows ZIP (make package-windows): the programs at its root with the DLLs they load (Qt's,
# and the GCC run-time DLLs that Qt's DLLs link), the Qt plugins the desktop program needs in the
# folders Qt looks for beside the executable, the README with the docs/ pages, the licence and the
# licence texts of every bundled library. The DLLs are found by reading the imports of the
# programs and plugins in the SDK's and the compiler's folders (cmake/BundleDlls.cmake); what is
# in neither is Windows's own.
find_package(Qt6 REQUIRED COMPONENTS Core)
set(QUORSEL_QT_PLUGINS platforms/qwindows styles/qwindowsvistastyle imageformats/qsvg
                       imageformats/qico iconengines/qsvgicon)
set(QUORSEL_PLUGIN_FILES)
foreach(plugin IN LISTS QUORSEL_QT_PLUGINS)
  set(file ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/${plugin}.dll)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "Qt plugin ${plugin} not found in ${QT6_INSTALL_PREFIX}")
  endif()
  get_filename_component(folder ${plugin} DIRECTORY)
  install(FILES ${file} DESTINATION ${folder})
  list(APPEND QUORSEL_PLUGIN_FILES ${file})
endforeach()

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE QUORSEL_GCC_DLL OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(QUORSEL_GCC_DLL_DIR ${QUORSEL_GCC_DLL} DIRECTORY)
find_file(QUORSEL_WINPTHREAD_DLL libwinpthread-1.dll
          PATHS /usr/x86_64-w64-mingw32/lib NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
get_filename_component(QUORSEL_WINPTHREAD_DIR ${QUORSEL_WINPTHREAD_DLL} DIRECTORY)

install(CODE "
  set(QUORSEL_OBJDUMP \"${CMAKE_OBJDUMP}\")
  set(QUORSEL_STRIP \"${CMAKE_STRIP}\")
  set(QUORSEL_BUNDLE_FILES \"$<TARGET_FILE:Quorsel>;$<TARGET_FILE:quorsel-cli>;${QUORSEL_PLUGIN_FILES}\")
  set(QUORSEL_BUNDLE_DIRS \"${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS};${QUORSEL_GCC_DLL_DIR};${QUORSEL_WINPTHREAD_DIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/BundleDlls.cmake\")
")

# Licence texts: the SDK's, and the GCC run-time's (GPL with the run-time library exception).
install(DIRECTORY ${QT6_INSTALL_PREFIX}/share/licenses/ DESTINATION licenses)
install(FILES /usr/share/doc/gcc-mingw-w64-base/copyright
        DESTINATION licenses/gcc-runtime RENAME copyright.txt)
install(FILES /usr/share/doc/mingw-w64-common/copyright
        DESTINATION licenses/mingw-w64-winpthreads RENAME copyright.txt)
