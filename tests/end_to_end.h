#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "spawn.h"

// Runs a built checker the way a grading harness does: in a fresh temporary
// directory holding exactly the files of the case, then reports the bytes of
// standard output, the exit status and every file of the directory afterwards.

using Files = std::map<std::string, std::string>;  // file name -> exact bytes

struct RunOutcome {
  std::string screen;  // standard output
  std::string errors;  // standard error: the programs must write nothing there
  int status = -1;     // exit status, or 128 + signal number
  Files files;         // regular files of the directory after the run
  bool timed_out = false;  // killed for outliving run_bound_seconds
};

// No run may outlive this: it is then killed, its helpers with it.
inline constexpr int run_bound_seconds = 60;

// The path of a built program, such as "vilmak"; a name holding a slash is
// taken as the path of a copy.
std::string program_path(const std::string& program);

// Runs `program` with `arguments` (argument 1 onwards) in a new directory
// holding `files`; removes the directory afterwards.
RunOutcome run_program(const std::string& program, const Files& files,
                       const std::vector<std::string>& arguments = {"output", "3"});

// The same in an existing directory, which is left in place. The checker
// starts with only the standard descriptors open, as a harness's would.
RunOutcome run_program_in(const std::string& directory, const std::string& program,
                          const std::vector<std::string>& arguments = {"output", "3"});

// Sets or clears a file's append-only flag (chattr +a); false with the reason
// when the file system or the user cannot.
bool set_append_only(const std::string& path, bool on, std::string& why_not);
// Sets or clears the immutable flag of a file or folder (chattr +i), which
// binds root too; false with the reason when the file system or the user cannot.
bool set_immutable(const std::string& path, bool on, std::string& why_not);
// Flags `paths` append-only in order, up to the first that cannot be; the
// number flagged, with the reason in why_not when it is not all of them.
std::size_t set_all_append_only(const std::vector<std::string>& paths, std::string& why_not);
// Clears the flag of the first `count` of `paths`: those set_all_append_only flagged.
void clear_append_only(const std::vector<std::string>& paths, std::size_t count);

// For a program's process before exec: standard output on a pipe whose reader
// has gone, SIGPIPE at its default.
void standard_output_reader_gone();

// Directory helpers for tests that arrange more than plain files.
std::string make_temporary_directory();
// The mode of every file write_files makes, whatever the umask: readable by
// all, writable by its owner. A case that means another mode sets it.
inline constexpr unsigned case_file_mode = 0644;
void write_files(const std::string& directory, const Files& files);
// Makes the folder `path` with exactly `mode`, whatever the umask; false when it cannot.
bool make_folder(const std::string& path, unsigned mode);
Files read_files(const std::string& directory);
// The bytes of one file; empty when it cannot be read.
std::string read_file(const std::string& path);
// Every entry's name, hidden ones and links included, in byte order.
std::vector<std::string> entry_names(const std::string& directory);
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

// Runs `program` in `directory` like run_program_in, but calls `prepare` in the
// child just before exec, once its standard descriptors are set up and every
// other descriptor is closed: a case may then close or replace descriptors,
// lower limits or drop privileges. `prepare` may end the child with _exit. The
// child leads a process group of its own, which is killed when the run
// outlives run_bound_seconds. Its standard input is `input` of the test's
// process, or /dev/null for -1: a descriptor the test opened must be given
// here, as `prepare` runs once every other descriptor is closed.
RunOutcome run_program_prepared(const std::string& directory, const std::string& program,
                                const std::vector<std::string>& arguments, const ChildSetup& prepare,
                                int input = -1);

// The screen with the location of a run-time error report ("at 1A2B:0040.")
// replaced by "at XXXX:XXXX.", so that a case can state the rest exactly.
std::string mask_error_location(const std::string& screen);

// Every location "at 1A2B:0040." of a text, a judge's messages included,
// replaced by "at XXXX:XXXX.".
std::string mask_locations(const std::string& text);

// The words after "validator_flags:" in the problem.yaml at `path`.
std::vector<std::string> validator_flags_in(const std::string& path);

