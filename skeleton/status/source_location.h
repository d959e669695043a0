#pragma once

// <version> came with GCC 9's and clang 7's libraries; a judge's older
// compiler, C++14 by default, has neither it nor std::source_location.
#if __has_include(<version>)
#include <version>
#endif

// Where a failing check stands in the source, for the run-time error report.
// clang 14 with GCC 12's C++ library has no std::source_location; the same two
// facts then come from the builtins that both compilers give.
#ifdef __cpp_lib_source_location
#include <source_location>
using SourceLocation = std::source_location;
#else
struct SourceLocation {
  static constexpr SourceLocation current(const char* file = __builtin_FILE(), unsigned line_number = __builtin_LINE()) {
    return SourceLocation{file, line_number};
  }
  constexpr const char* file_name() const { return file_; }
  constexpr unsigned line() const { return line_; }

  const char* file_;
  unsigned line_;
};
#endif
