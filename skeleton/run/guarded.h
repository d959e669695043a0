#pragma once

#include <cstdint>
#include "system/text_view.h"

#include "reading/reading.h"
#include "run/checker_run.h"
#include "run/run_end.h"

// The guarded forms of the reading operations: each is followed at once by
// check_io, and the run-time error report names the caller's line. They are
// the run's, not the reading room's: a failure here ends the run, where the
// run's end goes.

inline int16_t guarded_read_int16(const TestRun& run, TextFile& file,
                                  SourceLocation where = SourceLocation::current()) {
  const int16_t value = read_int16(file);
  check_io(run.ending, where);
  return value;
}

inline bool guarded_seek_eof(const TestRun& run, TextFile& file, SourceLocation where = SourceLocation::current()) {
  const bool at_end = seek_eof(file);
  check_io(run.ending, where);
  return at_end;
}

inline bool guarded_seek_eoln(const TestRun& run, TextFile& file, SourceLocation where = SourceLocation::current()) {
  const bool at_end = seek_eoln(file);
  check_io(run.ending, where);
  return at_end;
}

inline void guarded_skip_line(const TestRun& run, TextFile& file, SourceLocation where = SourceLocation::current()) {
  skip_line(file);
  check_io(run.ending, where);
}

// read_line then skip_line, guarded after both.
inline ShortText guarded_take_line(const TestRun& run, TextFile& file,
                                   SourceLocation where = SourceLocation::current()) {
  ShortText line = read_line(file, max_line_length);
  skip_line(file);
  check_io(run.ending, where);
  return line;
}
