// End to end, as a judge takes a generated problem package: its zip unpacked
// into a fresh folder that holds nothing else, its output validator built
// there by the package's own `build` with the compiler alone, its input
// validator and its C++ submissions compiled with g++, then every submission
// run on every test and graded by the validator.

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

  // The judge runs `build` in its folder, then needs an executable `run`.
  bool build_validator() const {
    if (run_command({(validator_ / "build").string()}, validator_) != 0) return false;
    return access((validator_ / "run").c_str(), X_OK) == 0;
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

struct PackageCase {
  const char* name;
  bool scoring;  // validation: custom score, one score.txt on every accepted run
};

const PackageCase package_cases[] = {{"tavik", false}, {"zarpa", false}, {"olmo", true}, {"vilmak", false}};

void PrintTo(const PackageCase& c, std::ostream* out) { *out << c.name; }

class PackageTest : public ::testing::TestWithParam<PackageCase> {};

// What every submission of one kind got on the package's tests.
struct SubmissionRun {
  std::string name;
  std::vector<Grade> grades;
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
    SubmissionRun run{kind + "/" + source.filename().string(), {}};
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
  const Judge judge(c.name, scratch.path());
  ASSERT_TRUE(judge.build_validator());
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

INSTANTIATE_TEST_SUITE_P(Packages, PackageTest, ::testing::ValuesIn(package_cases), CaseName());

}  // namespace
