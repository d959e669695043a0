// Runs one checker's judge program on a call chosen by the input, over and
// over in one process, and compares what a judge reads back with the judge
// model (judge_model.h) over the checker's model (<name>_model.cpp): the exit
// status, standard output, standard error and every file of the feedback
// folder. Any difference traps.
//
// Input layout: sections separated by the four bytes "~~~" LF, in this order:
//   choices    one byte each, counted from the digit 0, a missing byte 0:
//              the caller (0 judge-<name> as a problem package's validator,
//              1 judge-<name> as CMS's checker, 2 judge-bridge kattis, 3
//              judge-bridge cms, 4 testlib-<name>); the flags (the sum of 1
//              partial, 2 raw, 4 the two in the other order, 8 a --time-bound
//              option first, 16 CMS's task-type word, 32 it is outputonly; for
//              testlib-<name>: 1 a result file, 2 with -appes, 8 --group and
//              --testset among the words); the team output (0 a
//              file, 1 a pipe, which CMS is given as a FIFO's path, 2 the
//              answer file itself); the judge's files (0 as given, 1 the answer
//              missing, 2 the answer a folder, 3 the input missing, 4 the input
//              a folder); a fault of the call, which is then refused (0
//              none, 1 an empty file word, 2 a word that begins with '-' in
//              front of the files, 3 one in a file's place, 4 one after the
//              words, 5 --help, -h or --version among the words, 6 too few
//              words, 7 testlib-<name>: a RESULT_FILE that is a jury's file,
//              judge-<name>: the output and the answer in testlib's order);
//              and which word the fault takes
//   output, answer, input
//              the files' bytes; with no answer section at all, the answer is
//              the one the output would be right against (the checker's
//              answer_key), so that near-correct answers are common

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <sanitizer/common_interface_defs.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_folder.h"
#include "fuzz_support.h"
#include "judge_drivers.h"
#include "judge_model.h"

namespace {

// The checker of the registry that this target runs, named by its build.
constexpr std::string_view fuzzed_checker = FUZZED_CHECKER;

enum Section { choices, output, answer, input, section_count };
enum Choice { caller_choice, flags_choice, team_output_choice, judge_files_choice, fault_choice, place_choice };

enum class Caller { package, cms, bridge_kattis, bridge_cms, testlib };
enum Flags { partial = 1, raw = 2, reversed = 4, time_bound = 8, task_type = 16, output_only = 32 };
enum class TeamOutput { file, pipe, the_answer };
enum class JudgeFileState { as_given, answer_missing, answer_folder, input_missing, input_folder };
enum class Fault {
  none,
  empty_word,
  dash_in_front,
  dash_for_a_file,
  dash_after_words,
  info_word,
  too_few_words,
  jury_file_misplaced
};

struct Case {
  Caller caller = Caller::package;
  unsigned flags = 0;
  TeamOutput team_output = TeamOutput::file;
  JudgeFileState judge_files = JudgeFileState::as_given;
  Fault fault = Fault::none;
  unsigned place = 0;
  model::JudgeFiles bytes;

