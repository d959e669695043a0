#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// Runs a built checker the way a grading harness does: in a fresh temporary
// directory holding exactly the files of the case, then reports the bytes of
// standard output, the exit status and every file of the directory afterwards.

using Files = std::map<std::string, std::string>;  // file name -> exact bytes

struct RunOutcome {
  std::string screen;  // standard output
  std::string errors;  // standard error: the programs must write nothing there
  int status = -1;     // exit status, or 128 + signal number
  Files files;         // regular files of the directory after the run
};

// The path of a built program, such as "vilmak".
std::string program_path(const std::string& program);

// Runs `program` with `arguments` (argument 1 onwards) in a new directory
// holding `files`; removes the directory afterwards.
RunOutcome run_checker(const std::string& program, const Files& files,
                       const std::vector<std::string>& arguments = {"output", "3"});

// The same in an existing directory, which is left in place.
RunOutcome run_checker_in(const std::string& directory, const std::string& program,
                          const std::vector<std::string>& arguments = {"output", "3"});

// Directory helpers for tests that arrange more than plain files.
std::string make_temporary_directory();
void write_files(const std::string& directory, const Files& files);
Files read_files(const std::string& directory);
void remove_directory(const std::string& directory);

// Shows bytes with CR, LF, 0x1A and other control bytes spelled out, for
// failure messages.
std::string visible(const std::string& bytes);

// Names a parameterised case after its `name` field, so a failure names the case.
struct CaseName {
  template <typename Param>
  std::string operator()(const Param& param) const {
    return std::string(param.param.name);
  }
};

// Runs `program` in `directory` like run_checker_in, but calls `prepare` in the
// child just before exec, once its standard descriptors are set up and every
// other descriptor is closed: a case may then close or replace descriptors,
// lower limits or drop privileges. `prepare` may end the child with _exit.
using ChildSetup = std::function<void()>;
RunOutcome run_checker_prepared(const std::string& directory, const std::string& program,
                                const std::vector<std::string>& arguments, const ChildSetup& prepare);

// The screen with the location of a run-time error report ("at 1A2B:0040.")
// replaced by "at XXXX:XXXX.", so that a case can state the rest exactly.
std::string mask_error_location(const std::string& screen);
