# Writes the header that gives every program its version: the repository's
# describe string when the sources are a git checkout, else the project's
# version. Run at every build; the header is rewritten only when the text
# changes, so that nothing is rebuilt for nothing.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DFALLBACK=... -P version.cmake
set(version "${FALLBACK}")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" describe --always --dirty --tags
    OUTPUT_VARIABLE described
    RESULT_VARIABLE described_status
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
  if(described_status EQUAL 0 AND NOT described STREQUAL "")
    set(version "${FALLBACK}-${described}")
  endif()
endif()
set(text "#pragma once\n\n// Written by the build (cmake/version.cmake).\nconstexpr char checkers_version[] = \"${version}\";\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
