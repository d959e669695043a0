// End-to-end tables of judge-bridge and the judge programs: each generated
// problem package's sample graded in both protocols, with the team outputs a
// judge feeds, and the judge-side faults that must be judge errors. The runs
// go through bridge_harness.h, which knows the checkers from the registry.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bridge_harness.h"
#include "result_files/result_file.h"

namespace {

const std::string examples_dir = EXAMPLES_DIR;

void expect_clean(const BridgeOutcome& outcome) {
  EXPECT_FALSE(outcome.temp_left) << "the temporary folder was not removed";
  EXPECT_FALSE(outcome.output_changed) << "the team output was changed";
}

// A vilmak output graded OK!: 42 and its verdict line (problem-package), or
// the score 1.0 and the message (CMS).
void expect_kattis_accepted(const BridgeOutcome& outcome) {
  EXPECT_EQ(outcome.status, 42);
  EXPECT_EQ(outcome.feedback, (Files{{"judgemessage.txt", "OK! 10 puncte\n"}}));
  expect_clean(outcome);
}

void expect_cms_accepted(const BridgeOutcome& outcome) {
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "1.0\n");
  EXPECT_EQ(outcome.err, "OK!\n");
  expect_clean(outcome);
}

// One team output graded through a package: the problem-package exit and
// feedback files, and the CMS score and message.
struct PackageCase {
  std::string name;
  std::string package;
  std::string output;
  std::vector<std::string> flags;  // beyond the package's own validator flags
  int points;                      // the checker's points
  std::string message;             // the checker's message, or the bridge's own
  bool checker_verdict = true;     // false: the bridge's wrong answer after a run-time error
};

void PrintTo(const PackageCase& c, std::ostream* out) { *out << c.name; }

int expected_exit(const PackageCase& c) {
  const bool partial = !validator_flags(c.package).empty();
  return c.points == 10 || (partial && c.points >= 1) ? 42 : 43;
}

Files expected_feedback(const PackageCase& c) {
  const std::string line = c.checker_verdict ? c.message + " " + std::to_string(c.points) + " puncte" : c.message;
  Files files = {{"judgemessage.txt", line + "\n"}};
  const bool partial = !validator_flags(c.package).empty();
  if (partial && expected_exit(c) == 42) files["score.txt"] = std::to_string(c.points) + "\n";
  return files;
}

std::string cms_score(int points) { return points == 10 ? "1.0\n" : "0." + std::to_string(points) + "\n"; }

class PackageTest : public testing::TestWithParam<PackageCase> {};

// The judge program's call with the team output as a file and through a pipe,
// and judge-bridge kattis CHECKER's, which grades the same.
TEST_P(PackageTest, ProblemPackageProtocol) {
  const PackageCase& c = GetParam();
  Workspace work;
  work.put_team_output(c.output);
  std::vector<std::string> bridge_words = kattis_call(work, c.package, c.flags);
  bridge_words[0] = c.package;
  bridge_words.insert(bridge_words.begin(), {program_path("judge-bridge"), "kattis"});
  const struct {
    const char* name;
    std::vector<std::string> words;
    Input input;
  } calls[] = {{"file", kattis_call(work, c.package, c.flags), Input::file},
               {"pipe", kattis_call(work, c.package, c.flags), Input::pipe},
               {"judge-bridge", bridge_words, Input::file}};
  for (const auto& call : calls) {
    SCOPED_TRACE(call.name);
    const BridgeOutcome outcome = run_bridge(work, call.words, call.input);
    EXPECT_EQ(outcome.status, expected_exit(c));
    EXPECT_EQ(outcome.feedback, expected_feedback(c));
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
    expect_clean(outcome);
  }
}

TEST_P(PackageTest, CmsProtocol) {
  const PackageCase& c = GetParam();
  Workspace work;
  work.put_team_output(c.output);
  const BridgeOutcome outcome = run_bridge(work, cms_call(work, c.package, c.flags));
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, cms_score(c.checker_verdict ? c.points : 0));
  EXPECT_EQ(outcome.err, c.message + "\n");
  EXPECT_EQ(outcome.feedback, Files{});
  expect_clean(outcome);
}

// CMS's own call of the uploaded `checker`: input.txt correct_output.txt
// user_output.txt, with the task type's fourth word or without.
TEST_P(PackageTest, CmsProtocolOfTheJudgeProgram) {
  const PackageCase& c = GetParam();
  Workspace work;
  work.put_team_output(c.output);
  for (const char* task_type : {"", "batch", "outputonly"}) {
    SCOPED_TRACE(task_type);
    std::vector<std::string> words = cms_box_call(work, program_path("judge-" + c.package), test_input(c.package),
                                                  test_answer(c.package), work.team_output());
    if (*task_type != '\0') words.push_back(task_type);
    words.insert(words.end(), c.flags.begin(), c.flags.end());
    const BridgeOutcome outcome = run_bridge(work, words);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, cms_score(c.checker_verdict ? c.points : 0));
    EXPECT_EQ(outcome.err, c.message + "\n");
    expect_clean(outcome);
  }
}

PackageCase graded(std::string name, std::string package, std::string output, int points, std::string message,
                   std::vector<std::string> flags = {}) {
  return {std::move(name), std::move(package), std::move(output), std::move(flags), points, std::move(message)};
}

