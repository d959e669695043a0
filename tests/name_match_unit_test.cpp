#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "end_to_end.h"
#include "text/name_match.h"
#include "in_directory.h"
#include "reading/reading.h"
#include "scratch_directory.h"
#include "text/text_file.h"

// A name matches an entry of the same length whose every byte is the same
// regardless of ASCII case. An entry that differs in one letter, at any place,
// is another file: as the output it would grade someone else's answer, as a
// result file it would take another problem's lines.

namespace {

// The names the programs look up: an output, a reference, an input file and
// both result files.
const char* const looked_up[] = {"vilmak.out", "Tavik.ok", "Tavik.in", "borderou.rez", "PUNCTAJ.TXT"};

struct NearMissCase {
  std::string name;
  Files present;
  std::string asked;
  std::string found;  // empty: no entry matches, the name stays as asked
};

void PrintTo(const NearMissCase& c, std::ostream* out) { *out << c.name; }

std::string case_name(const std::string& asked, Place place, const char* what) {
  std::string name = asked + "_" + place_name(place) + "_" + what;
  for (char& c : name) c = c == '.' ? '_' : c;
  return name;
}

std::vector<NearMissCase> near_miss_cases() {
  std::vector<NearMissCase> cases;
  for (const std::string asked : looked_up) {
    for (const Place place : every_place) {
      const std::string miss = near_miss(asked, place);
      cases.push_back({case_name(asked, place, "alone"), {{miss, "miss"}}, asked, ""});
      // Spelled in the same capitals as the match, the near miss comes first
      // in byte order wherever its letter is smaller.
      cases.push_back({case_name(asked, place, "beside_a_match"),
                       {{swap_case(miss), "miss"}, {swap_case(asked), "match"}},
                       asked,
                       swap_case(asked)});
    }
  }
  return cases;
}

class NearMissTest : public testing::TestWithParam<NearMissCase> {
 protected:
  ScratchDirectory scratch;
};

TEST_P(NearMissTest, IsNotTakenForTheName) {
  const NearMissCase& c = GetParam();
  scratch.put(c.present);
  const FoundName found = resolve_name(c.asked);
  EXPECT_EQ(std::string(found.path), c.found.empty() ? c.asked : c.found);
  EXPECT_EQ(found.listing_error, 0);
}

INSTANTIATE_TEST_SUITE_P(OneLetterChanged, NearMissTest, testing::ValuesIn(near_miss_cases()), CaseName());

// --- Opening the matching entry ----------------------------------------------

struct NameCase {
  const char* name;
  Files present;
  const char* asked;
  const char* found;  // nullptr: no entry matches
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

using NameMatchTest = InDirectoryCaseTest<NameCase>;

TEST_P(NameMatchTest, OpensTheMatchingEntry) {
  const NameCase& c = GetParam();
  dir.make_directory("sub");
  for (const auto& [name, bytes] : c.present) dir.put(name, bytes);
  EXPECT_EQ(std::string(resolve_name(dir.path(c.asked)).path), dir.path(c.found != nullptr ? c.found : c.asked));

  TextFile file;
  assign(file, dir.path(c.asked));
  open_read(file);
  if (c.found == nullptr) {
    EXPECT_EQ(io_result(), code_file_not_found);
    return;
  }
  EXPECT_EQ(io_result(), 0);
  EXPECT_EQ(read_line(file, 255).view(), c.present.at(c.found));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameMatchTest,
    testing::Values(
        NameCase{"exact_spelling", {{"Tavik.ok", "1"}}, "Tavik.ok", "Tavik.ok"},
        NameCase{"other_case", {{"TAVIK.OK", "1"}}, "Tavik.ok", "TAVIK.OK"},
        NameCase{"exact_spelling_wins", {{"TAVIK.OK", "1"}, {"Tavik.ok", "2"}, {"tavik.ok", "3"}}, "Tavik.ok",
                 "Tavik.ok"},
        NameCase{"first_in_byte_order", {{"tavik.ok", "3"}, {"Tavik.OK", "2"}, {"TAVIK.OK", "1"}}, "Tavik.ok",
                 "TAVIK.OK"},
        NameCase{"inside_a_directory", {{"sub/ZARPA.IN", "4"}}, "sub/zarpa.in", "sub/ZARPA.IN"},
        NameCase{"only_ascii_letters_fold", {{"\xC9.ok", "1"}}, "\xE9.ok", nullptr},
        NameCase{"no_longer_or_shorter_names", {{"tavik.okk", "1"}, {"tavik.o", "2"}}, "Tavik.ok", nullptr}),
    CaseName());

}  // namespace
