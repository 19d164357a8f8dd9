# What a release carries beside the programs, and the Debian package that holds it all.
#
# The man page of quorsel-cli is generated from the program's own --help and --version (help2man)
# with the sections of packaging/quorsel-cli.h2m added, so that it cannot disagree with the
# program. `cmake --build build --target package` (make package) runs CPack's DEB generator; the
# run-time dependencies come from the binaries (dpkg-shlibdeps), the version from project().
# The checks of the package register with CTest where their tools are installed.
include(GNUInstallDirs)

set(QUORSEL_PACKAGE_NAME quorsel)
set(QUORSEL_APP_ID org.quorsel.Quorsel)
set(QUORSEL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/${QUORSEL_PACKAGE_NAME})

# The man page needs to run the program, so it is made only where the build runs natively.
find_program(HELP2MAN_EXECUTABLE help2man)
find_program(GZIP_EXECUTABLE gzip)
set(QUORSEL_MAN_PAGE ${PROJECT_BINARY_DIR}/quorsel-cli.1)
if(HELP2MAN_EXECUTABLE AND GZIP_EXECUTABLE AND NOT CMAKE_CROSSCOMPILING)
  add_custom_command(
    OUTPUT ${QUORSEL_MAN_PAGE} ${QUORSEL_MAN_PAGE}.gz
    COMMAND ${HELP2MAN_EXECUTABLE} --no-info
            "--name=plan the size of a text corpus from the one you have"
            --include=${PROJECT_SOURCE_DIR}/packaging/quorsel-cli.h2m
            --output=${QUORSEL_MAN_PAGE} $<TARGET_FILE:quorsel-cli>
    # -n leaves the time stamp out, so that equal pages compress to equal files.
    COMMAND ${GZIP_EXECUTABLE} -n -9 -c ${QUORSEL_MAN_PAGE} > ${QUORSEL_MAN_PAGE}.gz
    DEPENDS quorsel-cli ${PROJECT_SOURCE_DIR}/packaging/quorsel-cli.h2m
    COMMENT "Generating the man page quorsel-cli(1)"
    VERBATIM)
  add_custom_target(quorsel_man_page ALL DEPENDS ${QUORSEL_MAN_PAGE}.gz)
  install(FILES ${QUORSEL_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(QUORSEL_MAINTAINER "The Quorsel authors <quorsel@example.org>"
    CACHE STRING "The Maintainer field of the Debian package: a name and an e-mail address")

# A Debian package carries a changelog; this one names the version and points to the history.
# Its date is the configure time, or SOURCE_DATE_EPOCH for a reproducible build.
if(GZIP_EXECUTABLE)
  string(TIMESTAMP QUORSEL_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  configure_file(packaging/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
    COMMAND ${GZIP_EXECUTABLE} -n -9 -c ${PROJECT_BINARY_DIR}/changelog >
            ${PROJECT_BINARY_DIR}/changelog.gz
    DEPENDS ${PROJECT_BINARY_DIR}/changelog
    VERBATIM)
  add_custom_target(quorsel_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${QUORSEL_DOCDIR})
endif()
install(FILES README.md packaging/copyright DESTINATION ${QUORSEL_DOCDIR})
install(FILES ${QUORSEL_DOC_FILES} DESTINATION ${QUORSEL_DOCDIR}/docs)
# The README's link to LICENSE leads to the system's copy of the same licence text, which
# packaging/copyright names, rather than to a second copy of it (Debian keeps licence texts in one
# place).
file(CREATE_LINK ../../common-licenses/GPL-3 ${PROJECT_BINARY_DIR}/LICENSE SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/LICENSE DESTINATION ${QUORSEL_DOCDIR})
if(QUORSEL_WITH_GUI)
  install(FILES packaging/${QUORSEL_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QUORSEL_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quorsel authors")
set(CPACK_PACKAGE_CONTACT ${QUORSEL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plan the size of a text corpus from the one you have")
# CPack indents the lines and marks the empty one; the synopsis comes from the summary above.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quorsel is a small calculator for lexicographers and corpus builders. From
the tokens, types and hapax legomena of the corpus you have, and two of three
figures of the corpus you plan (its size in tokens, a number of types, and a
frequency), it computes the third.

The package holds the desktop program Quorsel and the command-line front end
quorsel-cli, which runs the same calculation for scripts.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

# The checks of the package, each where its tool is installed. The first builds the package into
# its own folder; the others read that package. They carry the label "package", which the
# sanitizer build leaves out: a package of that build would be no release.
find_program(CPACK_EXECUTABLE cpack HINTS ${CMAKE_COMMAND}/..)
find_program(DPKG_DEB_EXECUTABLE dpkg-deb)
find_program(DPKG_SHLIBDEPS_EXECUTABLE dpkg-shlibdeps)
find_program(DESKTOP_FILE_VALIDATE_EXECUTABLE desktop-file-validate)
find_program(APPSTREAMCLI_EXECUTABLE appstreamcli)
find_program(LINTIAN_EXECUTABLE lintian)
if(BUILD_TESTING)
  set(package_dir ${PROJECT_BINARY_DIR}/package-test)
  if(CPACK_EXECUTABLE AND DPKG_DEB_EXECUTABLE AND DPKG_SHLIBDEPS_EXECUTABLE
     AND TARGET quorsel_man_page)
    add_test(NAME package_builds
             COMMAND ${CMAKE_COMMAND} -DCPACK=${CPACK_EXECUTABLE}
                     -DCONFIG=${PROJECT_BINARY_DIR}/CPackConfig.cmake -DOUT=${package_dir}
                     -P ${PROJECT_SOURCE_DIR}/packaging/BuildPackage.cmake)
    set_tests_properties(package_builds PROPERTIES FIXTURES_SETUP quorsel_deb LABELS package
                                                   TIMEOUT ${QUORSEL_TEST_TIMEOUT})

    add_test(NAME package_runs_readme_example
             COMMAND sh ${PROJECT_SOURCE_DIR}/packaging/check-package.sh ${package_dir}
                     ${PROJECT_SOURCE_DIR})
    set_tests_properties(package_runs_readme_example
                         PROPERTIES FIXTURES_REQUIRED quorsel_deb LABELS package
                                    TIMEOUT ${QUORSEL_TEST_TIMEOUT})

    if(LINTIAN_EXECUTABLE)
      add_test(NAME package_lintian_no_errors
               COMMAND sh -c "${LINTIAN_EXECUTABLE} --fail-on error '${package_dir}'/*.deb"
      )
      set_tests_properties(package_lintian_no_errors
                           PROPERTIES FIXTURES_REQUIRED quorsel_deb LABELS package
                                      TIMEOUT ${QUORSEL_TEST_TIMEOUT})
    endif()
  endif()
  if(DESKTOP_FILE_VALIDATE_EXECUTABLE AND QUORSEL_WITH_GUI)
    add_test(NAME desktop_entry_valid COMMAND ${DESKTOP_FILE_VALIDATE_EXECUTABLE}
                                              ${PROJECT_SOURCE_DIR}/resources/quorsel.desktop)
  endif()
  if(APPSTREAMCLI_EXECUTABLE AND QUORSEL_WITH_GUI)
    add_test(NAME metainfo_valid
             COMMAND ${APPSTREAMCLI_EXECUTABLE} validate --no-net
                     ${PROJECT_SOURCE_DIR}/packaging/${QUORSEL_APP_ID}.metainfo.xml)
  endif()
  if(TARGET quorsel_man_page)
    add_test(NAME man_page_lists_options_and_statuses
             COMMAND sh ${PROJECT_SOURCE_DIR}/packaging/check-man-page.sh
                     $<TARGET_FILE:quorsel-cli> ${QUORSEL_MAN_PAGE})
  endif()
  add_test(NAME install_to_prefix
           COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR}
                   -DPREFIX=${PROJECT_BINARY_DIR}/install-test
                   -DCLI=bin/quorsel-cli${CMAKE_EXECUTABLE_SUFFIX}
                   -P ${PROJECT_SOURCE_DIR}/packaging/CheckInstall.cmake)
endif()
