#include "grading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "checker_outcome.h"
#include "checker_process.h"
#include "deadline.h"
#include "host_calls.h"
#include "io_status.h"
#include "line_end_copy.h"
#include "temp_folder.h"

namespace {

// The folders and files of one bridge run: the judge's files are placed once
// in `folder` (as in, ans, out), and each checker run gets a fresh folder
// linking them under the checker's names, so that no run sees another's result files.
struct Workspace {
  const BridgeRequest& request;
  const CheckerNames& names;
  const std::string& program;
  std::string folder;
  Deadline deadline;
  int runs = 0;
};

Grade judge_error(std::string reason) {
  Grade grade;
  grade.reason = std::move(reason);
  return grade;
}

// Opens a judge file for reading without waiting for a writer. One that is
// read must be a regular file: a FIFO or a device could stall the copy or
// never end, and a folder would fail only later.
std::string open_judge_file(const std::string& path, const std::string& label, bool read, int& descriptor) {
  descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return system_failure("cannot open " + label + " " + path);
  struct stat info{};
  if (fstat(descriptor, &info) != 0) return system_failure("cannot read " + label + " " + path);
  if (S_ISDIR(info.st_mode)) return label + " " + path + " is a folder, not a file";
  if (read && !S_ISREG(info.st_mode)) return label + " " + path + " is not a regular file";
  return "";
}

std::string place_copy(const Workspace& work, int from, const std::string& to_path, bool convert,
                       const std::string& label) {
  const int to = open(to_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (to < 0) return system_failure("cannot make a copy of " + label);
  std::string failure = copy_text(from, to, convert, work.deadline);
  if (close(to) != 0 && failure.empty()) failure = system_failure("write");
  return failure.empty() ? "" : "cannot copy " + label + ": " + failure;
}

// Gives `to_path` the file open on `from`, without copying, when it is a
// regular file read from its start on the temporary folder's file system.
bool place_link(int from, const std::string& to_path) {
  struct stat info{};
  if (fstat(from, &info) != 0 || !S_ISREG(info.st_mode) || lseek(from, 0, SEEK_CUR) != 0) return false;
  const std::string self = "/proc/self/fd/" + std::to_string(from);
  return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to_path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Links the placed file `placed` (in, ans or out) into `run_folder` as `name`.
bool link_into(const Workspace& work, const char* placed, const std::string& run_folder, std::string_view name) {
  const std::string from = work.folder + "/" + placed;
  const std::string to = run_folder + "/" + std::string(name);
  return link(from.c_str(), to.c_str()) == 0;
}

// A fresh folder for the next run, holding the judge's files under the
// checker's names, the output being `output` (out, or ans-as-out for the rerun).
std::string prepare_run(Workspace& work, const char* output, std::string& run_folder, std::string& screen) {
  ++work.runs;
  run_folder = work.folder + "/run" + std::to_string(work.runs);
  screen = work.folder + "/screen" + std::to_string(work.runs);
  if (mkdir(run_folder.c_str(), 0700) != 0) return system_failure("cannot make a folder for the checker");
  const bool placed = (work.names.input.empty() || link_into(work, "in", run_folder, work.names.input)) &&
                      link_into(work, "ans", run_folder, work.names.reference) &&
                      link_into(work, output, run_folder, work.names.output);
  return placed ? "" : system_failure("cannot place the files for the checker");
}

// A checker started in a fresh run folder, or why it could not start.
struct StartedRun {
  std::string failure;
  std::string folder;
  std::string screen;
  pid_t pid = -1;
};

StartedRun start_run(Workspace& work, const char* output) {
  StartedRun run;
  run.failure = prepare_run(work, output, run.folder, run.screen);
  if (run.failure.empty()) {
    run.failure = start_checker(work.program, run.folder, std::string(work.names.output), run.screen, run.pid);
  }
  return run;
}

CheckerOutcome finish_run(const Workspace& work, const StartedRun& run) {
  const CheckerExit ending = wait_checker(run.pid, work.deadline);
  return read_checker_outcome(work.names, run.folder, run.screen, ending, work.request.time_bound_seconds);
}

// Runs the checker once on the placed files, `output` being its output.
CheckerOutcome run_checker(Workspace& work, const char* output) {
  const StartedRun run = start_run(work, output);
  if (!run.failure.empty()) return failed_outcome(run.failure);
  return finish_run(work, run);
}

// The team output as `out`: linked when it may need no copy, else copied
// once. `scan` tells whether the linked output is still to be scanned for
// LF while the first run goes on.
// An output whose first block already needs converting, as most written on
// Linux do, is copied at once: a first run on it would only be stopped.
std::string place_output(Workspace& work, int from, const std::string& label, bool& scan) {
  scan = false;
  const std::string out = work.folder + "/out";
  const bool needs_copy = !work.request.raw && first_block_has_lone_line_feed(from);
  if (!needs_copy && place_link(from, out)) {
    scan = !work.request.raw;
    return "";
  }
  return place_copy(work, from, out, !work.request.raw, label);
}

// Replaces the linked output with a copy whose line ends are converted, and
// runs the checker on it.
CheckerOutcome run_on_converted_copy(Workspace& work, int from, const std::string& label) {
  const std::string out = work.folder + "/out";
  if (unlink(out.c_str()) != 0 || lseek(from, 0, SEEK_SET) != 0) {
    return failed_outcome(system_failure("cannot copy " + label));
  }
  const std::string failure = place_copy(work, from, out, true, label);
  if (!failure.empty()) return failed_outcome(failure);
  return run_checker(work, "out");
}

// The first run. A linked output is scanned while the checker reads it; when
// the scan finds an LF to convert, the checker is stopped and runs again on
// a converted copy.
CheckerOutcome first_run(Workspace& work, int from, const std::string& label, bool scan) {
  if (!scan) return run_checker(work, "out");
  const StartedRun run = start_run(work, "out");
  if (!run.failure.empty()) return failed_outcome(run.failure);
  const LineFeedScan found = scan_for_lone_line_feed(from, work.deadline);
  if (!found.found && found.error == 0 && !found.past_deadline) return finish_run(work, run);
  stop_checker(run.pid);
  if (found.error != 0) return failed_outcome(system_failure("cannot read the team output", found.error));
  if (found.past_deadline) return failed_outcome("the team output was read past the time bound");
  return run_on_converted_copy(work, from, label);
}

struct CodeMeaning {
  int code;
  const char* meaning;
};

constexpr CodeMeaning code_meanings[] = {
    {code_file_not_found, "file not found"},
    {code_path_not_found, "path not found"},
    {code_too_many_open_files, "too many open files"},
    {code_access_denied, "access denied"},
    {code_disk_write, "disk write error"},
    {code_invalid_number, "invalid number"},
    {code_size_out_of_range, "range check"},
    {code_heap_overflow, "heap overflow"},
};

std::string run_time_error_meaning(int code) {
  for (const CodeMeaning& entry : code_meanings) {
    if (entry.code == code) return entry.meaning;
  }
  return "error code " + std::to_string(code);
}

Grade from_verdict(const CheckerOutcome& outcome) {
  Grade grade;
  grade.kind = Grade::Kind::verdict;
  grade.points = outcome.points;
  grade.message = outcome.message;
  grade.line = outcome.message + " " + std::to_string(outcome.points) + " puncte";
  return grade;
}

// The reference as the output of the rerun: a copy of its own, since a
// checker grades an output that is the reference file itself as absent.
std::string place_reference_as_output(const Workspace& work) {
  const std::string placed = work.folder + "/ans";
  const int from = open(placed.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return system_failure("cannot open the placed reference " + placed);
  const std::string failure = place_copy(work, from, work.folder + "/ans-as-out", false, "the reference");
  close(from);
  return failure;
}

// After a run-time error on the team output, the reference in its place tells
// whose fault it was: a verdict means the judge's files are readable.
Grade whose_fault(Workspace& work, const CheckerOutcome& first) {
  const std::string failure = place_reference_as_output(work);
  if (!failure.empty()) return judge_error(failure);
  const CheckerOutcome second = run_checker(work, "ans-as-out");
  if (second.kind == CheckerOutcome::Kind::verdict) {
    Grade grade;
    grade.kind = Grade::Kind::verdict;
    char code[8];
    std::snprintf(code, sizeof code, "%03d", first.code);
    grade.message = std::string("Runtime error ") + code + " (" + run_time_error_meaning(first.code) +
                    ") on this output: wrong answer";
    grade.line = grade.message;
    return grade;
  }
  return judge_error("the checker failed on the team output (" + first.report +
                     ") and again with the reference in its place (" + second.report + ")");
}

Grade grade_in(Workspace& work) {
  const bool kattis = work.request.protocol == Protocol::kattis;
  const bool convert = !work.request.raw;
  int input = -1;
  int answer = -1;
  int output = -1;
  const std::string input_label = kattis ? "judge_input" : "input";
  const std::string answer_label = kattis ? "judge_answer" : "correct_output";
  const std::string output_label = kattis ? "the team output" : "contestant_output";
  // The input file of a checker that reads none need only be there.
  std::string failure = open_judge_file(work.request.input, input_label, !work.names.input.empty(), input);
  if (failure.empty()) failure = open_judge_file(work.request.answer, answer_label, true, answer);
  if (failure.empty()) {
    // Standard input was checked at start-up, before any descriptor could take its place.
    output = 0;
    if (!kattis) failure = open_judge_file(work.request.output, output_label, true, output);
  }
  if (failure.empty() && !work.names.input.empty())
    failure = place_copy(work, input, work.folder + "/in", convert, input_label);
  if (failure.empty()) failure = place_copy(work, answer, work.folder + "/ans", convert, answer_label);
  bool scan = false;
  if (failure.empty()) failure = place_output(work, output, output_label, scan);
  if (!failure.empty()) return judge_error(failure);

  const CheckerOutcome first = first_run(work, output, output_label, scan);
  if (first.kind == CheckerOutcome::Kind::verdict) return from_verdict(first);
  if (first.kind == CheckerOutcome::Kind::failure) return judge_error(first.report);
  return whose_fault(work, first);
}

}  // namespace

Grade grade_output(const BridgeRequest& request, const CheckerNames& names, const std::string& program) {
  Workspace work{request, names, program, "", Deadline::after_seconds(request.time_bound_seconds), 0};
  const std::string failure = make_private_folder(work.folder);
  if (!failure.empty()) return judge_error(failure);
  Grade grade = grade_in(work);
  remove_tree(work.folder);
  return grade;
}