// A token the checker cannot read ends its run with error 106; the reference
// in its place is read well, so the fault is the output's.
PackageCase unreadable_token(std::string name, std::string package, std::string output) {
  return {std::move(name),
          std::move(package),
          std::move(output),
          {},
          0,
          "Runtime error 106 (invalid number) on this output: wrong answer",
          false};
}

const std::string bom = "\xEF\xBB\xBF";

INSTANTIATE_TEST_SUITE_P(Tavik, PackageTest,
                         testing::Values(graded("tavik_correct", "tavik", "12 3\r\n", 10, "OK!"),
                                         graded("tavik_answer_file", "tavik", "12 2\n", 10, "OK!"),
                                         graded("tavik_lf_only_on_two_lines", "tavik", "12\n3\n", 10, "OK!"),
                                         graded("tavik_wrong_length", "tavik", "11 3\r\n", 0,
                                                "Valoare gresita pentru minim acoperit de panouri:"),
                                         graded("tavik_too_many_panels", "tavik", "12 5\n", 0,
                                                "Valoare gresita pentru numar de panouri, mai mare decat posibilul:"),
                                         graded("tavik_blank", "tavik", " \n\n", 0, "Fisier existent dar GOL:"),
                                         graded("tavik_empty", "tavik", "", 0, "Fisier existent dar GOL:"),
                                         unreadable_token("tavik_17x", "tavik", "12x 3\n"),
                                         unreadable_token("tavik_byte_order_mark", "tavik", bom + "12 3\n")),
                         CaseName());

INSTANTIATE_TEST_SUITE_P(Zarpa, PackageTest,
                         testing::Values(graded("zarpa_correct", "zarpa", "1 2 3\r\n4 5 6\r\n", 10, "OK!"),
                                         graded("zarpa_lf_only", "zarpa", "1 2 3\n4 5 6\n", 10, "OK!"),
                                         graded("zarpa_lf_only_raw", "zarpa", "1 2 3\n4 5 6\n", 0,
                                                "Valoare incorecta pe linia 1 coloana 4 : ", {"raw"}),
                                         graded("zarpa_crlf_raw", "zarpa", "1 2 3\r\n4 5 6\r\n", 10, "OK!", {"raw"}),
                                         graded("zarpa_cr_alone", "zarpa", "1 2 3\r4 5 6\r", 10, "OK!"),
                                         graded("zarpa_differing_value", "zarpa", "1 2 3\r\n4 9 6\r\n", 0,
                                                "Valoare incorecta pe linia 2 coloana 2 : "),
                                         graded("zarpa_too_few_lines", "zarpa", "1 2 3\n", 0,
                                                "Numar de linii incorecte pentru matrice:"),
                                         unreadable_token("zarpa_17x", "zarpa", "1 2 3x\n4 5 6\n")),
                         CaseName());

INSTANTIATE_TEST_SUITE_P(
    Olmo, PackageTest,
    testing::Values(graded("olmo_correct", "olmo", "ab xo\r\ncd\r\n", 10, "OK!"),
                    graded("olmo_lf_only", "olmo", "ab xo\ncd\n", 10, "OK!"),
                    graded("olmo_partial", "olmo", "ab XO\r\ncd\r\n", 8, "Caracter X sau O"),
                    graded("olmo_partial_lf_only", "olmo", "ab Xo\ncd\n", 9, "Caracter X sau O"),
                    // Raw, the answer file is one line holding its LF bytes.
                    graded("olmo_lf_only_raw", "olmo", "ab xo\ncd\n", 10, "OK!", {"raw"}),
                    graded("olmo_crlf_raw", "olmo", "ab xo\r\ncd\r\n", 0, "Mesaj decodificat eronat", {"raw"}),
                    graded("olmo_differing_line", "olmo", "ab Xo\r\nce\r\n", 0, "Mesaj decodificat eronat"),
                    graded("olmo_too_long", "olmo", "ab xo\ncd\nef\n", 0, "Fisier de iesire prea lung"),
                    graded("olmo_empty", "olmo", "", 0, "Fisier de iesire prea scurt")),
    CaseName());

INSTANTIATE_TEST_SUITE_P(Vilmak, PackageTest,
                         testing::Values(graded("vilmak_correct", "vilmak", "17\r\n", 10, "OK!"),
                                         graded("vilmak_lf_only", "vilmak", "17\n", 10, "OK!"),
                                         graded("vilmak_text_after", "vilmak", "17 rectangles\n", 10, "OK!"),
                                         graded("vilmak_wrong", "vilmak", "18\n", 0,
                                                "Valoare gresita pentru numar de dreptunghiuri"),
                                         graded("vilmak_blank", "vilmak", "\n\n", 0, "Fisier existent dar GOL"),
                                         unreadable_token("vilmak_17x", "vilmak", "17x\n"),
                                         unreadable_token("vilmak_byte_order_mark", "vilmak", bom + "17\n"),
                                         unreadable_token("vilmak_too_large", "vilmak", "2147483648\n")),
                         CaseName());

// Every checker of the registry has its package.
const std::vector<std::string> packages = registry_names();

