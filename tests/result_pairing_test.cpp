// The two result files of one run, each of a hostile kind at once: a regular
// file, an append-only file (chattr +a), a character device (a link to
// /dev/null), a link to another file of the folder, or a link into a folder
// that is not there. Every pair, each with the screen, the status and the
// bytes of every file afterwards: both lines or neither, never one alone.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "end_to_end.h"

namespace {

enum class Kind { regular, append_only, character_device, link, missing_folder };

const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::regular: return "regular";
    case Kind::append_only: return "append_only";
    case Kind::character_device: return "dev_null";
    case Kind::link: return "link";
    case Kind::missing_folder: return "missing_folder";
  }
  return "?";
}

const CheckerProgram& vilmak = checker_program("vilmak");
const std::string earlier_sheet = "Problema Zarpa\r\nTest 1 OK! 10 puncte\r\n";
const std::string earlier_tally = "10 1\r\n";
const std::string ok_line = verdict_line(3, "OK!", 10);

// What the run shows and whether the two lines went in.
struct Expected {
  std::string screen;
  int status;
  bool lines_in;
};

const Expected both_lines = {ok_line, 0, true};
// Neither file could take its line back should the other's write fail.
const Expected refused = {ok_line + "Runtime error 005 at 0000:000A.\r\n", 5, false};
// The tally is opened (step 4) before the score sheet (step 5); a result file
// that would be made in a folder that is not there: path not found.
const Expected tally_path_not_found = {"Runtime error 003 at 0000:0004.\r\n", 3, false};
const Expected sheet_path_not_found = {"Runtime error 003 at 0000:0005.\r\n", 3, false};

struct Pairing {
  Kind sheet;
  Kind tally;
  Expected expected;
};

std::string case_name(const testing::TestParamInfo<Pairing>& info) {
  return std::string("sheet_") + kind_name(info.param.sheet) + "_tally_" + kind_name(info.param.tally);
}

void PrintTo(const Pairing& c, std::ostream* out) {
  *out << "sheet " << kind_name(c.sheet) << ", tally " << kind_name(c.tally);
}

// One result file of `kind` under `name`, holding `earlier` where it holds
// anything; `other` is the name of the file a link leads to. Gives the file
// that holds its bytes afterwards, or "" for none of the folder's.
std::string arrange(const std::string& directory, const std::string& name, const std::string& other, Kind kind,
                    const std::string& earlier, std::vector<std::string>& append_only) {
  const std::string path = directory + "/" + name;
  switch (kind) {
    case Kind::regular:
    case Kind::append_only:
      write_files(directory, {{name, earlier}});
      if (kind == Kind::append_only) append_only.push_back(path);
      return name;
    case Kind::character_device:
      EXPECT_EQ(symlink("/dev/null", path.c_str()), 0);
      return "";
    case Kind::link:
      write_files(directory, {{other, earlier}});
      EXPECT_EQ(symlink(other.c_str(), path.c_str()), 0);
      return other;
    case Kind::missing_folder:
      EXPECT_EQ(symlink(("nowhere/" + name).c_str(), path.c_str()), 0);
      return "";
  }
  return "";
}

class ResultPairingTest : public testing::TestWithParam<Pairing> {};

TEST_P(ResultPairingTest, BothLinesOrNeither) {
  const Pairing& c = GetParam();
  const std::string directory = make_temporary_directory();
  write_files(directory, vilmak.correct);
  std::vector<std::string> append_only;
  const std::string sheet = arrange(directory, "borderou.rez", "other.rez", c.sheet, earlier_sheet, append_only);
  const std::string tally = arrange(directory, "PUNCTAJ.TXT", "other.txt", c.tally, earlier_tally, append_only);
  std::string why_not;
  const std::size_t flagged = set_all_append_only(append_only, why_not);
  RunOutcome outcome;
  if (flagged == append_only.size()) outcome = run_program_in(directory, "vilmak", {"vilmak.out", "3"});
  clear_append_only(append_only, flagged);
  const std::vector<std::string> entries = entry_names(directory);
  const Files files = read_files(directory);
  remove_directory(directory);
  if (flagged != append_only.size()) GTEST_SKIP() << "a file cannot be made append-only here: " << why_not;

  Files expected = vilmak.correct;
  if (!sheet.empty()) expected[sheet] = earlier_sheet + (c.expected.lines_in ? ok_line : "");
  if (!tally.empty()) expected[tally] = earlier_tally + (c.expected.lines_in ? tally_line(3, 10) : "");
  EXPECT_EQ(visible(outcome.screen), visible(c.expected.screen));
  EXPECT_EQ(outcome.status, c.expected.status);
  EXPECT_EQ(outcome.errors, "");
  EXPECT_EQ(files, expected);
  // Nothing beside them: no temporary file, no folder made for a link.
  std::size_t links = 0;
  for (const Kind kind : {c.sheet, c.tally}) links += kind == Kind::regular || kind == Kind::append_only ? 0 : 1;
  EXPECT_EQ(entries.size(), expected.size() + links);
}

constexpr Kind R = Kind::regular;
constexpr Kind A = Kind::append_only;
constexpr Kind D = Kind::character_device;
constexpr Kind L = Kind::link;
constexpr Kind M = Kind::missing_folder;

INSTANTIATE_TEST_SUITE_P(
    Pairs, ResultPairingTest,
    testing::Values(Pairing{R, R, both_lines}, Pairing{R, A, both_lines}, Pairing{R, D, both_lines},
                    Pairing{R, L, both_lines}, Pairing{R, M, tally_path_not_found},
                    Pairing{A, R, both_lines}, Pairing{A, A, refused}, Pairing{A, D, both_lines},
                    Pairing{A, L, both_lines}, Pairing{A, M, tally_path_not_found},
                    Pairing{D, R, both_lines}, Pairing{D, A, both_lines}, Pairing{D, D, both_lines},
                    Pairing{D, L, both_lines}, Pairing{D, M, tally_path_not_found},
                    Pairing{L, R, both_lines}, Pairing{L, A, both_lines}, Pairing{L, D, both_lines},
                    Pairing{L, L, both_lines}, Pairing{L, M, tally_path_not_found},
                    Pairing{M, R, sheet_path_not_found}, Pairing{M, A, sheet_path_not_found},
                    Pairing{M, D, sheet_path_not_found}, Pairing{M, L, sheet_path_not_found},
                    Pairing{M, M, tally_path_not_found}),
    case_name);

}  // namespace
