// End to end, as a judge takes a generated problem package: its zip unpacked
// into a fresh folder that holds nothing else, its output validator built
// there by the package's own `build` with the compiler alone, its input
// validator and its C++ submissions compiled with g++, then every submission
// run on every test and graded by the validator, and the tests' scores added
// up per group as the package's testdata.yaml files say. The package's
// layout and metadata are checked as the judges read them: the keys the
// format defines, a test group for every folder of tests, the time limit and
// the statement where each judge looks.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "end_to_end.h"
#include "scratch_directory.h"

namespace {

namespace fs = std::filesystem;

const std::string packages_dir = PACKAGES_DIR;
const std::string cmake_program = CMAKE_PROGRAM;

// Runs `words` in `folder` with standard input from `in` (or /dev/null) and
// standard output to `out` (or /dev/null), with PATH and TMPDIR alone in its
// environment; returns the exit status, 128 + the signal, or -1 past the bound.
int run_command(const std::vector<std::string>& words, const std::string& folder, const std::string& in = "/dev/null",
                const std::string& out = "/dev/null") {
  const char* path = std::getenv("PATH");
  const char* tmpdir = std::getenv("TMPDIR");
  std::string path_entry = std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin");
  std::string tmpdir_entry = std::string("TMPDIR=") + (tmpdir != nullptr ? tmpdir : "/tmp");
  const int input = open(in.c_str(), O_RDONLY | O_CLOEXEC);
  const int output = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  pid_t child = -1;
  if (input >= 0 && output >= 0) {
    child = spawn({.path = words.front(),
                   .arguments = {words.begin() + 1, words.end()},
                   .directory = folder,
                   .input = input,
                   .output = output,
                   .errors = STDERR_FILENO,  // a compiler's complaints show in the test's log
                   .before_exec = [&] {
                     clearenv();
                     putenv(path_entry.data());
                     putenv(tmpdir_entry.data());
                   }});
  }
  if (input >= 0) close(input);
  if (output >= 0) close(output);
  if (child < 0) return 126;
  return wait_within(child, std::chrono::seconds(run_bound_seconds * 3));
}

bool on_path(const std::string& program) {
  return run_command({"sh", "-c", "command -v " + program}, "/") == 0;
}

// The words after `validator_flags:` in the package's problem.yaml.
std::vector<std::string> validator_flags(const fs::path& package) {
  return validator_flags_in(package / "problem.yaml");
}

// Every file of `folder` with the extension `extension`, in name order.
std::vector<fs::path> files_in(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> found;
  if (!fs::is_directory(folder)) return found;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == extension) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<fs::path> test_inputs(const fs::path& package) {
  std::vector<fs::path> inputs = files_in(package / "data" / "sample", ".in");
  for (const fs::path& input : files_in(package / "data" / "secret", ".in")) inputs.push_back(input);
  return inputs;
}

fs::path answer_of(fs::path input) { return input.replace_extension(".ans"); }

// The only folder in `folder`, as a package holds one validator of each kind.
fs::path only_folder(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.is_directory()) found.push_back(entry.path());
  }
  EXPECT_EQ(found.size(), 1u) << folder;
  return found.empty() ? folder : found.front();
}

struct Grade {
  int status = -1;
  bool has_score = false;
  double score = 0;
  std::string message;
};

// One package unpacked, its validators built: grades team outputs as the judge does.
class Judge {
 public:
  Judge(const std::string& name, const std::string& root) : package_(fs::path(root) / name), scratch_(root) {
    fs::create_directories(package_);
    EXPECT_EQ(run_command({cmake_program, "-E", "tar", "xf", packages_dir + "/" + name + ".zip"}, package_), 0);
    flags_ = validator_flags(package_);
    validator_ = only_folder(package_ / "output_validators");
  }

  const fs::path& package() const { return package_; }
  fs::path validator_source() const { return validator_ / "validator.cpp"; }
  fs::path validator_program() const { return validator_ / "run"; }

