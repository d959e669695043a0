# make deb: the Debian package, built by CPack's DEB generator from this
# build's installation under /usr. CHECKERS_DEB adds what Debian asks of every
# package besides: the changelog compressed, the copyright file and lintian's
# overrides, in the package's documentation and lintian's folders.
option(CHECKERS_DEB "Install the files of the Debian package as well (make deb)" OFF)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Checkers maintainers <maintainers@checkers.example.org>")

if(CHECKERS_DEB)
  # A native package's changelog is in Debian's format; its date is the
  # build's, or SOURCE_DATE_EPOCH's for a build that must be reproducible.
  string(TIMESTAMP CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(deb_folder ${CMAKE_BINARY_DIR}/debian)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${deb_folder}/changelog @ONLY)
  find_program(GZIP_PROGRAM gzip REQUIRED)
  add_custom_command(OUTPUT ${deb_folder}/changelog.gz
    COMMAND ${GZIP_PROGRAM} -9 -n -k -f ${deb_folder}/changelog
    DEPENDS ${deb_folder}/changelog
    VERBATIM)
  add_custom_target(deb_changelog ALL DEPENDS ${deb_folder}/changelog.gz)
  install(FILES ${deb_folder}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME checkers)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME checkers)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "output checkers of a programming contest, with their judge programs")
# The checkers are named from the registry, so that a new one is named too.
checker_list(checker_names and)
# One text, its semicolons kept: a list's elements joined would drop them.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Output checkers of a contest's problems, one per problem, run by a\n"
    "grading harness in a test's folder; their judge programs for problem\n"
    "packages, CMS and testlib-protocol judges; grade-contest, which grades a\n"
    "whole contest; the problem packages and the single sources for judges.\n"
    "The checkers: ${checker_names}.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The programs are static; the script needs a POSIX shell and coreutils, both
# essential packages.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/deb)
include(CPack)
