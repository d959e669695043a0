#pragma once

#include <cstdint>

// The checks of the start-up and the verdict, which every checker shares, in
// the order a run meets them. Their run-time error report shows the step as
// its location, 0000:00NN in hexadecimal, instead of a source line: the same
// in every build, so that a person can look the step up in the README's table
// of run-time errors and tell which file failed. A new step takes the next
// number, wherever it stands in the run, so that no earlier number changes.
enum class RunStep : uint16_t {
  standard_descriptors = 11,  // opening /dev/null on a closed descriptor 0, 1 or 2, before anything else
  usage = 1,           // the usage or the version to the screen
  no_test_number = 2,  // "nr test" to the screen
  reference = 3,       // opening the reference
  tally = 4,           // opening or creating PUNCTAJ.TXT
  score_sheet = 5,     // opening or creating borderou.rez
  output_name = 6,     // listing the folder to find the output under other capitals
  output = 7,          // opening the output: too many open files, no memory
  verdict_line = 8,    // the verdict's line; a failure the check left pending shows here
  tally_line = 9,      // the tally's line
  result_close = 10,   // writing both result files at their close
};