  // `build` as the package's README runs it: from the package's folder, by a
  // relative path. It must then leave an executable `run` beside itself.
  bool build_validator() const {
    const fs::path relative = fs::relative(validator_, package_) / "build";
    if (run_command({relative.string()}, package_) != 0) return false;
    return access((validator_ / "run").c_str(), X_OK) == 0;
  }

  // `build` as DOMjudge runs it: the folder's files copied, by their base
  // names, into a folder elsewhere, and `./build` run there; `run` is then
  // graded from that copy.
  bool build_validator_copied() {
    const fs::path copy = fs::path(scratch_) / "validator-copy";
    fs::create_directory(copy);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(validator_)) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), copy / entry.path().filename());
    }
    validator_ = copy;
    if (run_command({"./build"}, copy) != 0) return false;
    return access((copy / "run").c_str(), X_OK) == 0;
  }

  // Compiles `sources` (all of one program) into `program` in the scratch folder.
  bool compile(const std::vector<fs::path>& sources, const std::string& program) const {
    std::vector<std::string> words = {"g++", "-std=gnu++17", "-O2", "-o", scratch_ + "/" + program};
    for (const fs::path& source : sources) words.push_back(source.string());
    return run_command(words, scratch_) == 0;
  }

  std::string program(const std::string& name) const { return scratch_ + "/" + name; }

  // Runs the validator on `team_output` for the test `input`, in a fresh feedback folder.
  Grade grade(const fs::path& input, const std::string& team_output) const {
    const fs::path feedback = fs::path(scratch_) / ("feedback" + std::to_string(++runs_));
    fs::create_directory(feedback);
    std::vector<std::string> words = {(validator_ / "run").string(), input.string(), answer_of(input).string(),
                                      feedback.string()};
    words.insert(words.end(), flags_.begin(), flags_.end());
    Grade grade;
    grade.status = run_command(words, scratch_, team_output);
    grade.message = read_file(feedback / "judgemessage.txt") + read_file(feedback / "judgeerror.txt");
    grade.has_score = fs::exists(feedback / "score.txt");
    if (grade.has_score) grade.score = std::atof(read_file(feedback / "score.txt").c_str());
    return grade;
  }

 private:
  fs::path package_;
  std::string scratch_;
  fs::path validator_;
  std::vector<std::string> flags_;
  mutable int runs_ = 0;
};

// --- the package's metadata, read as a judge reads it ---------------------------

// The "key: value" lines of a YAML file of the package, in order; an indented
// line is a key of the last unindented one ("limits.memory"). The packages'
// files use no other YAML.
using Yaml = std::vector<std::pair<std::string, std::string>>;

Yaml read_yaml(const fs::path& file) {
  Yaml entries;
  std::istringstream text(read_file(file));
  std::string parent;
  for (std::string line; std::getline(text, line);) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line[start] == '#') continue;
    const std::size_t colon = line.find(':');
    std::string key = colon == std::string::npos ? line.substr(start) : line.substr(start, colon - start);
    std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    if (start == 0) {
      parent = key;
    } else {
      key = parent + "." + key;
    }
    entries.emplace_back(key, value);
  }
  return entries;
}

std::string value_of(const Yaml& yaml, const std::string& key, const std::string& otherwise = "") {
  for (const auto& [name, value] : yaml) {
    if (name == key) return value;
  }
  return otherwise;
}

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream stream(text);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

bool is_number(const std::string& text) {
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return !text.empty() && end != nullptr && *end == '\0';
}

// The keys of the format's problem.yaml (the legacy version, which both
// judges read) and of its testdata.yaml: a key outside these is ignored, or
// read otherwise, by some judge.
const std::set<std::string> problem_yaml_keys = {
    "name", "uuid", "type", "author", "source", "source_url", "license", "rights_owner", "limits",
    "limits.time_multiplier", "limits.time_safety_margin", "limits.memory", "limits.output", "limits.code",
    "limits.compilation_time", "limits.compilation_memory", "limits.validation_time", "limits.validation_memory",
    "limits.validation_output", "validation", "validator_flags", "keywords", "grading", "grading.objective",
    "grading.show_test_data_groups", "languages"};