  bool cms() const { return caller == Caller::cms || caller == Caller::bridge_cms; }
  bool testlib() const { return caller == Caller::testlib; }
  // The output is a file named on the command line, as CMS and testlib pass it.
  bool output_named() const { return cms() || testlib(); }
  bool bridge() const { return caller == Caller::bridge_kattis || caller == Caller::bridge_cms; }
  bool answer_broken() const {
    return judge_files == JudgeFileState::answer_missing || judge_files == JudgeFileState::answer_folder;
  }
  bool result_file() const { return testlib() && (flags & partial) != 0; }
  // Whether the call's words are refused.
  bool refused() const { return fault != Fault::none; }
};

Case decode(const uint8_t* data, std::size_t size) {
  std::vector<std::string_view> sections = split_sections(std::string_view(reinterpret_cast<const char*>(data), size), section_count);
  const bool answer_given = sections.size() > answer;
  sections.resize(section_count);
  const std::string_view picks = sections[choices];
  Case test;
  test.caller = static_cast<Caller>(choice(picks, caller_choice, 5));
  test.flags = choice(picks, flags_choice, 64);
  test.team_output = static_cast<TeamOutput>(choice(picks, team_output_choice, 3));
  test.judge_files = static_cast<JudgeFileState>(choice(picks, judge_files_choice, 5));
  test.fault = static_cast<Fault>(choice(picks, fault_choice, 8));
  test.place = choice(picks, place_choice, 12);
  // judge-bridge names its protocol: files in another order are its call.
  // An answer that is a folder, third, would be a feedback folder.
  if (test.fault == Fault::jury_file_misplaced && !test.testlib() &&
      (test.bridge() || test.judge_files == JudgeFileState::answer_folder)) {
    test.fault = Fault::none;
  }
  // An answer that is not there cannot also be the team output.
  if (test.team_output == TeamOutput::the_answer && test.answer_broken()) test.team_output = TeamOutput::file;
  test.bytes.output = std::string(sections[output]);
  test.bytes.answer = answer_given ? std::string(sections[answer]) : checker_model.answer_key(sections[output]);
  test.bytes.input = std::string(sections[input]);
  if (test.team_output == TeamOutput::the_answer) test.bytes.output = test.bytes.answer;
  return test;
}

// ---- The target's folder ------------------------------------------------------

std::string folder;
std::string judge_output_path;  // what the judge reads on the judge program's standard output
std::string judge_errors_path;  // and on its standard error
int judge_output = -1;          // held open: the judge program writes to a copy of it
int judge_errors = -1;
int fuzzer_errors = -1;  // the fuzzer's own standard error, for its reports

std::string path_of(const std::string& name) { return folder + "/" + name; }

// The feedback folder's files, each a regular file with its bytes; anything
// else (a folder, a link) traps, as does a file the model does not expect.
model::Directory read_feedback() {
  model::Directory files;
  for (const std::string& name : folder_entries(path_of("feedback"))) {
    const std::string path = path_of("feedback/" + name);
    struct stat info{};
    require(lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode));
    files[name] = read_whole_file(path);
    require(unlink(path.c_str()) == 0);
  }
  return files;
}

