# The target checkers_version, which writes checkers_version.h into
# VERSION_HEADER_DIR at each build (version.cmake): rewritten only when
# the version changes. Both the main project and the fuzz project use it.
#   add_version_header(REPOSITORY_DIR FALLBACK_VERSION)
function(add_version_header repository fallback)
  set(VERSION_HEADER_DIR ${CMAKE_BINARY_DIR}/generated PARENT_SCOPE)
  set(header ${CMAKE_BINARY_DIR}/generated/checkers_version.h)
  add_custom_target(checkers_version
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${repository} -DOUTPUT=${header}
            -DFALLBACK=${fallback} -P ${repository}/cmake/version.cmake
    BYPRODUCTS ${header}
    COMMENT "Version header")
endfunction()