const std::set<std::string> testdata_yaml_keys = {"on_reject",          "grading",
                                                  "grader_flags",       "input_validator_flags",
                                                  "output_validator_flags", "accept_score",
                                                  "reject_score",       "range"};
const std::set<std::string> grader_flag_words = {"first_error", "worst_error", "always_accept", "accept_if_any_accepted",
                                                 "min",         "max",         "sum",           "avg",
                                                 "ignore_sample"};

// Every problem found in one testdata.yaml, each a line of the failure.
std::vector<std::string> testdata_faults(const fs::path& file) {
  std::vector<std::string> faults;
  const Yaml yaml = read_yaml(file);
  if (yaml.empty()) faults.push_back("empty: the import refuses it");
  for (const auto& [key, value] : yaml) {
    if (testdata_yaml_keys.count(key) == 0) faults.push_back("key " + key + " is not one of the format's");
  }
  const std::string on_reject = value_of(yaml, "on_reject", "end");
  if (on_reject != "end" && on_reject != "continue") faults.push_back("on_reject: " + on_reject);
  const std::string grading = value_of(yaml, "grading", "default");
  if (grading != "default") faults.push_back("grading: " + grading + " needs a grader the package does not have");
  for (const std::string& word : words_of(value_of(yaml, "grader_flags"))) {
    if (grader_flag_words.count(word) == 0) faults.push_back("grader flag " + word + " is not one of the format's");
  }
  const std::vector<std::string> range = words_of(value_of(yaml, "range", "-inf +inf"));
  if (range.size() != 2 || (range[0] != "-inf" && !is_number(range[0])) || (range[1] != "+inf" && !is_number(range[1])))
    faults.push_back("range: " + value_of(yaml, "range"));
  for (const char* score : {"accept_score", "reject_score"}) {
    const std::string value = value_of(yaml, score);
    if (!value.empty() && !is_number(value)) faults.push_back(std::string(score) + ": " + value);
  }
  return faults;
}

// One test's or one group's result.
struct Result {
  bool accepted = true;
  double score = 0;
};

// The score and verdict of the test group `folder`, as the format's default
// grader adds them up and as DOMjudge forms its groups: a group is a folder
// that holds a testdata.yaml, its parts are its tests and its groups in name
// order, and a test in a folder that is no group belongs to none, so it is
// lost. A group with no part is accepted with 0, as DOMjudge takes it.
Result group_result(const fs::path& folder, const std::map<fs::path, Grade>& grades) {
  const Yaml rules = read_yaml(folder / "testdata.yaml");
  const bool stop_at_reject = value_of(rules, "on_reject", "end") == "end";
  const std::vector<std::string> flags = words_of(value_of(rules, "grader_flags"));
  const auto flagged = [&](const char* word) { return std::find(flags.begin(), flags.end(), word) != flags.end(); };
  const double accept_score = std::atof(value_of(rules, "accept_score", "1").c_str());
  const double reject_score = std::atof(value_of(rules, "reject_score", "0").c_str());

  std::vector<fs::path> parts;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) parts.push_back(entry.path());
  std::sort(parts.begin(), parts.end());
  std::vector<Result> results;
  for (const fs::path& part : parts) {
    if (fs::is_directory(part)) {
      if (!fs::exists(part / "testdata.yaml")) continue;
      if (flagged("ignore_sample") && part.filename() == "sample") continue;
      results.push_back(group_result(part, grades));
    } else if (part.extension() == ".in" && grades.count(part) != 0) {
      const Grade& grade = grades.at(part);
      const bool accepted = grade.status == 42;
      results.push_back({accepted, accepted ? (grade.has_score ? grade.score : accept_score) : reject_score});
    } else {
      continue;
    }
    if (!results.back().accepted && stop_at_reject) break;
  }
  Result group;
  if (results.empty()) return group;
  group.accepted = std::all_of(results.begin(), results.end(), [](const Result& r) { return r.accepted; });
  if (flagged("always_accept")) group.accepted = true;
  if (flagged("accept_if_any_accepted"))
    group.accepted = std::any_of(results.begin(), results.end(), [](const Result& r) { return r.accepted; });
  double total = 0;
  double least = results.front().score;
  double most = results.front().score;
  for (const Result& result : results) {
    total += result.score;
    least = std::min(least, result.score);
    most = std::max(most, result.score);
  }
  group.score = flagged("avg") ? total / static_cast<double>(results.size()) : flagged("min") ? least
                : flagged("max")                                                       ? most
                                                                                       : total;
  return group;
}

