#include "judge_grading.h"

#include <cerrno>
#include <cstring>

#include "grade.h"
#include "judge_protocol.h"
#include "system/host.h"
#include "reading/reading.h"
#include "run/checker_run.h"
#include "status/error_report.h"
#include "status/io_status.h"

namespace {

std::string host_failure(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// Opens a judge file without waiting for a writer. A file that is read must
// be a regular file: a FIFO or a device could stall the check or never end,
// and a folder would fail only later.
std::string open_judge_file(const std::string& path, const std::string& label, bool read, int& descriptor) {
  descriptor = open_for_reading(path.c_str());
  if (descriptor < 0 && errno == EISDIR) return label + " is a folder, not a file";
  if (descriptor < 0) return host_failure("cannot open " + label, errno);
  const FileFacts facts = file_facts(descriptor);
  if (facts.error != 0) return host_failure("cannot read " + label, facts.error);
  if (facts.kind == FileKind::folder) return label + " is a folder, not a file";
  if (read && facts.kind != FileKind::regular) return label + " is not a regular file";
  return "";
}

// The input (only there for a checker that reads none) and the reference,
// then `output_path`, or standard input where the package protocol gives
// the team output there (`team_on_standard_input`).
std::string open_check_files(const JudgeRequest& request, const FileLabels& labels, bool team_on_standard_input,
                             const std::string& output_path, const std::string& output_label, GivenFiles& files) {
  const bool reads_input = !request.checker->config->input_name.empty();
  std::string failure = open_judge_file(request.input, labels.input, reads_input, files.input);
  if (failure.empty()) failure = open_judge_file(request.answer, labels.answer, true, files.reference);
  if (!failure.empty()) return failure;
  if (team_on_standard_input) {
    files.output = standard_input;
    return "";
  }
  return open_judge_file(output_path, output_label, true, files.output);
}

void close_run_files(TestRun& run) {
  TextFile* const files[] = {&run.input, &run.reference, &run.output};
  for (TextFile* file : files) {
    if (file->mode() != FileMode::closed) close(*file);
  }
  io_result();
}

void close_given_files(const GivenFiles& files) {
  const int descriptors[] = {files.input, files.reference, files.output};
  for (const int descriptor : descriptors) {
    if (descriptor > standard_input) close_descriptor(descriptor);
  }
}

std::string described(const RunTimeErrorReport& error) {
  std::string report(error.line());
  const TextView meaning = code_meaning(error.code());
  if (!meaning.empty()) report += " (" + std::string(meaning) + ")";
  return report;
}

// What the grading keeps of one run of the check once it has ended.
struct EndedRun {
  std::string failure;  // a file that could not be opened: no run
  CheckOutcome outcome{Verdict(0, ""), RunError()};
  std::string too_soon;  // after error 100: which judge file ended, and where
};

class JudgeGrading {
 public:
  JudgeGrading(const JudgeRequest& request, const JudgeProtocol& protocol)
      : request_(request), protocol_(protocol), labels_(protocol.labels(request)) {}

  // The team output's run; after error 106, which only the team's bytes can
  // cause, the rerun with the answer in its place, once the first has ended.
  Grade grade() const {
    const EndedRun team = check_once(protocol_.team_on_standard_input, request_.output, labels_.output);
    if (!team.failure.empty()) return judge_error(team.failure);
    if (!team.outcome.error.failed()) return verdict_grade(team.outcome.verdict);
    const RunTimeErrorReport& error = team.outcome.error.report();
    if (error.code() == code_read_past_end) return judge_error(team.too_soon);
    if (error.code() != code_invalid_number) {
      return judge_error("the check of " + checker_name() + " could not read the files of " + labels_.input + ", " +
                         labels_.answer + " and " + labels_.output + ": " + described(error));
    }

    const EndedRun rerun = check_once(false, request_.answer, labels_.answer);
    if (!rerun.failure.empty()) return judge_error(rerun.failure);
    if (!rerun.outcome.error.failed()) return wrong_answer_by_bytes(error);
    if (rerun.outcome.error.report().code() == code_read_past_end) return judge_error(rerun.too_soon);
    return judge_error("the check of " + checker_name() + " failed on " + labels_.output + " (" + described(error) +
                       ") and again with " + labels_.answer + " in its place (" +
                       described(rerun.outcome.error.report()) + ")");
  }

 private:
  std::string checker_name() const { return std::string(request_.checker->name); }

  // A judge's files: a lone LF ends a line unless the judge asked for the
  // contest's rules (raw), and its own files that end too soon are its error.
  ReadRules judge_rules() const {
    return {request_.raw ? LineEnds::cr : LineEnds::cr_or_lf, MissingNumber::fails};
  }

  // One run of the check with `output_path` as the output (or standard
  // input, `team_on_standard_input`), ended before it returns: its files are closed, so that the next
  // run, the rerun or a fuzz target's next grading, starts on closed handles.
  // The run holds its files' read buffers in place, about 688 KiB: that is
  // static storage here, not a stack that a judge's host may keep small, nor
  // the heap, which a memory limit may refuse where the storage mapped at the
  // start is there. The runs of a grading come one after the other, so one
  // TestRun holds each in turn.
  EndedRun check_once(bool team_on_standard_input, const std::string& output_path,
                      const std::string& output_label) const {
    static TestRun run;
    EndedRun ended;
    GivenFiles files{-1, -1, -1};
    ended.failure = open_check_files(request_, labels_, team_on_standard_input, output_path, output_label, files);
    if (!ended.failure.empty()) {
      close_given_files(files);
      return ended;
    }
    ended.outcome = run_checker_on_files(*request_.checker, run, files, judge_rules());
    if (ended.outcome.error.failed() && ended.outcome.error.report().code() == code_read_past_end) {
      ended.too_soon = ended_too_soon(run);
    }
    close_run_files(run);
    return ended;
  }

  // A judge file that ended where the check reads a number: which one, and
  // which of its numbers is missing.
  std::string ended_too_soon(const TestRun& run) const {
    const bool answer = run.reference.number_missed();
    const TextFile& file = answer ? run.reference : run.input;
    return (answer ? labels_.answer : labels_.input) + " ends too soon: number " +
           std::to_string(file.numbers_read() + 1) + ", which the check of " + checker_name() +
           " reads from it, is missing (only blank bytes, the end mark 0x1A or nothing is left)";
  }

  static Grade verdict_grade(const Verdict& verdict) {
    Grade grade;
    grade.kind = Grade::Kind::verdict;
    grade.points = verdict.points();
    grade.message = std::string(verdict.message());
    grade.line = std::string(verdict.line());
    return grade;
  }

  // The team's own bytes could not be read where the answer could.
  static Grade wrong_answer_by_bytes(const RunTimeErrorReport& error) {
    const std::string report = described(error);
    Grade grade;
    grade.kind = Grade::Kind::verdict;
    grade.message = report.substr(0, report.find(" at ")) + " (" + std::string(code_meaning(error.code())) +
                    ") on this output: wrong answer";
    grade.line = grade.message;
    return grade;
  }

  const JudgeRequest& request_;
  const JudgeProtocol& protocol_;
  const FileLabels labels_;
};

}  // namespace

Grade grade_request(const JudgeRequest& request, const JudgeProtocol& protocol) {
  return JudgeGrading(request, protocol).grade();
}