void write_file(const std::string& name, const std::string& bytes) {
  write_whole_file(path_of(name), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void clear(int descriptor) {
  require(ftruncate(descriptor, 0) == 0);
  require(lseek(descriptor, 0, SEEK_SET) == 0);
}

// ---- One call -----------------------------------------------------------------

struct Paths {
  std::string input;
  std::string answer;
  std::string output;  // CMS's user_output
};

// The answer and the output bear CMS's names wherever they lie, since
// judge-<name> takes CMS's call only under them: a missing answer is one in a
// missing folder, an answer that is a folder a folder of that name, the
// answer as the output a link to it, and a pipe a FIFO of the output's name.
Paths paths_of(const Case& test) {
  Paths paths{path_of("in"), path_of("correct_output.txt"), path_of("user_output.txt")};
  if (test.judge_files == JudgeFileState::answer_missing) paths.answer = path_of("missing/correct_output.txt");
  if (test.judge_files == JudgeFileState::answer_folder) paths.answer = path_of("folder/correct_output.txt");
  if (test.judge_files == JudgeFileState::input_missing) paths.input = path_of("missing");
  if (test.judge_files == JudgeFileState::input_folder) paths.input = path_of("folder");
  if (test.team_output == TeamOutput::the_answer) paths.output = path_of("the-answer/user_output.txt");
  if (test.team_output == TeamOutput::pipe) paths.output = path_of("fifo/user_output.txt");
  return paths;
}

void lay_out(const Case& test) {
  write_file("in", test.bytes.input);
  write_file("correct_output.txt", test.bytes.answer);
  write_file("user_output.txt", test.bytes.output);
}

// testlib's call: INPUT OUTPUT ANSWER, then the result file and -appes as
// the flags choose, with the options it takes anywhere. A RESULT_FILE that
// is a jury's file names it, or with the answer as given, its second name.
std::vector<std::string> testlib_words(const Case& test, const Paths& paths) {
  std::vector<std::string> line = {"testlib-" + std::string(fuzzed_checker), paths.input, paths.output};
  if ((test.flags & time_bound) != 0) line.insert(line.begin() + 1, {"--group", "1"});
  line.push_back(paths.answer);
  if ((test.flags & time_bound) != 0) line.insert(line.end() - 1, {"--testset", "tests"});
  const bool result = test.result_file() || test.fault == Fault::jury_file_misplaced;
  if (test.fault == Fault::jury_file_misplaced) {
    const bool second_name = test.place % 4 == 3 && test.judge_files == JudgeFileState::as_given &&
                             test.team_output != TeamOutput::the_answer;
    const std::string jury_files[] = {paths.input, paths.output, paths.answer};
    line.push_back(second_name ? path_of("the-answer/user_output.txt") : jury_files[test.place % 3]);
  } else if (result) {
    line.push_back(path_of("result"));
  }
  if (result && (test.flags & raw) != 0) line.push_back("-appes");
  return line;
}

std::vector<std::string> judge_words(const Case& test, const Paths& paths) {
  std::vector<std::string> line = {test.bridge() ? "judge-bridge" : "judge-" + std::string(fuzzed_checker)};
  if ((test.flags & time_bound) != 0) line.push_back("--time-bound=7");
  if (test.bridge()) {
    line.push_back(test.cms() ? "cms" : "kattis");
    line.push_back(std::string(fuzzed_checker));
  }
  line.push_back(paths.input);
  // testlib's order: the output second, the answer third.
  const bool testlib_order = test.fault == Fault::jury_file_misplaced;
  const std::string last = test.cms() ? paths.output : path_of("feedback");
  line.push_back(testlib_order ? last : paths.answer);
  line.push_back(testlib_order ? paths.answer : last);
  std::vector<std::string> flags;
  if ((test.flags & partial) != 0) flags.push_back("partial");
  if ((test.flags & raw) != 0) flags.push_back("raw");
  if (test.cms() && (test.flags & task_type) != 0) flags.push_back((test.flags & output_only) != 0 ? "outputonly" : "batch");
  if ((test.flags & reversed) != 0) flags = std::vector<std::string>(flags.rbegin(), flags.rend());
  line.insert(line.end(), flags.begin(), flags.end());
  return line;
}

// Where the call's file words stand: every word that names a path in the
// target's folder, the names of testlib's options aside (judge-<name>'s
// three, testlib's three and its result file).
std::vector<std::size_t> file_word_places(const std::vector<std::string>& line) {
  std::vector<std::size_t> places;
  for (std::size_t at = 1; at < line.size(); ++at) {
    const std::string& word = line[at];
    if (word == "--group" || word == "--testset") {
      ++at;
    } else if (word.rfind(folder, 0) == 0) {
      places.push_back(at);
    }
  }
  return places;
}

// The fault the case asks for, put into a call's words.
void add_fault(const Case& test, std::vector<std::string>& line) {
  // judge-<name> takes --time-bound=SECONDS in front, testlib-<name> -appes fifth.
  static const char* const judge_dash_words[] = {"-x", "--", "-", "--time-bound"};
  static const char* const testlib_dash_words[] = {"-x", "--", "-", "--time-bound=2", "--testset=x", "-appes"};
  static const char* const info_words[] = {"--help", "-h", "--version"};
  const std::vector<std::size_t> places = file_word_places(line);
  const std::string dash = test.testlib() ? testlib_dash_words[test.place % 6] : judge_dash_words[test.place % 4];
  switch (test.fault) {
    case Fault::none:
    case Fault::jury_file_misplaced:
      return;
    case Fault::empty_word:
      line[places[test.place % places.size()]].clear();
      return;
    case Fault::dash_in_front:
      // -appes in front of the files is refused as -x is.
      line.insert(line.begin() + 1, dash == "-appes" ? "-x" : dash);
      return;
    case Fault::dash_for_a_file:
      line[places[test.place % 3]] = dash;
      return;
    case Fault::dash_after_words:
      line.push_back(test.testlib() ? "-x" : dash);
      return;
    case Fault::info_word:
      line.insert(test.place % 2 == 0 ? line.begin() + 1 : line.end(), info_words[test.place % 3]);
      return;
    case Fault::too_few_words:
      line.resize(places[2]);
      return;
  }
}

std::vector<std::string> words(const Case& test, const Paths& paths) {
  std::vector<std::string> line = test.testlib() ? testlib_words(test, paths) : judge_words(test, paths);
  add_fault(test, line);
  return line;
}

// Standard input: the team output for a problem package's call, as a file
// or through a pipe that holds it whole; nothing for CMS's.
void set_standard_input(const Case& test, const Paths& paths) {
  int descriptor = -1;
  if (test.output_named()) {
    descriptor = open("/dev/null", O_RDONLY);
  } else if (test.team_output == TeamOutput::pipe) {
    int ends[2];
    require(pipe(ends) == 0);
    const int room = fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
    const bool fits = room >= 0 && test.bytes.output.size() <= static_cast<std::size_t>(room);
    if (fits) write_whole_descriptor(ends[1], test.bytes.output);
    close(ends[1]);
    descriptor = fits ? ends[0] : open(paths.output.c_str(), O_RDONLY);
    if (!fits) close(ends[0]);
  } else {
    descriptor = open(test.team_output == TeamOutput::the_answer ? paths.answer.c_str() : paths.output.c_str(),
                      O_RDONLY);
  }
  require(descriptor >= 0);
  // The grading closed the last one, so the open may have taken its place.
  if (descriptor == STDIN_FILENO) return;
  require(dup2(descriptor, STDIN_FILENO) == STDIN_FILENO);
  close(descriptor);
}

// The descriptors open now, beyond the standard three.
std::set<int> open_descriptors() {
  std::set<int> open_now;
  for (int descriptor = 3; descriptor < 1024; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) >= 0) open_now.insert(descriptor);
  }
  return open_now;
}

