#include <gtest/gtest.h>

#include "harness.h"

namespace {

struct Case {
  const char* name;
  Files files;
  std::string screen;
  int status;
  Files results;  // expected score sheet and tally; empty strings: absent
};

class VilmakTest : public testing::TestWithParam<Case> {};

TEST_P(VilmakTest, GradesAsAHarnessSeesIt) {
  const Case& c = GetParam();
  const RunOutcome outcome = run_checker("vilmak", c.files, {"vilmak.out", "3"});
  EXPECT_EQ(visible(outcome.screen), visible(c.screen));
  EXPECT_EQ(outcome.errors, "");
  EXPECT_EQ(outcome.status, c.status);
  Files expected = c.files;
  for (const auto& [name, bytes] : c.results) expected[name] = bytes;
  EXPECT_EQ(outcome.files, expected);
}

const std::string header = "Problema VilmaK\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, VilmakTest,
    testing::Values(
        Case{"correct", {{"Vilmak.ok", "17\r\n"}, {"vilmak.out", "17\r\n"}}, "Test 3 OK! 10 puncte\r\n", 0,
             {{"borderou.rez", header + "Test 3 OK! 10 puncte\r\n"}, {"PUNCTAJ.TXT", "10 3\r\n"}}},
        Case{"wrong",
             {{"Vilmak.ok", "17\r\n"}, {"vilmak.out", "18\r\n"}},
             "Test 3 Valoare gresita pentru numar de dreptunghiuri 0 puncte\r\n",
             0,
             {{"borderou.rez", header + "Test 3 Valoare gresita pentru numar de dreptunghiuri 0 puncte\r\n"},
              {"PUNCTAJ.TXT", "0 3\r\n"}}}),
    CaseName());

}  // namespace