// The judge's own checks of a package: each .ans is accepted as team output,
// and junk outputs get 42 or 43, never a judge error.
TEST(Packages, EveryAnswerIsAccepted) {
  for (const std::string& package : packages) {
    SCOPED_TRACE(package);
    Workspace work;
    work.put_team_output(read_file(test_answer(package)));
    const BridgeOutcome outcome = run_bridge(work, kattis_call(work, package));
    EXPECT_EQ(outcome.status, 42);
  }
}

TEST(Packages, JunkOutputsAreNeverAJudgeError) {
  std::string every_byte;
  for (int repeat = 0; repeat < 16; ++repeat) {
    for (int value = 0; value < 256; ++value) every_byte += static_cast<char>((value * 167 + repeat * 29) & 0xFF);
  }
  const std::string junk[] = {
      "",  every_byte, std::string(5000, '\0'), "\x1A", "\n", "\r", std::string(300, 'x') + "\n",
      "-", "$",        "99999999999999999999\n"};
  for (const std::string& package : packages) {
    for (const std::string& output : junk) {
      SCOPED_TRACE(package + ": " + visible(output.substr(0, 40)));
      Workspace work;
      work.put_team_output(output);
      const BridgeOutcome kattis = run_bridge(work, kattis_call(work, package));
      EXPECT_TRUE(kattis.status == 42 || kattis.status == 43) << kattis.status << " " << kattis.out;
      EXPECT_EQ(kattis.feedback.count("judgeerror.txt"), 0u);
      expect_clean(kattis);
      const BridgeOutcome cms = run_bridge(work, cms_call(work, package));
      EXPECT_EQ(cms.status, 0) << cms.err;
      expect_clean(cms);
    }
  }
}

// The example folders of a checker, in byte order; hidden entries are none.
std::vector<std::string> case_folders(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& name : entry_names(folder)) {
    if (name[0] != '.') names.push_back(name);
  }
  return names;
}

// With `raw` the bridge grades exactly as the checker grades the same bytes in
// a harness's folder: every example of every checker, both run each way.
TEST(Raw, GradesEveryExampleAsTheCheckerDoes) {
  for (const std::string& checker : registry_names()) {
    const CheckerConfig& config = checker_config(checker);
    const std::string output_name(config.output_name);
    const std::string header = std::string(config.score_sheet_header) + "\r\n";
    const std::string folder = examples_dir + "/" + checker;
    for (const std::string& case_name : case_folders(folder)) {
      const Files files = read_files(folder + "/" + case_name);
      if (files.count(output_name) == 0) continue;  // a missing output is the harness's case, not a judge's
      SCOPED_TRACE(checker + "/" + case_name);
      const RunOutcome direct = run_program(checker, files, {output_name, "0"});
      const std::string sheet = direct.files.at(std::string(score_sheet_name));
      // "Test 0 <message> <points> puncte" CR LF after the header.
      const std::string line = sheet.substr(header.size(), sheet.size() - header.size() - 9);
      const std::size_t points_at = line.rfind(' ');
      const std::string message = line.substr(7, points_at - 7);
      const int points = std::stoi(line.substr(points_at + 1));

      Workspace work;
      const JudgeFiles judge = judge_files_of_case(work, checker, files);
      const BridgeOutcome cms = run_bridge(
          work, {program_path("judge-bridge"), "cms", checker, judge.input, judge.answer, judge.output, "raw"});
      EXPECT_EQ(cms.status, 0);
      EXPECT_EQ(cms.out, cms_score(points));
      EXPECT_EQ(cms.err, message + "\n");
      const BridgeOutcome kattis = run_bridge(work, {program_path("judge-bridge"), "kattis", checker, judge.input,
                                                     judge.answer, work.feedback(), "raw", "partial"});
      EXPECT_EQ(kattis.status, points > 0 ? 42 : 43);
      EXPECT_EQ(kattis.feedback.at("judgemessage.txt"), message + " " + std::to_string(points) + " puncte\n");
    }
  }
}

// A judge-side fault: exit 1 (3 for a call refused), nothing on standard
// output, the reason on standard error and (problem-package, when the
// feedback folder can take it) in judgeerror.txt, or on standard error alone
// (CMS).
void expect_kattis_failure(int status, const BridgeOutcome& outcome, const std::string& reason, bool feedback_written) {
  EXPECT_EQ(outcome.status, status);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(mask_locations(outcome.err), "judge error: " + reason + "\n");
  if (feedback_written) {
    ASSERT_EQ(outcome.feedback.size(), 1u);
    EXPECT_EQ(mask_locations(outcome.feedback.begin()->second), reason + "\n");
    EXPECT_EQ(outcome.feedback.begin()->first, "judgeerror.txt");
  } else {
    EXPECT_EQ(outcome.feedback, Files{});
  }
  expect_clean(outcome);
}

void expect_cms_failure(int status, const BridgeOutcome& outcome, const std::string& reason) {
  EXPECT_EQ(outcome.status, status);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(mask_locations(outcome.err), "judge error: " + reason + "\n");
  expect_clean(outcome);
}

void expect_kattis_judge_error(const BridgeOutcome& outcome, const std::string& reason, bool feedback_written = true) {
  expect_kattis_failure(1, outcome, reason, feedback_written);
}

void expect_cms_judge_error(const BridgeOutcome& outcome, const std::string& reason) {
  expect_cms_failure(1, outcome, reason);
}