struct Observed {
  int status;
  std::string standard_output;
  std::string standard_error;
  model::Directory feedback;
  std::string result;      // testlib's result file, when the call wrote one
  int bound_status = -1;   // judge-<name>'s: the status at the time bound
};

// The result file as a call left it; it stays for the next call, as a judge
// that reuses the path leaves it.
struct ResultFile {
  bool exists = false;
  std::string bytes;
  bool operator==(const ResultFile&) const = default;
};

ResultFile result_file_now() {
  const std::string path = path_of("result");
  if (access(path.c_str(), F_OK) != 0) return {};
  return {true, read_whole_file(path)};
}

// What the last call left in the result file.
ResultFile kept_result;

// The jury's files and the output, as lay_out wrote them, are never written.
void require_files_as_laid_out(const Case& test) {
  require(read_whole_file(path_of("in")) == test.bytes.input);
  require(read_whole_file(path_of("correct_output.txt")) == test.bytes.answer);
  require(read_whole_file(path_of("user_output.txt")) == test.bytes.output);
}

Observed call(const Case& test) {
  lay_out(test);
  const Paths paths = paths_of(test);
  set_standard_input(test, paths);
  std::vector<std::string> line = words(test, paths);
  std::vector<char*> argv;
  for (std::string& word : line) argv.push_back(word.data());
  argv.push_back(nullptr);

  clear(judge_output);
  clear(judge_errors);
  const std::set<int> before = open_descriptors();
  // The grading stops the time bound's timer, which is the fuzzer's too.
  itimerval fuzzer_timer{};
  getitimer(ITIMER_REAL, &fuzzer_timer);
  require(dup2(judge_errors, STDERR_FILENO) == STDERR_FILENO);
  const int argc = static_cast<int>(argv.size() - 1);
  int bound_status = -1;
  const int status = test.testlib() ? run_testlib_driven(fuzzed_checker, argc, argv.data())
                                    : run_judge_driven(fuzzed_checker, test.bridge(), argc, argv.data(), bound_status);
  require(dup2(fuzzer_errors, STDERR_FILENO) == STDERR_FILENO);
  setitimer(ITIMER_REAL, &fuzzer_timer, nullptr);
  // A file a failed grading opened and left: a process would end with it.
  for (const int descriptor : open_descriptors()) {
    if (before.count(descriptor) == 0) close(descriptor);
  }
  require_files_as_laid_out(test);
  // A call that names no result file, or is refused, leaves it as it was.
  const ResultFile result = result_file_now();
  const bool writes_result = test.result_file() && !test.refused();
  if (!writes_result) require(result == kept_result);
  kept_result = result;
  return {status,          read_whole_file(judge_output_path), read_whole_file(judge_errors_path), read_feedback(),
          writes_result ? result.bytes : "", bound_status};
}

// ---- The model's side -----------------------------------------------------------

model::FileLabels labels_of(const Case& test, const Paths& paths) {
  if (test.testlib()) return {"input " + paths.input, "answer " + paths.answer, "output " + paths.output};
  if (!test.cms()) {
    return {"judge_input " + paths.input, "judge_answer " + paths.answer, "the team output (standard input)"};
  }
  return {"input " + paths.input, "correct_output " + paths.answer, "user_output " + paths.output};
}

model::JudgeGrade expected_grade(const Case& test, const model::FileLabels& labels) {
  // The files are opened in this order, each one a regular file.
  if (test.judge_files == JudgeFileState::input_missing || test.judge_files == JudgeFileState::input_folder) {
    return model::judge_error_naming({labels.input});
  }
  if (test.answer_broken()) return model::judge_error_naming({labels.answer});
  if (test.output_named() && test.team_output == TeamOutput::pipe) return model::judge_error_naming({labels.output});
  // testlib's call has no `raw`: its flag bit asks for -appes.
  const bool raw_line_ends = !test.testlib() && (test.flags & raw) != 0;
  return model::judge_grade(test.bytes, raw_line_ends, labels);
}

