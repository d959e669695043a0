#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "end_to_end.h"

// A harness grades tests 0 to 9 of one problem one after another in one
// directory, copying each test's files in over the last test's and keeping
// the result files. After every run the result files must hold every earlier
// line unchanged and exactly one line more.

namespace {

enum class Answer { correct, wrong, missing };

Answer answer_of(int test) {
  if (test == 5) return Answer::missing;
  return test % 3 == 1 ? Answer::wrong : Answer::correct;
}

// Removes every file of the directory but the result files, as the harness
// does between tests.
void clear_test_files(const std::string& directory, const std::string& sheet, const std::string& tally) {
  for (const auto& [name, bytes] : read_files(directory)) {
    (void)bytes;
    if (name != sheet && name != tally) unlink((directory + "/" + name).c_str());
  }
}

struct Sequence {
  std::string name;
  std::string program;
  Files before;            // result files already in the directory
  std::string sheet_name;  // the names the runs must append to
  std::string tally_name;
  std::string sheet;  // what they must hold before the first run, once cut
  std::string tally;
};

void PrintTo(const Sequence& s, std::ostream* out) { *out << s.name; }

class HarnessSequenceTest : public testing::TestWithParam<Sequence> {};

TEST_P(HarnessSequenceTest, EveryTestAddsOneLineToEachResultFile) {
  const Sequence& s = GetParam();
  const CheckerProgram& p = checker_program(s.program);
  const std::string directory = make_temporary_directory();
  write_files(directory, s.before);
  std::string sheet = s.sheet;
  std::string tally = s.tally;
  for (int test = 0; test <= 9; ++test) {
    SCOPED_TRACE("test " + std::to_string(test));
    clear_test_files(directory, s.sheet_name, s.tally_name);
    Files files = p.correct;
    std::string screen;
    switch (answer_of(test)) {
      case Answer::correct:
        screen = p.diagnostics + verdict_line(test, "OK!", 10);
        tally += tally_line(test, 10);
        break;
      case Answer::wrong:
        files[p.output] = p.wrong_output;
        screen = p.wrong_diagnostics + verdict_line(test, p.wrong_message, 0);
        tally += tally_line(test, 0);
        break;
      case Answer::missing:
        files.erase(p.output);
        screen = verdict_line(test, p.absence, 0);
        tally += tally_line(test, 0);
        break;
    }
    sheet += screen.substr(screen.rfind("Test "));
    write_files(directory, files);

    const RunOutcome outcome = run_program_in(directory, p.name, {p.output, std::to_string(test)});
    expect_outcome(outcome, screen, 0, with(files, {{s.sheet_name, sheet}, {s.tally_name, tally}}));
  }
  remove_directory(directory);
}

std::vector<Sequence> sequences() {
  std::vector<Sequence> all;
  const std::vector<CheckerProgram>& programs = checker_programs();
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const CheckerProgram& p = programs[i];
    all.push_back({p.name + "_from_an_empty_directory", p.name, {}, "borderou.rez", "PUNCTAJ.TXT", p.header, ""});

    // Written by another program, under other capitals, closed with an end mark.
    const CheckerProgram& other = programs[(i + 1) % programs.size()];
    const std::string other_sheet = other.header + verdict_line(8, "OK!", 10) + verdict_line(9, other.absence, 0);
    const std::string other_tally = tally_line(8, 10) + tally_line(9, 0);
    all.push_back({p.name + "_after_" + other.name,
                   p.name,
                   {{"Borderou.REZ", other_sheet + "\x1A"}, {"punctaj.txt", other_tally + "\x1A"}},
                   "Borderou.REZ",
                   "punctaj.txt",
                   other_sheet,
                   other_tally});
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Programs, HarnessSequenceTest, testing::ValuesIn(sequences()), CaseName());

}  // namespace
