# The target checkers_version, which writes checkers_version.h into
# VERSION_HEADER_DIR at each build (version.cmake): rewritten only when
# the version changes. VERSION_HEADER is the header's path, for a custom
# command that copies the header's text (the single sources of packaging/).
# Both the main project and the fuzz project use it.
#   add_version_header(REPOSITORY_DIR FALLBACK_VERSION)
function(add_version_header repository fallback)
  set(VERSION_HEADER_DIR ${CMAKE_BINARY_DIR}/generated PARENT_SCOPE)
  set(header ${CMAKE_BINARY_DIR}/generated/checkers_version.h)
  set(VERSION_HEADER ${header} PARENT_SCOPE)
  add_custom_target(checkers_version
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${repository} -DOUTPUT=${header}
            -DFALLBACK=${fallback} -P ${repository}/cmake/version.cmake
    BYPRODUCTS ${header}
    COMMENT "Version header")
endfunction()
