# Sets CHECKERS_LINK_STATIC: whether the programs are linked statically. A
# static program starts as fast as /bin/true and needs no descriptor before
# main, so that even a harness that leaves it three descriptors gets its
# run-time error report. Not every toolchain ships static C and C++ libraries,
# so a small C++ program is linked statically first.
include(CheckCXXSourceCompiles)

set(CHECKERS_LINK_STATIC OFF)
if(CHECKERS_STATIC AND CHECKERS_SANITIZE)
  message(STATUS "Sanitized build: the programs are linked dynamically")
elseif(CHECKERS_STATIC)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static)
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles([[
    #include <string>
    int main(int argc, char**) { return static_cast<int>(std::string(static_cast<unsigned>(argc), 'x').size()) - 1; }
  ]] CHECKERS_CAN_LINK_STATIC)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  unset(CMAKE_REQUIRED_QUIET)
  if(CHECKERS_CAN_LINK_STATIC)
    set(CHECKERS_LINK_STATIC ON)
    message(STATUS "The programs are linked statically")
  else()
    message(STATUS "A static link of a C++ program fails here: the programs are linked dynamically")
  endif()
else()
  message(STATUS "CHECKERS_STATIC is OFF: the programs are linked dynamically")
endif()