void expect_kattis_refusal(const BridgeOutcome& outcome, const std::string& reason, bool feedback_written = true) {
  expect_kattis_failure(3, outcome, reason, feedback_written);
}

void expect_cms_refusal(const BridgeOutcome& outcome, const std::string& reason) {
  expect_cms_failure(3, outcome, reason);
}

// A judge file the check cannot read, as input or reference: an unreadable
// number fails with the reference in the output's place too; any other
// run-time error is the judge's at once.
struct BrokenJudgeFile {
  std::string name;
  std::string package;
  std::string input;
  std::string answer;
  std::string output;
  std::string first_report;   // its location masked
  std::string second_report;  // empty: there is no second run
};

void PrintTo(const BrokenJudgeFile& c, std::ostream* out) { *out << c.name; }

class BrokenJudgeFileTest : public testing::TestWithParam<BrokenJudgeFile> {};

std::string expected_reason(const BrokenJudgeFile& c, bool kattis, const std::string& input, const std::string& answer,
                            const std::string& output) {
  const std::string input_label = (kattis ? "judge_input " : "input ") + input;
  const std::string answer_label = (kattis ? "judge_answer " : "correct_output ") + answer;
  const std::string output_label = kattis ? "the team output (standard input)" : "user_output " + output;
  const std::string check = "the check of " + c.package;
  if (c.second_report.empty()) {
    return check + " could not read the files of " + input_label + ", " + answer_label + " and " + output_label +
           ": " + c.first_report;
  }
  return check + " failed on " + output_label + " (" + c.first_report + ") and again with " + answer_label +
         " in its place (" + c.second_report + ")";
}

TEST_P(BrokenJudgeFileTest, IsAJudgeError) {
  const BrokenJudgeFile& c = GetParam();
  Workspace work;
  const JudgeFiles files = work.put_judge_files(c.input, c.answer, c.output);
  const std::string& input = files.input;
  const std::string& answer = files.answer;
  const std::string& output = files.output;
  const std::string bridge = program_path("judge-bridge");
  const std::string judge = program_path("judge-" + c.package);
  expect_kattis_judge_error(run_bridge(work, {bridge, "kattis", c.package, input, answer, work.feedback()}),
                            expected_reason(c, true, input, answer, output));
  expect_kattis_judge_error(run_bridge(work, {judge, input, answer, work.feedback()}),
                            expected_reason(c, true, input, answer, output));
  expect_cms_judge_error(run_bridge(work, {bridge, "cms", c.package, input, answer, output}),
                         expected_reason(c, false, input, answer, output));
  const std::vector<std::string> box_call = cms_box_call(work, judge, input, answer, output);
  expect_cms_judge_error(run_bridge(work, box_call), expected_reason(c, false, box_call[1], box_call[2], box_call[3]));
}

const std::string report_106 = "Runtime error 106 at XXXX:XXXX. (invalid number)";

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenJudgeFileTest,
    testing::Values(BrokenJudgeFile{"vilmak_reference", "vilmak", "", "17x\n", "17\n", report_106, report_106},
                    BrokenJudgeFile{"tavik_reference", "tavik", "5 3 4\n", "12x 2\n", "12 2\n", report_106, report_106},
                    BrokenJudgeFile{"tavik_input", "tavik", "5 3 x\n", "12 2\n", "12 2\n", report_106, report_106},
                    // Not the team's bytes: no second run.
                    BrokenJudgeFile{"zarpa_input_too_large", "zarpa", "51 2\n", "1 2 3\n", "1 2 3\n",
                                    "Runtime error 201 at XXXX:XXXX. (range check)", ""},
                    // The output's bad token is met first, then the reference's own.
                    BrokenJudgeFile{"vilmak_both", "vilmak", "", "x\n", "17x\n", report_106, report_106}),
    CaseName());

// A judge file that ends before a number the check reads (nothing left,
// blank bytes only, or the end mark) is the judge's error in every call and
// with `raw` too, never a verdict: under the contest's rules the missing
// number would read 0 and grade the output against a wrong key.
struct ShortJudgeFile {
  std::string name;
  std::string package;
  std::string input;
  std::string answer;
  std::string output;  // right against the key the missing numbers read as 0 would make
  bool answer_is_short;
  int missing_number;  // which number of that file is missing, from 1
};

void PrintTo(const ShortJudgeFile& c, std::ostream* out) { *out << c.name; }

class ShortJudgeFileTest : public testing::TestWithParam<ShortJudgeFile> {};