model::JudgeOutcome expected(const Case& test) {
  const model::JudgeGrade grade = expected_grade(test, labels_of(test, paths_of(test)));
  if (test.testlib()) {
    const bool result_file = (test.flags & partial) != 0;
    return model::testlib_outcome(grade, result_file, result_file && (test.flags & raw) != 0);
  }
  return test.cms() ? model::cms_outcome(grade) : model::package_outcome(grade, (test.flags & partial) != 0);
}

// One line ending in LF, with no other control byte in it.
bool is_one_line(std::string_view text) {
  if (text.empty() || text.back() != '\n') return false;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

bool names_all(std::string_view reason, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (reason.find(name) == std::string_view::npos) return false;
  }
  return true;
}

// A judge error: exit 1, nothing on standard output, and its reason, one
// line naming what the model says, on standard error after "judge error: "
// and, for problem packages, in judgeerror.txt.
bool same_judge_error(const Observed& got, const model::JudgeOutcome& want, bool cms) {
  if (got.status != 1 || !got.standard_output.empty()) return false;
  std::string_view reason;
  if (cms) {
    constexpr std::string_view head = "judge error: ";
    if (!got.feedback.empty() || got.standard_error.substr(0, head.size()) != head) return false;
    reason = std::string_view(got.standard_error).substr(head.size());
  } else {
    // The reason is on standard error too, for a person at a terminal.
    if (got.feedback.size() != 1 || got.feedback.count("judgeerror.txt") == 0) return false;
    reason = got.feedback.at("judgeerror.txt");
    if (got.standard_error != "judge error: " + std::string(reason)) return false;
  }
  return is_one_line(reason) && names_all(reason, want.reason_names);
}

// testlib's FAIL: exit 3, nothing on standard output, the reason one line
// naming what the model says, after "FAIL " on standard error, or alone in
// the result file (standard error then points to it).
bool same_testlib_failure(const Observed& got, const model::JudgeOutcome& want) {
  if (got.status != 3 || !got.standard_output.empty() || !got.feedback.empty()) return false;
  if (want.result_file) {
    const std::string line = want.appes ? got.result : got.result + "\n";
    return got.standard_error == model::see_result_file && is_one_line(line) &&
           names_all(got.result, want.reason_names) && (!want.appes || got.result.find("outcome = \"fail\"") != std::string::npos);
  }
  constexpr std::string_view head = "FAIL ";
  return got.result.empty() && got.standard_error.substr(0, head.size()) == head && is_one_line(got.standard_error) &&
         names_all(got.standard_error, want.reason_names);
}

std::string program_of(const Case& test) {
  if (test.testlib()) return "testlib-" + std::string(fuzzed_checker);
  return test.bridge() ? "judge-bridge" : "judge-" + std::string(fuzzed_checker);
}

// What the reason of a refused call names, where the fault tells.
std::vector<std::string> refusal_names(const Case& test, const std::vector<std::string>& line) {
  if (test.fault == Fault::empty_word) return {"empty word"};
  if (test.fault == Fault::too_few_words) return {"usage: "};
  if (test.fault == Fault::jury_file_misplaced && test.testlib()) return {"RESULT_FILE"};
  for (const std::string& word : line) {
    if (test.fault != Fault::jury_file_misplaced && word.size() > 1 && word[0] == '-' && word != "--group" &&
        word != "--testset" && word != "--time-bound=7" && word != "-appes") {
      return {word};
    }
  }
  return {};
}

// A refused call: exit 3, no verdict, nothing written but its reason. The
// usage or the version on standard output and nothing else, when it asked
// for either; else nothing on standard output and one line of reason on
// standard error, after "FAIL " (testlib's, and judge-<name>'s refusal of
// testlib's order) or "judge error: ", and in judgeerror.txt when the words
// still name the feedback folder: a fault in front of them or after them.
bool same_refusal(const Observed& got, const Case& test, const std::vector<std::string>& line) {
  if (got.status != 3 || !got.result.empty()) return false;
  if (!test.testlib() && got.bound_status != (test.fault == Fault::info_word ? -1 : 3)) return false;
  if (test.fault == Fault::info_word) {
    const bool help = std::find(line.begin(), line.end(), "--help") != line.end() ||
                      std::find(line.begin(), line.end(), "-h") != line.end();
    const std::string head = (help ? "usage: " : "") + program_of(test) + " ";
    return got.standard_error.empty() && got.feedback.empty() && got.standard_output.rfind(head, 0) == 0 &&
           (help || is_one_line(got.standard_output));
  }
  if (!got.standard_output.empty() || !is_one_line(got.standard_error)) return false;
  const std::string_view error = got.standard_error;
  const bool judge_error = error.substr(0, 13) == "judge error: ";
  if (!judge_error && error.substr(0, 5) != "FAIL ") return false;
  if (test.testlib() && judge_error) return false;
  const bool names_feedback = !test.output_named() &&
                              (test.fault == Fault::dash_in_front || test.fault == Fault::dash_after_words);
  const model::Directory feedback =
      names_feedback ? model::Directory{{"judgeerror.txt", std::string(error.substr(13))}} : model::Directory{};
  return got.feedback == feedback && names_all(error, refusal_names(test, line));
}