// The score a jury submission claims, as DOMjudge reads it from its source
// ("@EXPECTED_SCORE@: 6.5"), or -1 when it claims none.
double expected_score(const fs::path& source) {
  const std::string text = read_file(source);
  const std::string tag = "@EXPECTED_SCORE@:";
  const std::size_t at = text.find(tag);
  if (at == std::string::npos) return -1;
  return std::atof(text.c_str() + at + tag.size());
}

struct PackageCase {
  std::string name;
  bool scoring;  // validation: custom score, one score.txt on every accepted run
};

// Every checker of the registry, scored when its problem.yaml says so: the
// tables below hold everything else of the package to that.
std::vector<PackageCase> package_cases() {
  std::vector<PackageCase> cases;
  for (const std::string& name : registry_names()) {
    // A line of its own: the first line counts too. Built by insert, as GCC 12
    // warns falsely (-Wrestrict) on a literal added before a returned string.
    std::string yaml = read_file(packages_dir + "/" + name + "/problem.yaml");
    yaml.insert(yaml.begin(), '\n');
    cases.push_back({name, yaml.find("\ntype: scoring") != std::string::npos});
  }
  return cases;
}

void PrintTo(const PackageCase& c, std::ostream* out) { *out << c.name; }

class PackageTest : public ::testing::TestWithParam<PackageCase> {};

// What every submission of one kind got on the package's tests.
struct SubmissionRun {
  std::string name;
  fs::path source;
  std::vector<Grade> grades;
  std::map<fs::path, Grade> by_test;  // by the test's .in
};

std::string describe(const SubmissionRun& run) {
  std::string text = run.name + ":";
  for (const Grade& grade : run.grades) {
    text.append(" ").append(std::to_string(grade.status)).append(" (").append(grade.message).append(")");
  }
  return text;
}

std::vector<SubmissionRun> run_submissions(const Judge& judge, const std::string& kind) {
  std::vector<SubmissionRun> runs;
  for (const fs::path& source : files_in(judge.package() / "submissions" / kind, ".cpp")) {
    SubmissionRun run{kind + "/" + source.filename().string(), source, {}, {}};
    const std::string program = kind + "_" + source.stem().string();
    if (!judge.compile({source}, program)) {
      ADD_FAILURE() << run.name << " does not compile";
      continue;
    }
    for (const fs::path& input : test_inputs(judge.package())) {
      const std::string output = judge.program(program + "_" + input.parent_path().filename().string() + "_" +
                                               input.stem().string() + ".out");
      EXPECT_EQ(run_command({judge.program(program)}, judge.package(), input.string(), output), 0)
          << run.name << " on " << input;
      run.grades.push_back(judge.grade(input, output));
      run.by_test[input] = run.grades.back();
    }
    runs.push_back(run);
  }
  return runs;
}

