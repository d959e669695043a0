#include "judge_grading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cms_report.h"
#include "grade.h"
#include "status/io_status.h"
#include "package_report.h"
#include "reading/reading.h"
#include "status/error_report.h"
#include "run/run_end.h"
#include "testlib_report.h"
#include "time_bound.h"

namespace {

// The words that name each of the request's files in a reason.
struct FileLabels {
  std::string input;
  std::string answer;
  std::string output;
};

FileLabels labels_of(const JudgeRequest& request) {
  if (request.protocol == Protocol::package) {
    return {"judge_input " + request.input, "judge_answer " + request.answer, "the team output (standard input)"};
  }
  if (request.protocol == Protocol::testlib) {
    return {"input " + request.input, "answer " + request.answer, "output " + request.output};
  }
  return {"input " + request.input, "correct_output " + request.answer, "user_output " + request.output};
}


std::string host_failure(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// Opens a judge file without waiting for a writer. A file that is read must
// be a regular file: a FIFO or a device could stall the check or never end,
// and a folder would fail only later.
std::string open_judge_file(const std::string& path, const std::string& label, bool read, int& descriptor) {
  descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return host_failure("cannot open " + label, errno);
  struct stat info{};
  if (fstat(descriptor, &info) != 0) return host_failure("cannot read " + label, errno);
  if (S_ISDIR(info.st_mode)) return label + " is a folder, not a file";
  if (read && !S_ISREG(info.st_mode)) return label + " is not a regular file";
  return "";
}

// The input (only there for a checker that reads none) and the reference,
// then `output_path`, or standard input where the package protocol gives
// the team output there (`team_on_standard_input`).
std::string open_check_files(const JudgeRequest& request, bool team_on_standard_input, const std::string& output_path,
                             const std::string& output_label, GivenFiles& files) {
  const FileLabels labels = labels_of(request);
  const bool reads_input = !request.checker->config->input_name.empty();
  std::string failure = open_judge_file(request.input, labels.input, reads_input, files.input);
  if (failure.empty()) failure = open_judge_file(request.answer, labels.answer, true, files.reference);
  if (!failure.empty()) return failure;
  if (team_on_standard_input) {
    files.output = STDIN_FILENO;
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

std::string described(const RunTimeErrorReport& error) {
  std::string report(error.line());
  const std::string_view meaning = code_meaning(error.code());
  if (!meaning.empty()) report += " (" + std::string(meaning) + ")";
  return report;
}

// The runs of one grading: the team output's, then maybe the reference's in
// its place. Their files live in static storage, where their read buffers
// take no room until read.
TestRun team_run;
TestRun reference_run;

class JudgeGrading final : public RunEnding {
 public:
  explicit JudgeGrading(const JudgeRequest& request) : request_(request), labels_(labels_of(request)) {}

  [[noreturn]] void start() {
    GivenFiles files{-1, -1, -1};
    const bool on_standard_input = request_.protocol == Protocol::package;
    const std::string failure = open_check_files(request_, on_standard_input, request_.output, labels_.output, files);
    if (!failure.empty()) report(judge_error(failure));
    run_checker_on_files(*request_.checker, team_run, files, judge_rules(), this);
  }

  [[noreturn]] void verdict(uint8_t points, std::string_view message, std::string_view line) override {
    if (rerunning_) report(wrong_answer_by_bytes());
    Grade grade;
    grade.kind = Grade::Kind::verdict;
    grade.points = points;
    grade.message = std::string(message);
    grade.line = std::string(line);
    report(grade);
  }

  [[noreturn]] void run_time_error(const RunTimeErrorReport& error) override {
    if (error.code() == code_read_past_end) report(judge_error(ended_too_soon(rerunning_ ? reference_run : team_run)));
    if (rerunning_) {
      report(judge_error("the check of " + std::string(request_.checker->name) + " failed on " + labels_.output +
                         " (" + first_report_ + ") and again with " + labels_.answer + " in its place (" +
                         described(error) + ")"));
    }
    first_code_ = error.code();
    first_report_ = described(error);
    if (error.code() != code_invalid_number) {
      report(judge_error("the check of " + std::string(request_.checker->name) + " could not read the files of " +
                         labels_.input + ", " + labels_.answer + " and " + labels_.output + ": " + first_report_));
    }
    rerun_on_reference();
  }

 private:
  // A judge's files: a lone LF ends a line unless the judge asked for the
  // contest's rules (raw), and its own files that end too soon are its error.
  ReadRules judge_rules() const {
    return {request_.raw ? LineEnds::cr : LineEnds::cr_or_lf, MissingNumber::fails};
  }

  // The reference read as the output tells whose fault the error was: a
  // verdict means the judge's files are readable.
  [[noreturn]] void rerun_on_reference() {
    rerunning_ = true;
    close_run_files(team_run);
    GivenFiles files{-1, -1, -1};
    const std::string failure = open_check_files(request_, false, request_.answer, labels_.answer, files);
    if (!failure.empty()) report(judge_error(failure));
    run_checker_on_files(*request_.checker, reference_run, files, judge_rules(), this);
  }

  // A judge file that ended where the check reads a number: which one, and
  // which of its numbers is missing.
  std::string ended_too_soon(const TestRun& run) const {
    const bool answer = run.reference.number_missed();
    const TextFile& file = answer ? run.reference : run.input;
    return (answer ? labels_.answer : labels_.input) + " ends too soon: number " +
           std::to_string(file.numbers_read() + 1) + ", which the check of " + std::string(request_.checker->name) +
           " reads from it, is missing (only blank bytes, the end mark 0x1A or nothing is left)";
  }

  Grade wrong_answer_by_bytes() const {
    Grade grade;
    grade.kind = Grade::Kind::verdict;
    grade.message = first_report_.substr(0, first_report_.find(" at ")) + " (" +
                    std::string(code_meaning(first_code_)) + ") on this output: wrong answer";
    grade.line = grade.message;
    return grade;
  }

  // Within the time bound still: a report that an output nobody reads holds
  // back ends at the bound.
  [[noreturn]] void report(const Grade& grade) const {
    time_bound_reporting();
    // The check's files are released before the report, so that a grading
    // leaves nothing open behind it: the judge fuzz targets grade over and
    // over in one process, standard input anew each time.
    close_run_files(team_run);
    close_run_files(reference_run);
    if (request_.protocol == Protocol::cms) report_cms_grade(grade);
    if (request_.protocol == Protocol::testlib) report_testlib_grade(request_, grade);
    report_package_grade(request_, grade);
  }

  const JudgeRequest& request_;
  const FileLabels labels_;
  bool rerunning_ = false;
  int first_code_ = 0;
  std::string first_report_;
};

}  // namespace

void grade_for_judge(const JudgeRequest& request) {
  JudgeGrading grading(request);  // start never returns: the grading lives to the end
  grading.start();
}