// The files joined into a single source, from the generator's banner before each.
std::vector<std::string> joined_files(const std::string& source);

// Expects each of the `files` joined into `source` to start with its #line,
// naming the file its banner names.
void expect_each_file_marked(const std::string& source, const std::vector<std::string>& files);

// The run-time error report for `code`, its location masked as above.
std::string error_report(int code);

// `files` with `more` written over them, or with the file `name` gone.
Files with(Files files, const Files& more);
Files without(Files files, const std::string& name);

// Expects the screen (error location masked), nothing on standard error, the
// exit status, and exactly the files `after` in the directory.
void expect_outcome(const RunOutcome& outcome, const std::string& screen, int status, const Files& after);

// Prepares a case's directory beyond its plain files: links, directories, modes.
using Arrange = std::function<void(const std::string& directory)>;

// One run of an end-to-end table: the program and its arguments, the
// directory's files before the run, and what the run must show and leave.
struct EndToEndCase {
  std::string name;
  std::string program;
  std::vector<std::string> arguments;  // argument 1 onwards
  Files files;
  std::string screen;  // exact bytes, a run-time error's location written XXXX:XXXX
  int status;
  Files results;             // files the run creates or changes; every other file stays as it was
  Arrange arrange = {};      // runs once the files are written
  ChildSetup in_child = {};  // runs in the checker's process just before exec
};

// Keeps the case's name, not its bytes, in the listed test names.
void PrintTo(const EndToEndCase& c, std::ostream* out);

void expect_outcome(const RunOutcome& outcome, const EndToEndCase& c);

// Runs the case in a fresh directory and expects its outcome.
void expect_run(const EndToEndCase& c);

// The same in `directory`, made empty for the case, which is removed afterwards.
void expect_run_in(const std::string& directory, const EndToEndCase& c);

// The four programs with the names they use and one correct answer each, for
// the end-to-end tables.
struct CheckerProgram {
  std::string name;
  std::string header;     // the score-sheet header line, CR LF included
  std::string reference;  // file names as the program spells them
  std::string output;
  std::string absence;  // the absence message
  Files correct;        // every file of a correctly answered test
  std::string wrong_output;
  std::string wrong_message;
  std::string diagnostics;        // screen lines before the verdict of the correct answer
  std::string wrong_diagnostics;  // the same for the wrong answer
};

const std::vector<CheckerProgram>& checker_programs();

// The checkers of the registry (checkers/programs.txt), in its order, as the
// build names them: the tables that cover every checker take them from here.
std::vector<std::string> registry_names();

// The program of that name; any other name fails the test.
const CheckerProgram& checker_program(const std::string& name);

// The verdict line of the screen and the score sheet, CR LF included.
std::string verdict_line(int test, const std::string& message, int points);

// The tally line, CR LF included.
std::string tally_line(int test, int points);

// A run of `program` as test 3 (its output's name, then "3") that ends in a
// verdict: the screen shows `diagnostics` and then the verdict line, which the
// score sheet repeats; the tally gets the points. The result files are new.
EndToEndCase graded(const CheckerProgram& program, std::string name, Files files, const std::string& message,
                    int points, const std::string& diagnostics = "");

// The same run ending in the run-time error report for `code` once the result
// files were created: the score sheet holds its header only, the tally nothing.
EndToEndCase failed(const CheckerProgram& program, std::string name, Files files, int code);

// Where near_miss changes a name: its first, middle or last byte.
enum class Place { first, middle, last };
inline constexpr Place every_place[] = {Place::first, Place::middle, Place::last};
const char* place_name(Place place);

// `name` with the byte at `place` changed to a letter ("a", or "b" for an
// "a"; upper case where the byte is an upper-case letter): as long as `name`,
// yet a name that matching regardless of case must not take for it.
std::string near_miss(std::string name, Place place);

// `name` with the case of every ASCII letter swapped.
std::string swap_case(std::string name);

// Joins pieces of bytes.
std::string cat(std::initializer_list<std::string_view> pieces);