TEST_P(PackageTest, BuildsAloneAndGradesItsSubmissions) {
  const PackageCase& c = GetParam();
  if (!on_path("g++")) GTEST_SKIP() << "g++ is not on the PATH: a judge's compiler is needed to build the package";
  ScratchDirectory scratch;
  const Judge judge(c.name, scratch.path());
  ASSERT_TRUE(judge.build_validator()) << "output_validators/*/build failed or wrote no executable run";
  ASSERT_FALSE(test_inputs(judge.package()).empty());
  ASSERT_FALSE(files_in(judge.package() / "data" / "sample", ".in").empty()) << "no sample";

  // The judge's own checks: every answer file is accepted as team output.
  for (const fs::path& input : test_inputs(judge.package())) {
    const Grade grade = judge.grade(input, answer_of(input).string());
    EXPECT_EQ(grade.status, 42) << input << ": " << grade.message;
    EXPECT_EQ(grade.has_score, c.scoring) << input;
    if (c.scoring) {
      EXPECT_EQ(grade.score, 10) << input;
    }
  }

  const std::vector<SubmissionRun> accepted = run_submissions(judge, "accepted");
  EXPECT_FALSE(accepted.empty()) << "no accepted submission";
  for (const SubmissionRun& run : accepted) {
    for (const Grade& grade : run.grades) {
      EXPECT_EQ(grade.status, 42) << describe(run);
      EXPECT_EQ(grade.has_score, c.scoring) << describe(run);
      if (c.scoring) {
        EXPECT_EQ(grade.score, 10) << describe(run);
      }
    }
  }

  const std::vector<SubmissionRun> wrong = run_submissions(judge, "wrong_answer");
  EXPECT_FALSE(wrong.empty()) << "no wrong-answer submission";
  for (const SubmissionRun& run : wrong) {
    int rejected = 0;
    for (const Grade& grade : run.grades) {
      EXPECT_TRUE(grade.status == 42 || grade.status == 43) << describe(run);
      if (grade.status == 43) ++rejected;
    }
    EXPECT_GT(rejected, 0) << describe(run);
  }

  const std::vector<SubmissionRun> partial = run_submissions(judge, "partially_accepted");
  EXPECT_EQ(partial.empty(), !c.scoring) << "a scoring package has partially accepted submissions, no other has";
  for (const SubmissionRun& run : partial) {
    double total = 0;
    for (const Grade& grade : run.grades) {
      EXPECT_EQ(grade.status, 42) << describe(run);
      EXPECT_TRUE(grade.has_score) << describe(run);
      total += grade.score;
    }
    const double average = total / static_cast<double>(run.grades.size());
    EXPECT_GT(average, 0) << describe(run);
    EXPECT_LT(average, 10) << describe(run);
  }

  // The problem's result, the tests' scores added up per group as the
  // package's testdata.yaml files say, is what each submission's folder and
  // source claim: the full mark when accepted, the score it states when
  // partially accepted.
  if (!c.scoring) return;
  const fs::path data = judge.package() / "data";
  for (const SubmissionRun& run : accepted) {
    const Result problem = group_result(data, run.by_test);
    EXPECT_TRUE(problem.accepted) << describe(run);
    EXPECT_EQ(problem.score, 10) << describe(run);
  }
  for (const SubmissionRun& run : wrong) EXPECT_FALSE(group_result(data, run.by_test).accepted) << describe(run);
  for (const SubmissionRun& run : partial) {
    const Result problem = group_result(data, run.by_test);
    const double claimed = expected_score(run.source);
    EXPECT_TRUE(problem.accepted) << describe(run);
    EXPECT_GT(claimed, 0) << run.name << " states no @EXPECTED_SCORE@ between 0 and 10";
    EXPECT_LT(claimed, 10) << run.name;
    EXPECT_DOUBLE_EQ(problem.score, claimed) << describe(run);
  }
}