bool same_outcome(const Observed& got, const model::JudgeOutcome& want, const Case& test) {
  if (!test.testlib() && got.bound_status != 1) return false;
  if (want.judge_error && test.testlib()) return same_testlib_failure(got, want);
  if (want.judge_error) return same_judge_error(got, want, test.cms());
  return got.status == want.status && got.standard_output == want.standard_output &&
         got.standard_error == want.standard_error && got.feedback == want.feedback && got.result == want.result;
}

// A finding's log shows both sides.
std::string shown(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      text += c;
    } else {
      constexpr char digits[] = "0123456789ABCDEF";
      text += "\\x";
      text += digits[byte >> 4];
      text += digits[byte & 15];
    }
  }
  return text;
}

void show(std::string_view side, int status, std::string_view out, std::string_view err, const model::Directory& feedback,
          std::string_view result) {
  std::string text = std::string(side) + ": status " + std::to_string(status) + ", stdout \"" + shown(out) +
                     "\", stderr \"" + shown(err) + "\"";
  for (const auto& [name, bytes] : feedback) text += ", " + name + " \"" + shown(bytes) + "\"";
  if (!result.empty()) text += ", result file \"" + shown(result) + "\"";
  text += "\n";
  write_whole_descriptor(fuzzer_errors, text);
}

void show_difference(const Observed& got, const model::JudgeOutcome& want) {
  show("judge program", got.status, got.standard_output, got.standard_error, got.feedback, got.result);
  std::string reason = want.judge_error ? "a judge error naming:" : "";
  for (const std::string& name : want.reason_names) reason += " \"" + shown(name) + "\"";
  show("model" + (want.judge_error ? " (" + reason + ")" : ""), want.status, want.standard_output,
       want.standard_error, want.feedback, want.result);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = make_fuzz_folder(temporary_parent(), "judge-fuzz");
  require(mkdir(path_of("feedback").c_str(), 0700) == 0);
  require(mkdir(path_of("folder").c_str(), 0700) == 0);
  require(mkdir(path_of("folder/correct_output.txt").c_str(), 0700) == 0);
  require(mkdir(path_of("fifo").c_str(), 0700) == 0);
  require(mkfifo(path_of("fifo/user_output.txt").c_str(), 0600) == 0);
  require(mkdir(path_of("the-answer").c_str(), 0700) == 0);
  require(symlink("../correct_output.txt", path_of("the-answer/user_output.txt").c_str()) == 0);
  judge_output_path = path_of("stdout");
  judge_errors_path = path_of("stderr");
  judge_output = open(judge_output_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  judge_errors = open(judge_errors_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  fuzzer_errors = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  require(judge_output >= 0 && judge_errors >= 0 && fuzzer_errors >= 0 && nowhere >= 0);
  // A sanitizer's report during a call reaches the fuzzer's log, not the
  // judge's standard error.
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(fuzzer_errors)));
  // The judge reads the judge program's standard output; the check's own
  // screen lines (tavik's) go nowhere.
  set_judge_output_aside(judge_output, nowhere);
  close(nowhere);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const Case test = decode(data, size);
  const Observed got = call(test);
  if (test.refused()) {
    if (!same_refusal(got, test, words(test, paths_of(test)))) {
      show("judge program", got.status, got.standard_output, got.standard_error, got.feedback, got.result);
      write_whole_descriptor(fuzzer_errors, "model: a refused call, exit 3\n");
      __builtin_trap();
    }
    return 0;
  }
  const model::JudgeOutcome want = expected(test);
  if (!same_outcome(got, want, test)) {
    show_difference(got, want);
    __builtin_trap();
  }
  return 0;
}
