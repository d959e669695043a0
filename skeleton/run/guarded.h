#pragma once

#include <cstdint>
#include "system/text_view.h"

#include "reading/reading.h"
#include "run/checker_run.h"
#include "run/run_end.h"

// The guarded forms of the reading operations: each is followed at once by
// check_io, and the run-time error report names the caller's line. They are
// the run's, not the reading room's: a failure here is the run's error
// (run_end.h), after which they read nothing and every end test is true.

inline int16_t guarded_read_int16(TestRun& run, TextFile& file,
                                  SourceLocation where = SourceLocation::current()) {
  const int16_t value = read_int16(file);
  check_io(run.error, where);
  return value;
}

inline bool guarded_seek_eof(TestRun& run, TextFile& file, SourceLocation where = SourceLocation::current()) {
  const bool at_end = seek_eof(file);
  check_io(run.error, where);
  return at_end;
}

inline bool guarded_seek_eoln(TestRun& run, TextFile& file, SourceLocation where = SourceLocation::current()) {
  const bool at_end = seek_eoln(file);
  check_io(run.error, where);
  return at_end;
}

inline void guarded_skip_line(TestRun& run, TextFile& file, SourceLocation where = SourceLocation::current()) {
  skip_line(file);
  check_io(run.error, where);
}

// read_line then skip_line, guarded after both.
inline ShortText guarded_take_line(TestRun& run, TextFile& file,
                                   SourceLocation where = SourceLocation::current()) {
  ShortText line = read_line(file, max_line_length);
  skip_line(file);
  check_io(run.error, where);
  return line;
}