TEST_P(ShortJudgeFileTest, IsAJudgeErrorNamingTheFile) {
  const ShortJudgeFile& c = GetParam();
  Workspace work;
  const JudgeFiles files = work.put_judge_files(c.input, c.answer, c.output);
  const std::string& input = files.input;
  const std::string& answer = files.answer;
  const std::string& output = files.output;
  const auto reason_naming = [&](bool kattis, const std::string& input_path, const std::string& answer_path) {
    const std::string label = c.answer_is_short ? (kattis ? "judge_answer " : "correct_output ") + answer_path
                                                : (kattis ? "judge_input " : "input ") + input_path;
    return label + " ends too soon: number " + std::to_string(c.missing_number) + ", which the check of " +
           c.package + " reads from it, is missing (only blank bytes, the end mark 0x1A or nothing is left)";
  };
  const auto reason = [&](bool kattis) { return reason_naming(kattis, input, answer); };
  const std::string bridge = program_path("judge-bridge");
  const std::string judge = program_path("judge-" + c.package);
  for (const std::vector<std::string>& flags : {std::vector<std::string>{}, std::vector<std::string>{"raw"},
                                                std::vector<std::string>{"partial"}}) {
    SCOPED_TRACE(flags.empty() ? "no flag" : flags[0]);
    const auto with_flags = [&](std::vector<std::string> words) {
      words.insert(words.end(), flags.begin(), flags.end());
      return words;
    };
    expect_kattis_judge_error(run_bridge(work, with_flags({judge, input, answer, work.feedback()})), reason(true));
    expect_kattis_judge_error(run_bridge(work, with_flags({judge, input, answer, work.feedback()}), Input::pipe),
                              reason(true));
    expect_kattis_judge_error(
        run_bridge(work, with_flags({bridge, "kattis", c.package, input, answer, work.feedback()})), reason(true));
    const std::vector<std::string> box_call = cms_box_call(work, judge, input, answer, output);
    expect_cms_judge_error(run_bridge(work, with_flags(box_call)), reason_naming(false, box_call[1], box_call[2]));
    expect_cms_judge_error(run_bridge(work, with_flags({bridge, "cms", c.package, input, answer, output})),
                           reason(false));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortJudgeFileTest,
    testing::Values(ShortJudgeFile{"tavik_answer_without_minimum", "tavik", "5 3 4\n", "12\n", "12 0\n", true, 2},
                    ShortJudgeFile{"tavik_answer_cut_by_end_mark", "tavik", "5 3 4\n", "12\x1A 2\n", "12 0\n", true, 2},
                    ShortJudgeFile{"tavik_input_without_its_last_number", "tavik", "5 3\n", "12 2\n", "12 2\n",
                                   false, 3},
                    ShortJudgeFile{"tavik_input_empty", "tavik", "", "12 0\n", "12 0\n", false, 1},
                    ShortJudgeFile{"zarpa_answer_five_of_six_values", "zarpa", "3 2\n", "1 2 3\n4 5\n",
                                   "1 2 3\n4 5 0\n", true, 6},
                    ShortJudgeFile{"zarpa_input_without_rows", "zarpa", "3\n \n", "", "\n", false, 2},
                    ShortJudgeFile{"vilmak_answer_empty", "vilmak", "", "", "0\n", true, 1},
                    ShortJudgeFile{"vilmak_answer_blank", "vilmak", "", " \r\n\t\n", "17\n", true, 1},
                    ShortJudgeFile{"vilmak_answer_behind_end_mark", "vilmak", "", "\x1A"
                                                                                  "17\n",
                                   "17\n", true, 1}),
    CaseName());

// Bad input to the bridge itself: a one-line reason and the judge-error exit.
TEST(BadInput, JudgeFilesThatCannotBeRead) {
  Workspace work;
  work.put_team_output("17\n");
  const std::string bridge = program_path("judge-bridge");
  const std::string missing = work.root() + "/missing";
  const std::string in = test_input("vilmak");
  const std::string ans = test_answer("vilmak");
  const std::string no_such = ": No such file or directory";
  expect_kattis_judge_error(run_bridge(work, {bridge, "kattis", "vilmak", missing, ans, work.feedback()}),
                            "cannot open judge_input " + missing + no_such);
  expect_kattis_judge_error(run_bridge(work, {bridge, "kattis", "vilmak", in, missing, work.feedback()}),
                            "cannot open judge_answer " + missing + no_such);
  expect_kattis_judge_error(run_bridge(work, {bridge, "kattis", "vilmak", in, work.root(), work.feedback()}),
                            "judge_answer " + work.root() + " is a folder, not a file");
  expect_cms_judge_error(run_bridge(work, {bridge, "cms", "vilmak", missing, ans, work.team_output()}),
                         "cannot open input " + missing + no_such);
  expect_cms_judge_error(run_bridge(work, {bridge, "cms", "vilmak", in, missing, work.team_output()}),
                         "cannot open correct_output " + missing + no_such);
  expect_cms_judge_error(run_bridge(work, {bridge, "cms", "vilmak", in, ans, missing}),
                         "cannot open user_output " + missing + no_such);
  expect_cms_judge_error(run_bridge(work, {bridge, "cms", "vilmak", in, ans, work.root()}),
                         "user_output " + work.root() + " is a folder, not a file");
  // A path with a line end in it still gives a one-line reason.
  const std::string two_lines = work.root() + "/miss\ning";
  expect_kattis_judge_error(run_bridge(work, {bridge, "kattis", "vilmak", two_lines, ans, work.feedback()}),
                            "cannot open judge_input " + work.root() + "/miss?ing" + no_such);
  expect_cms_judge_error(run_bridge(work, {bridge, "cms", "vilmak", in, ans, two_lines}),
                         "cannot open user_output " + work.root() + "/miss?ing" + no_such);
  // A FIFO nobody writes would hold the open, and a device may never end.
  const std::string fifo = work.root() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  expect_kattis_judge_error(run_bridge(work, {bridge, "kattis", "vilmak", in, fifo, work.feedback()}),
                            "judge_answer " + fifo + " is not a regular file");
  const std::string reads_input = checker_reading_an_input();
  expect_kattis_judge_error(
      run_bridge(work, {bridge, "kattis", reads_input, fifo, test_answer(reads_input), work.feedback()}),
      "judge_input " + fifo + " is not a regular file");
  expect_cms_judge_error(run_bridge(work, {bridge, "cms", "vilmak", in, ans, fifo}),
                         "user_output " + fifo + " is not a regular file");
  expect_cms_judge_error(run_bridge(work, {bridge, "cms", "vilmak", in, ans, "/dev/zero"}),
                         "user_output /dev/zero is not a regular file");
}

// A call whose words are at fault is refused with exit 3, a judge error for
// CMS and the package judges and testlib's FAIL for the others: never a
// verdict, whoever reads it.
TEST(BadInput, UnknownCheckerProtocolFlagOrOption) {
  Workspace work;
  work.put_team_output("17\n");
  const std::string bridge = program_path("judge-bridge");
  const std::string in = test_input("vilmak");
  const std::string ans = test_answer("vilmak");
  // Every checker of the registry, in its order.
  std::string checkers;
  for (const std::string& name : registry_names()) checkers += (checkers.empty() ? "" : ", ") + name;
  checkers = " (known: " + checkers + ")";
  expect_kattis_refusal(run_bridge(work, {bridge, "kattis", "nope", in, ans, work.feedback()}),
                            "unknown checker nope" + checkers);
  expect_cms_refusal(run_bridge(work, {bridge, "cms", "VILMAK", in, ans, work.team_output()}),
                         "unknown checker VILMAK" + checkers);
  expect_kattis_refusal(run_bridge(work, {bridge, "icpc", "vilmak", in, ans, work.feedback()}),
                            "unknown protocol icpc (known: kattis, cms)", false);
  expect_kattis_refusal(run_bridge(work, {bridge}), "no protocol given: the first word must be kattis or cms",
                            false);
  expect_kattis_refusal(run_bridge(work, {bridge, "kattis", "vilmak", in, ans, work.feedback(), "strict"}),
                            "unknown flag strict (known: partial, raw)");
  expect_cms_refusal(run_bridge(work, {bridge, "cms", "vilmak", in, ans, work.team_output(), "partial", "Raw"}),
                         "unknown flag Raw (known: batch, outputonly, partial, raw)");
  expect_kattis_refusal(run_bridge(work, {bridge, "kattis", "vilmak", in, ans, work.feedback(), "--time-bound=5"}),
                            "option --time-bound=5 must come before the judge's words");
  expect_kattis_refusal(run_bridge(work, {bridge, "kattis", "vilmak", in, ans}),
                            "usage: judge-bridge [--time-bound=SECONDS] kattis CHECKER judge_input judge_answer "
                            "feedback_dir [partial] [raw] < team_output",
                            false);
  expect_cms_refusal(run_bridge(work, {bridge, "cms", "vilmak", in, ans}),
                         "usage: judge-bridge [--time-bound=SECONDS] cms CHECKER input correct_output user_output "
                         "[batch|outputonly] [partial] [raw]");
  // The rest of the command line still names the feedback folder.
  const std::string seconds = "option --time-bound takes a whole number of seconds from 1 to 3600, not ";
  expect_kattis_refusal(run_bridge(work, {bridge, "--time-bound=0", "kattis", "vilmak", in, ans, work.feedback()}),
                            seconds + "0");
  expect_kattis_refusal(
      run_bridge(work, {bridge, "--time-bound=1.5", "kattis", "vilmak", in, ans, work.feedback()}), seconds + "1.5");
  expect_kattis_refusal(
      run_bridge(work, {bridge, "--checker", "--time-bound=5", "kattis", "vilmak", in, ans, work.feedback(), "raw"}),
      "unknown option --checker (known: --time-bound=SECONDS, --checker-dir=DIR)");
  // The judge programs know no --checker-dir, and tell the flags of the protocol their words name.
  const std::string judge = program_path("judge-vilmak");
  expect_kattis_refusal(run_bridge(work, {judge, "--checker-dir=x", in, ans, work.feedback()}),
                            "unknown option --checker-dir=x (known: --time-bound=SECONDS)");
  expect_kattis_refusal(run_bridge(work, {judge, in, ans, work.feedback(), "batch"}),
                            "unknown flag batch (known: partial, raw)");
  std::vector<std::string> box_call = cms_box_call(work, judge, in, ans, work.team_output());
  box_call.push_back("strict");
  expect_cms_refusal(run_bridge(work, box_call),
                         "unknown flag strict (known: batch, outputonly, partial, raw)");
  expect_cms_refusal(run_bridge(work, {judge, in, ans}),
                         "usage: judge-vilmak [--time-bound=SECONDS] judge_input judge_answer feedback_dir [partial] "
                         "[raw] < team_output, or judge-vilmak [--time-bound=SECONDS] input correct_output "
                         "user_output [batch|outputonly] [partial] [raw]");
}

// An empty file word, or one that starts with '-', names no file of the
// judge's: the call is refused, and standard input (the team's right answer
// here) is never graded in a file's place. In the middle of the judge's words
// it may mean a shifted call, so no word of it is taken for the feedback folder.
TEST(BadInput, EmptyAndDashFileWords) {
  Workspace work;
  work.put_team_output("17\n");
  const std::string bridge = program_path("judge-bridge");
  const std::string judge = program_path("judge-vilmak");
  const std::string in = test_input("vilmak");
  const std::string ans = test_answer("vilmak");
  const std::string bridge_options = " (known: --time-bound=SECONDS, --checker-dir=DIR)";
  expect_cms_refusal(run_bridge(work, {bridge, "cms", "vilmak", in, ans, ""}),
                     "user_output is an empty word: it names no file");
  expect_cms_refusal(run_bridge(work, {bridge, "cms", "vilmak", "", ans, work.team_output()}),
                     "input is an empty word: it names no file");
  expect_kattis_refusal(run_bridge(work, {bridge, "kattis", "vilmak", in, "", work.feedback()}),
                        "judge_answer is an empty word: it names no file", false);
  expect_kattis_refusal(run_bridge(work, {bridge, "kattis", "vilmak", in, "-", work.feedback()}),
                        "unknown option -" + bridge_options, false);
  expect_kattis_refusal(run_bridge(work, {bridge, "kattis", "vilmak", "--time-bound=2", ans, work.feedback()}),
                        "option --time-bound=2 must come before the judge's words", false);
  expect_cms_refusal(run_bridge(work, {bridge, "cms", "vilmak", in, ans, work.team_output(), "-x"}),
                     "unknown option -x" + bridge_options);
  // judge-<name> looks at its words before its third word tells the protocol.
  expect_cms_refusal(run_bridge(work, {judge, in, "", work.feedback()}),
                     "the judge's second word is an empty word: it names no file");
  expect_cms_refusal(run_bridge(work, {judge, in, ans, "-x"}),
                     "unknown option -x (known: --time-bound=SECONDS)");
  expect_cms_refusal(run_bridge(work, {judge, in, "--", work.feedback(), "partial"}),
                     "unknown option -- (known: --time-bound=SECONDS)");
  // In front of the words a dash word is an option, and the folder is still named.
  expect_kattis_refusal(run_bridge(work, {judge, "-x", in, ans, work.feedback()}),
                        "unknown option -x (known: --time-bound=SECONDS)");
}

// The checks are built in: --checker-dir, which once named where the checker
// programs were, is still taken, and changes nothing.
TEST(CheckerLocation, CheckerDirIsTakenAndHasNoEffect) {
  Workspace work;
  work.put_team_output("17\n");
  const BridgeOutcome outcome =
      run_bridge(work, {program_path("judge-bridge"), "--checker-dir=" + work.root() + "/nowhere", "cms", "vilmak",
                        test_input("vilmak"), test_answer("vilmak"), work.team_output()});
  expect_cms_accepted(outcome);
}

TEST(BadInput, FeedbackFolderThatCannotBeWritten) {
  Workspace work;
  work.put_team_output("17\n");
  const std::string bridge = program_path("judge-bridge");
  const std::string in = test_input("vilmak");
  const std::string ans = test_answer("vilmak");
  const std::string missing = work.root() + "/missing";
  expect_kattis_judge_error(run_bridge(work, {bridge, "kattis", "vilmak", in, ans, missing}),
                            "the feedback folder " + missing + " does not exist", false);
  const std::string file = work.file("plain", "");
  expect_kattis_judge_error(run_bridge(work, {bridge, "kattis", "vilmak", in, ans, file}),
                            "the feedback folder " + file + " is not a folder", false);
  // A FIFO where a feedback file goes would hold the open without a reader.
  const std::string fifo = work.feedback() + "/judgemessage.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // It is replaced, not opened: the judge reads the verdict line there.
  const BridgeOutcome replaced = run_bridge(work, {bridge, "kattis", "vilmak", in, ans, work.feedback()});
  EXPECT_EQ(replaced.status, 42);
  EXPECT_EQ(replaced.feedback, (Files{{"judgemessage.txt", "OK! 10 puncte\n"}}));
  // Emptied now: once the folder is read-only, only root could empty it.
  unlink((work.feedback() + "/judgemessage.txt").c_str());

  // Root writes in a folder whatever its mode, but not in an immutable one.
  chmod(work.feedback().c_str(), 0500);
  std::string why_not;
  const bool flagged = access(work.feedback().c_str(), W_OK) == 0 && set_immutable(work.feedback(), true, why_not);
  const bool writable = access(work.feedback().c_str(), W_OK) == 0;
  BridgeOutcome outcome;
  if (!writable) outcome = run_bridge(work, {bridge, "kattis", "vilmak", in, ans, work.feedback()});
  if (flagged) set_immutable(work.feedback(), false, why_not);
  chmod(work.feedback().c_str(), 0755);
  if (writable) {
    GTEST_SKIP() << "a folder of mode 0500 stays writable for this user (root), and it cannot be made immutable "
                    "here (root on a file system with the flag): "
                 << why_not;
  }
  expect_kattis_judge_error(outcome, "the feedback folder " + work.feedback() + " cannot be written", false);
}

// The bridge is called directly: a shell between would use descriptor 0 for itself.
TEST(BadInput, StandardInputThatIsNotReadable) {
  Workspace work;
  work.put_team_output("17\n");
  const std::vector<std::string> call = {program_path("judge-bridge"), "kattis",       "vilmak", test_input("vilmak"),
                                         test_answer("vilmak"),        work.feedback()};
  expect_kattis_judge_error(run_bridge(work, call, Input::closed), "standard input, the team output, is not open");
  expect_kattis_judge_error(run_bridge(work, call, Input::folder), "standard input, the team output, is a folder");
  expect_kattis_judge_error(run_bridge(work, call, Input::write_only),
                            "standard input, the team output, is not open for reading");
  for (const std::string flag : {"raw", "partial"}) {
    std::vector<std::string> flagged = call;
    flagged.push_back(flag);
    expect_kattis_judge_error(run_bridge(work, flagged, Input::write_only),
                              "standard input, the team output, is not open for reading");
  }
}

// A long output read in place, across many refills of the read buffer.
TEST(TeamOutput, LongCrLfOutputIsAccepted) {
  Workspace work;
  std::string output;
  for (int line = 0; line < 200000; ++line) output += "                              \r\n";
  output += "17\r\n";
  work.put_team_output(output);
  expect_kattis_accepted(run_bridge(work, kattis_call(work, "vilmak")));
}

// A team output that is the judge's answer file itself (standard input
// redirected from the .ans, or one path given twice) is the answer, not the
// reference standing in for an absent output.
TEST(TeamOutput, TheJudgesAnswerFileItselfIsAccepted) {
  Workspace work;
  const std::string answer = work.file("judge.ans", "17\r\n");
  ASSERT_EQ(link(answer.c_str(), work.team_output().c_str()), 0);
  const std::string bridge = program_path("judge-bridge");
  const std::string in = test_input("vilmak");
  for (const std::vector<std::string>& flags : {std::vector<std::string>{}, std::vector<std::string>{"raw"}}) {
    SCOPED_TRACE(flags.empty() ? "converted" : "raw");
    std::vector<std::string> kattis_words = {bridge, "kattis", "vilmak", in, answer, work.feedback()};
    std::vector<std::string> cms_words = {bridge, "cms", "vilmak", in, answer, answer};
    kattis_words.insert(kattis_words.end(), flags.begin(), flags.end());
    cms_words.insert(cms_words.end(), flags.begin(), flags.end());
    expect_kattis_accepted(run_bridge(work, kattis_words));
    expect_cms_accepted(run_bridge(work, cms_words));
  }
}

// A team output that never ends, or a pipe whose writer neither writes nor
// closes it: the run ends at the time bound, a judge error.
TEST(TeamOutput, OneThatNeverEndsStopsAtTheTimeBound) {
  Workspace work;
  work.put_team_output("");
  const std::vector<std::string> call = {program_path("judge-bridge"), "--time-bound=1", "kattis", "vilmak",
                                         test_input("vilmak"), test_answer("vilmak"), work.feedback()};
  for (const Input input : {Input::held_pipe, Input::endless_pipe}) {
    SCOPED_TRACE(input == Input::held_pipe ? "held pipe" : "endless pipe");
    const auto started = std::chrono::steady_clock::now();
    expect_kattis_judge_error(run_bridge(work, call, input),
                              "the check of vilmak did not end within the time bound of 1 s: the team output was "
                              "still being read");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  }
}

// A lone LF far into a long output ends its line as CR LF does, without
// any copy; `raw` keeps LF a blank byte.
TEST(TeamOutput, LoneLineFeedFarIntoALongOutputEndsALine) {
  Workspace work;
  // The checker sees the first line's value beyond the last column only when the
  // LF deep in the file stays unconverted.
  std::string output = "1 2 3";
  output += std::string(3000000, ' ');
  output += "\n4 5 6\r\n";
  work.put_team_output(output);
  EXPECT_EQ(run_bridge(work, kattis_call(work, "zarpa")).status, 42);
  EXPECT_EQ(run_bridge(work, kattis_call(work, "zarpa", {"raw"})).status, 43);
  EXPECT_EQ(run_bridge(work, kattis_call(work, "zarpa"), Input::pipe).status, 42);
}

// A judge reading the bridge's standard output through a non-blocking pipe
// that is full for a moment: the score waits for room instead of being lost.
TEST(StandardOutput, FullNonBlockingPipeIsWaitedFor) {
  Workspace work;
  work.put_team_output("17\r\n");
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
  const std::string filler(4096, 'f');
  std::size_t filled = 0;
  for (ssize_t put = 0; (put = write(ends[1], filler.data(), filler.size())) > 0;) filled += static_cast<std::size_t>(put);
  const std::vector<std::string> words = cms_call(work, "vilmak");
  const int team = open(work.team_output().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(team, 0);
  const pid_t child = spawn({.path = words.front(),
                             .arguments = {words.begin() + 1, words.end()},
                             .input = team,
                             .output = ends[1],
                             // the test's bound: a bridge that hangs is killed, and the pipe ends
                             .before_exec = [] { alarm(60); }});
  close(team);
  close(ends[1]);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string drained;
  char block[65536];
  for (ssize_t got = 0; (got = read(ends[0], block, sizeof block)) > 0;) drained.append(block, static_cast<std::size_t>(got));
  close(ends[0]);
  EXPECT_EQ(wait_for(child), 0);
  ASSERT_EQ(drained.size(), filled + 4);
  EXPECT_EQ(drained.substr(filled), "1.0\n");
}

}  // namespace