// The package as the judges read it, before anything is built: the zip's
// top, problem.yaml and testdata.yaml with the format's keys only, a test
// group for each folder of tests of a scoring problem, the time limit, the
// statement, one validator of each kind.
TEST_P(PackageTest, LaidOutAsTheJudgesReadIt) {
  const PackageCase& c = GetParam();
  ScratchDirectory scratch;
  const Judge judge(c.name, scratch.path());
  const fs::path& package = judge.package();

  // DOMjudge takes problem.yaml at the zip's top, with no folder above it.
  ASSERT_TRUE(fs::exists(package / "problem.yaml"));
  const Yaml problem = read_yaml(package / "problem.yaml");
  for (const auto& [key, value] : problem) {
    EXPECT_EQ(problem_yaml_keys.count(key), 1u) << "problem.yaml: " << key << " is not a key of the format";
  }
  const std::vector<std::string> flags = validator_flags(package);
  const bool partial = std::find(flags.begin(), flags.end(), "partial") != flags.end();
  EXPECT_EQ(value_of(problem, "type", "pass-fail"), c.scoring ? "scoring" : "pass-fail");
  EXPECT_EQ(value_of(problem, "validation"), c.scoring ? "custom score" : "custom");
  EXPECT_EQ(partial, c.scoring) << "score.txt is written with `partial` alone, and a scoring problem needs it";

  // The time limit, in seconds, in the file both judges read: a whole number,
  // as the stricter of them parses it.
  const std::vector<std::string> limit = words_of(read_file(package / ".timelimit"));
  ASSERT_EQ(limit.size(), 1u) << ".timelimit";
  EXPECT_EQ(limit[0].find_first_not_of("0123456789"), std::string::npos) << ".timelimit: " << limit[0];
  EXPECT_GE(std::atoi(limit[0].c_str()), 1) << ".timelimit";

  // The statement: the .tex that the package checker builds, and beside it
  // the HTML that DOMjudge shows (it shows no .tex), of the same problem.
  const std::string tex = read_file(package / "problem_statement" / "problem.en.tex");
  const std::size_t name_at = tex.find("\\problemname{");
  ASSERT_NE(name_at, std::string::npos) << "problem.en.tex names no problem";
  const std::string name = tex.substr(name_at + 13, tex.find('}', name_at) - name_at - 13);
  EXPECT_NE(read_file(package / "problem_statement" / "problem.html").find("<h1>" + name + "</h1>"), std::string::npos)
      << "problem_statement/problem.html shows no statement of " << name;
  EXPECT_FALSE(fs::exists(package / "problem_statement" / "problem.pdf")) << "DOMjudge would show the PDF instead";

  // One validator of each kind, where the package checker and DOMjudge look.
  EXPECT_FALSE(files_in(only_folder(package / "input_validators"), ".cpp").empty());
  EXPECT_EQ(access((only_folder(package / "output_validators") / "build").c_str(), X_OK), 0);

  // Tests in pairs; in a scoring problem every folder of tests is a test
  // group (a testdata.yaml of its own), and so is data/.
  EXPECT_TRUE(fs::exists(package / "data" / "testdata.yaml") || !c.scoring) << "data/ is no test group";
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(package / "data")) {
    const fs::path& path = entry.path();
    if (path.extension() == ".in") {
      EXPECT_TRUE(fs::exists(answer_of(path))) << path << " has no .ans";
      if (c.scoring) {
        EXPECT_TRUE(fs::exists(path.parent_path() / "testdata.yaml"))
            << path << " is in no test group: DOMjudge leaves it out of the score";
      }
    }
    if (path.filename() == "testdata.yaml") {
      for (const std::string& fault : testdata_faults(path)) ADD_FAILURE() << path << ": " << fault;
    }
  }
}

// The input validator accepts every test of its package and refuses inputs
// of another format.
TEST_P(PackageTest, InputValidatorAcceptsItsTestsAlone) {
  const PackageCase& c = GetParam();
  if (!on_path("g++")) GTEST_SKIP() << "g++ is not on the PATH: a judge's compiler is needed to build the package";
  ScratchDirectory scratch;
  const Judge judge(c.name, scratch.path());
  const fs::path folder = only_folder(judge.package() / "input_validators");
  ASSERT_TRUE(judge.compile(files_in(folder, ".cpp"), "input_validator"));
  for (const fs::path& input : test_inputs(judge.package())) {
    EXPECT_EQ(run_command({judge.program("input_validator")}, scratch.path(), input.string()), 42) << input;
  }
  const std::string malformed[] = {"", "\n", "x\n", "1 2 3 4 5\n", "01\n", "-0\n", "99999999999\n", "1"};
  for (const std::string& bytes : malformed) {
    const std::string path = scratch.path() + "/malformed.in";
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_EQ(run_command({judge.program("input_validator")}, scratch.path(), path), 43) << visible(bytes);
  }
}

