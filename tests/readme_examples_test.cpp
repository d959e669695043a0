#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "end_to_end.h"

// The README's worked examples, run as a reader runs them, so that the README
// cannot say what the programs do not. Each block that follows a marker
// `<!-- example: NAME -->` (or `<!-- example: NAME, needs COMMAND... -->`, for
// commands, programs or files that only some builds have) is a
// shell session that starts in the checkout once `make demo` and `make
// packages` have run; what it shows, standard output and standard error as a
// terminal shows them (CR LF as a line end), must be the text of the next
// fenced block.

namespace {

struct Example {
  std::string name;
  std::vector<std::string> needs;  // commands the session runs besides the programs
  std::string session;
  std::string shows;
};

void PrintTo(const Example& e, std::ostream* out) { *out << e.name; }

// The text of the fenced block that opens at or after `from`, and where the
// block ends; npos when there is none.
std::size_t fenced_block(const std::string& text, std::size_t from, std::string& body) {
  const std::size_t fence = text.find("```", from);
  if (fence == std::string::npos) return std::string::npos;
  const std::size_t start = text.find('\n', fence);
  const std::size_t close = text.find("\n```", start);
  if (start == std::string::npos || close == std::string::npos) return std::string::npos;
  body = text.substr(start + 1, close + 1 - (start + 1));
  return close + 4;
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
    const std::size_t end = text.find(' ', at);
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

std::vector<Example> readme_examples() {
  const std::string readme = read_file(README_FILE);
  const std::string marker = "<!-- example: ";
  std::vector<Example> examples;
  for (std::size_t at = readme.find(marker); at != std::string::npos; at = readme.find(marker, at)) {
    const std::size_t end = readme.find(" -->", at);
    std::string label = readme.substr(at + marker.size(), end - at - marker.size());
    Example example;
    const std::size_t comma = label.find(", needs ");
    if (comma != std::string::npos) {
      example.needs = words_of(label.substr(comma + 8));
      label.resize(comma);
    }
    example.name = label;
    std::size_t after = fenced_block(readme, end, example.session);
    if (after != std::string::npos) after = fenced_block(readme, after, example.shows);
    examples.push_back(example);
    at = after == std::string::npos ? readme.size() : after;
  }
  return examples;
}

// A need is a command on PATH, a program of this build, or, when it holds a
// slash, a file of the checkout such as build/testlib/olmo/check.cpp: what
// only some builds have.
bool have(const std::string& checkout, const std::string& need) {
  if (need.find('/') != std::string::npos) return access((checkout + "/" + need).c_str(), R_OK) == 0;
  if (access((std::string(CHECKER_BIN_DIR) + "/" + need).c_str(), X_OK) == 0) return true;
  return std::system(("command -v '" + need + "' >/dev/null 2>&1").c_str()) == 0;
}

// A terminal shows CR LF as one line end.
std::string as_shown(std::string text) {
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  return text;
}

class ReadmeExampleTest : public testing::TestWithParam<Example> {};

TEST_P(ReadmeExampleTest, ShowsWhatTheReadmeSays) {
  const Example& e = GetParam();
  ASSERT_FALSE(e.session.empty()) << "no shell block after the marker";
  ASSERT_FALSE(e.shows.empty()) << "no block of what the session shows";
  // The checkout as the session expects it: the build folder, whose bin/
  // and packages/ make demo and make packages filled, the examples, and a
  // folder of its own for mktemp.
  const std::string checkout = make_temporary_directory();
  ASSERT_TRUE(make_folder(checkout + "/tmp", 0700));
  ASSERT_EQ(symlink(BUILD_DIR, (checkout + "/build").c_str()), 0);
  ASSERT_EQ(symlink(EXAMPLES_DIR, (checkout + "/examples").c_str()), 0);
  for (const std::string& need : e.needs) {
    if (have(checkout, need)) continue;
    for (const char* link : {"/build", "/examples"}) unlink((checkout + link).c_str());
    remove_directory(checkout);
    GTEST_SKIP() << need << " is neither installed nor built here, and the example needs it";
  }
  write_files(checkout, {{"session.sh", e.session}});
  const std::string command = "cd '" + checkout + "' && TMPDIR='" + checkout + "/tmp' sh session.sh >shown 2>&1";
  const int status = std::system(command.c_str());
  const std::string shown = read_file(checkout + "/shown");
  // The links go first, so that nothing can reach through them.
  for (const char* link : {"/build", "/examples"}) unlink((checkout + link).c_str());
  remove_directory(checkout);

  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(as_shown(shown), e.shows) << "the session:\n" << e.session;
}

INSTANTIATE_TEST_SUITE_P(Readme, ReadmeExampleTest, testing::ValuesIn(readme_examples()), CaseName());

// Every worked example is marked, so that none is left out of the run.
TEST(ReadmeExamples, AreThere) { EXPECT_GE(readme_examples().size(), 8u); }

}  // namespace
