# Writes the installed contest script from contest/grade-contest.in: the
# checkers' names and the version of this build (the version header's text),
# made executable.
#   cmake -DTEMPLATE=... -DOUTPUT=... -DVERSION_HEADER=... "-DNAMES=a b" "-DLIST=a or b" -P write_script.cmake
file(READ "${VERSION_HEADER}" header)
string(REGEX MATCH "checkers_version\\[\\] = \"([^\"]*)\"" found "${header}")
set(CHECKERS_VERSION "${CMAKE_MATCH_1}")
set(CHECKER_NAMES "${NAMES}")
set(CHECKER_LIST "${LIST}")
cmake_path(GET OUTPUT PARENT_PATH folder)
configure_file("${TEMPLATE}" "${OUTPUT}.new" @ONLY)
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
file(CHMOD "${OUTPUT}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