// A judge also feeds junk as team output: it must get 42 or 43, never a judge error.
TEST_P(PackageTest, JunkOutputIsNeverAJudgeError) {
  const PackageCase& c = GetParam();
  if (!on_path("g++")) GTEST_SKIP() << "g++ is not on the PATH: a judge's compiler is needed to build the package";
  ScratchDirectory scratch;
  Judge judge(c.name, scratch.path());
  ASSERT_TRUE(judge.build_validator_copied()) << "./build failed in a copy of the validator's folder";
  std::string every_byte;
  for (int value = 0; value < 256; ++value) every_byte += static_cast<char>(value);
  const std::string junk[] = {"", every_byte, std::string(3000, '\xFF'), "\x1A", "17x\n", "-\n"};
  const fs::path input = test_inputs(judge.package()).front();
  for (const std::string& bytes : junk) {
    const std::string path = scratch.path() + "/junk.out";
    std::ofstream(path, std::ios::binary) << bytes;
    const Grade grade = judge.grade(input, path);
    EXPECT_TRUE(grade.status == 42 || grade.status == 43) << visible(bytes.substr(0, 40)) << ": " << grade.message;
  }
}

// validator.cpp holds the package form and nothing else: none of the other
// protocols of judge-<name> (CMS's, testlib's), their table or its command
// line, none of the harness's files, no Windows host file. Each file starts
// with its #line.
TEST_P(PackageTest, ValidatorHoldsThePackageFormAlone) {
  const PackageCase& c = GetParam();
  ScratchDirectory scratch;
  const Judge judge(c.name, scratch.path());
  const std::string source = read_file(judge.validator_source().string());
  const std::vector<std::string> files = joined_files(source);
  ASSERT_FALSE(files.empty()) << judge.validator_source() << " holds no joined file";
  const std::vector<std::string> other_forms = {
      "cms_protocol.cpp",   "testlib_protocol.cpp", "testlib_program.cpp",     "judge_protocols.cpp",
      "judge_name_command_line.cpp", "bridge_command_line.cpp", "host_windows.cpp", "harness_run.cpp",
      "result_file.cpp",    "name_match.cpp",       "file_lock.cpp",           "usage.cpp",
      "standard_descriptors.cpp"};
  for (const std::string& file : other_forms) {
    EXPECT_EQ(std::count(files.begin(), files.end(), file), 0) << file << " is another form's";
  }
  for (const std::string& file : {std::string("host_posix.cpp"), std::string("package_protocol.cpp"),
                                  std::string("package_form_protocols.cpp"), std::string("package_command_line.cpp"),
                                  std::string("feedback_files.cpp"), std::string("time_bound.cpp"), c.name + ".cpp"}) {
    EXPECT_EQ(std::count(files.begin(), files.end(), file), 1) << file;
  }
  expect_each_file_marked(source, files);
}

// One call of a judge program in a fresh folder holding the test's input as
// `in`, its answer as `ans`, the team output as `team` (also on standard
// input), an empty feedback folder `fb` and CMS's two names for the answer
// and the team output: everything it gives back.
struct CallOutcome {
  RunOutcome run;
  Files feedback;
};

CallOutcome call_judge(const std::string& program, const std::vector<std::string>& words, const fs::path& input,
                       const std::string& team) {
  ScratchDirectory folder;
  const std::string answer = read_file(answer_of(input).string());
  folder.put({{"in", read_file(input.string())}, {"ans", answer}, {"team", team}, {"correct_output.txt", answer},
              {"user_output.txt", team}});
  EXPECT_TRUE(make_folder(folder.path() + "/fb", 0700));
  const int team_input = open((folder.path() + "/team").c_str(), O_RDONLY | O_CLOEXEC);
  CallOutcome outcome;
  outcome.run = run_program_prepared(folder.path(), program, words, {}, team_input);
  if (team_input >= 0) close(team_input);
  outcome.feedback = read_files(folder.path() + "/fb");
  return outcome;
}

void expect_same(const CallOutcome& validator, const CallOutcome& judge_program) {
  EXPECT_EQ(validator.run.status, judge_program.run.status);
  EXPECT_EQ(validator.run.screen, judge_program.run.screen);
  EXPECT_EQ(validator.run.errors, judge_program.run.errors);
  EXPECT_EQ(validator.run.files, judge_program.run.files);
  EXPECT_EQ(validator.feedback, judge_program.feedback);
}

// Built as the judge builds it, the validator answers every call of the
// package protocol with the bytes of judge-<name>: verdicts, refusals and
// version alike. Any other judge's call (CMS's, testlib's) is refused with a
// judge error, exit 3 and its reason, where judge-<name> would grade CMS's.
TEST_P(PackageTest, ValidatorAnswersThePackageCallsAsTheJudgeProgram) {
  const PackageCase& c = GetParam();
  if (!on_path("g++")) GTEST_SKIP() << "g++ is not on the PATH: a judge's compiler is needed to build the package";
  ScratchDirectory scratch;
  const Judge judge(c.name, scratch.path());
  ASSERT_TRUE(judge.build_validator()) << "output_validators/*/build failed or wrote no executable run";
  const std::string validator = judge.validator_program().string();
  const std::string judge_program = program_path("judge-" + c.name);
  const fs::path input = test_inputs(judge.package()).front();
  const std::string answer = read_file(answer_of(input).string());
  std::vector<std::string> package_call = {"in", "ans", "fb"};
  for (const std::string& flag : validator_flags(judge.package())) package_call.push_back(flag);
  const auto with = [](std::vector<std::string> words, const std::string& word) {
    words.push_back(word);
    return words;
  };
  const std::vector<std::vector<std::string>> calls = {
      package_call,
      with(package_call, "raw"),
      with(package_call, "bogus"),
      with(package_call, "--time-bound=5"),
      {"--time-bound=5", "in", "ans", "fb"},
      {"--time-bound=0", "in", "ans", "fb"},
      {"in", "", "fb"},
      {"in", "-x", "fb"},
      {"--version"},
  };
  const std::string team_outputs[] = {answer, "", std::string("\xFF\x00junk\n", 7), answer.substr(0, answer.size() / 2)};
  for (const std::vector<std::string>& words : calls) {
    for (const std::string& team : team_outputs) {
      SCOPED_TRACE(testing::PrintToString(words) + " on " + visible(team.substr(0, 20)));
      expect_same(call_judge(validator, words, input, team), call_judge(judge_program, words, input, team));
    }
  }

  // CMS's call, which judge-<name> grades, and testlib's, which it refuses.
  const std::string cms_words[] = {"correct_output.txt", "user_output.txt"};
  const std::vector<std::vector<std::string>> other_calls = {{"in", cms_words[0], cms_words[1]}, {"in", "team", "ans"}};
  for (const std::vector<std::string>& words : other_calls) {
    SCOPED_TRACE(testing::PrintToString(words));
    const CallOutcome outcome = call_judge(validator, words, input, answer);
    EXPECT_EQ(outcome.run.status, 3);
    EXPECT_EQ(outcome.run.screen, "");
    EXPECT_EQ(outcome.run.errors, "judge error: " + words[2] +
                                      " is not a folder: this output validator takes judge_input judge_answer "
                                      "feedback_dir alone, the third a feedback folder\n");
    EXPECT_EQ(outcome.feedback, Files{});
  }
  // A third word that names nothing is no feedback folder, and no CMS file.
  const CallOutcome missing = call_judge(validator, {"in", "ans", "nothing"}, input, answer);
  EXPECT_EQ(missing.run.status, 3);
  EXPECT_EQ(missing.run.errors, "judge error: nothing names no feedback folder: No such file or directory\n");
  // --help names the package form alone.
  const CallOutcome help = call_judge(validator, {"--help"}, input, answer);
  EXPECT_EQ(help.run.status, 0);
  EXPECT_EQ(help.run.screen.rfind("usage: judge-" + c.name + " [--time-bound=SECONDS] judge_input judge_answer feedback_dir", 0), 0u)
      << help.run.screen;
  EXPECT_EQ(help.run.screen.find("CMS"), std::string::npos) << help.run.screen;
  EXPECT_EQ(help.run.screen.find("correct_output"), std::string::npos) << help.run.screen;
}

INSTANTIATE_TEST_SUITE_P(Packages, PackageTest, ::testing::ValuesIn(package_cases()), CaseName());

}  // namespace
