// Runs one checker on a whole test directory chosen by the input, over and
// over in one process, and compares what it did with the checker's model
// (<name>_model.cpp): the exit status, every byte of the screen (the verdict
// line, "nr test", tavik's two lines, or the run-time error report with its
// code) and every file of the directory afterwards, the result files with
// their new lines included. Any difference traps.
//
// Input layout: sections separated by the four bytes "~~~" LF, in this order
// (a missing section is empty, except the reference):
//   choices    one byte each, counted from the digit 0 (so "0" is 0): the
//              spelling of the reference, the output and the input file
//              (0 as the checker names it, 1 in lower case, 2 in upper case,
//              3 absent, 4 to 6 with one letter changed at its first, middle
//              or last byte, so another file), then the state of the score
//              sheet and of the tally beforehand (score_sheet_names and
//              tally_names below); a missing byte is 0
//   arguments  the command line after the program's name, split at NUL bytes
//   output, reference, input
//              the files' bytes; with no reference section at all, the
//              reference is the answer the output would be right against (the
//              checker's answer_key), so that near-correct answers are common
//   score sheet, tally
//              the result files' bytes, for those that exist beforehand

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "checker_drivers.h"
#include "fuzz_folder.h"
#include "fuzz_support.h"
#include "run_model.h"

namespace {

using model::Directory;

// The checker of the registry that this target runs, named by its build.
constexpr std::string_view fuzzed_checker = FUZZED_CHECKER;

enum Section { choices, arguments, output, reference, input, score_sheet, tally, section_count };

// The bytes of the choices section, in order.
enum Choice { reference_spelling, output_spelling, input_spelling, score_sheet_state, tally_state };
// As named, lower case, upper case, absent, then one letter changed at the
// first, middle or last byte.
constexpr unsigned spelling_count = 7;
constexpr unsigned absent = 3;
constexpr unsigned first_near_miss = 4;

// A result file beforehand: none, its own spelling, other capitals, two
// entries (the exact spelling wins, otherwise the first in byte order), or
// one letter off at the first, middle or last byte (another file, so the
// result file is created beside it), alone or before a match in byte order.
const std::vector<std::vector<std::string>> score_sheet_names = {
    {},
    {"borderou.rez"},
    {"Borderou.REZ"},
    {"BORDEROU.REZ"},
    {"Borderou.rez", "BORDEROU.REZ"},
    {"borderou.rez", "BORDEROU.REZ"},
    {"aorderou.rez"},
    {"bordeaou.rez"},
    {"borderou.rea"},
    {"BORDEROU.REA", "BORDEROU.REZ"},
};
const std::vector<std::vector<std::string>> tally_names = {
    {},
    {"PUNCTAJ.TXT"},
    {"punctaj.txt"},
    {"Punctaj.Txt"},
    {"punctaj.txt", "Punctaj.txt"},
    {"PUNCTAJ.TXT", "punctaj.txt"},
    {"AUNCTAJ.TXT"},
    {"PUNCTBJ.TXT"},
    {"PUNCTAJ.TXA"},
    {"punctaj.txa", "punctaj.txt"},
};

struct Case {
  Directory directory;
  std::vector<std::string> arguments;
};

std::string with_case(std::string_view name, bool upper) {
  std::string spelled(name);
  for (char& c : spelled) c = upper ? model::upper_case(c) : model::fold_case(c);
  return spelled;
}

// `name` with the byte at `at` changed to "a" ("b" for an "a"), in upper case
// where that byte is an upper-case letter.
std::string near_miss(std::string_view name, std::size_t at) {
  std::string missed(name);
  char& c = missed[at];
  const char a = c >= 'A' && c <= 'Z' ? 'A' : 'a';
  c = c == a ? static_cast<char>(a + 1) : a;
  return missed;
}

std::string spelled(std::string_view name, unsigned spelling) {
  if (spelling == 0) return std::string(name);
  if (spelling < absent) return with_case(name, spelling == 2);
  const std::size_t places[] = {0, name.size() / 2, name.size() - 1};
  return near_miss(name, places[spelling - first_near_miss]);
}

void add_test_file(Directory& directory, std::string_view name, unsigned spelling, std::string_view bytes) {
  if (name.empty() || spelling == absent) return;
  directory[spelled(name, spelling)] = std::string(bytes);
}

std::vector<std::string> split_arguments(std::string_view bytes) {
  std::vector<std::string> words;
  if (bytes.empty()) return words;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = bytes.find('\0', start);
    words.emplace_back(bytes.substr(start, end - start));
    if (end == std::string_view::npos) return words;
    start = end + 1;
  }
}

Case decode(const uint8_t* data, std::size_t size) {
  std::vector<std::string_view> sections = split_sections(std::string_view(reinterpret_cast<const char*>(data), size), section_count);
  const bool reference_given = sections.size() > reference;
  sections.resize(section_count);
  const std::string key = reference_given ? std::string(sections[reference]) : checker_model.answer_key(sections[output]);
  const std::string_view picks = sections[choices];
  const model::CheckerNames& names = checker_model.names;
  Case test;
  add_test_file(test.directory, names.reference, choice(picks, reference_spelling, spelling_count), key);
  add_test_file(test.directory, names.output, choice(picks, output_spelling, spelling_count), sections[output]);
  add_test_file(test.directory, names.input, choice(picks, input_spelling, spelling_count), sections[input]);
  for (const std::string& name : score_sheet_names[choice(picks, score_sheet_state, score_sheet_names.size())]) {
    test.directory[name] = std::string(sections[score_sheet]);
  }
  for (const std::string& name : tally_names[choice(picks, tally_state, tally_names.size())]) {
    test.directory[name] = std::string(sections[tally]);
  }
  test.arguments = split_arguments(sections[arguments]);
  return test;
}

// ---- The test's directory and the screen -------------------------------------

std::string base_directory;
std::string test_directory;
int start_directory = -1;  // the fuzzer's own, for its corpus and artifact paths

std::vector<std::string> entry_names() { return folder_entries(test_directory); }

void empty_test_directory() {
  for (const std::string& name : entry_names()) require(unlink((test_directory + "/" + name).c_str()) == 0);
}

void lay_out(const Directory& directory) {
  empty_test_directory();
  for (const auto& [name, bytes] : directory) {
    write_whole_file(test_directory + "/" + name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
}

Directory read_test_directory() {
  Directory directory;
  for (const std::string& name : entry_names()) directory[name] = read_whole_file(test_directory + "/" + name);
  return directory;
}

// Standard output is a file of the fuzzer's directory, emptied before each run.
void clear_screen() {
  require(ftruncate(STDOUT_FILENO, 0) == 0);
  require(lseek(STDOUT_FILENO, 0, SEEK_SET) == 0);
}

std::string read_screen() { return read_whole_file(base_directory + "/screen"); }

// ---- The run and the comparison ----------------------------------------------

struct Observed {
  int exit_status;
  std::string screen;
  Directory directory;
};

Observed run_program(const Case& test) {
  lay_out(test.directory);
  std::vector<std::string> words = test.arguments;
  std::vector<char*> argv;
  std::string program = "checker";
  argv.push_back(program.data());
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  clear_screen();
  require(chdir(test_directory.c_str()) == 0);
  const int status = run_driven(fuzzed_checker, static_cast<int>(argv.size() - 1), argv.data());
  require(fchdir(start_directory) == 0);
  return {status, read_screen(), read_test_directory()};
}

bool is_upper_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// "Runtime error NNN at XXXX:XXXX." and CR LF; the location is the program's
// own, so only its form is known.
bool is_report(std::string_view text, int code) {
  const std::string digits = std::to_string(1000 + code % 1000).substr(1);
  const std::string head = "Runtime error " + digits + " at ";
  if (text.size() != head.size() + 9 + 3 || text.substr(0, head.size()) != head) return false;
  const std::string_view location = text.substr(head.size(), 9);
  for (std::size_t i = 0; i < location.size(); ++i) {
    if (i == 4 ? location[i] != ':' : !is_upper_hex(location[i])) return false;
  }
  return text.substr(head.size() + 9) == ".\r\n";
}

bool same_screen(std::string_view got, const model::Outcome& want) {
  // The usage's words are the program's; only that it is whole lines is known.
  if (want.usage) return got.size() > 2 && got.substr(got.size() - 2) == "\r\n";
  if (want.report_code == 0) return got == want.screen;
  if (got.substr(0, want.screen.size()) != want.screen) return false;
  return is_report(got.substr(want.screen.size()), want.report_code);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  base_directory = make_fuzz_folder(temporary_parent(), "checker-fuzz");
  test_directory = base_directory + "/test";
  require(mkdir(test_directory.c_str(), 0700) == 0);
  start_directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  require(start_directory >= 0);
  const int screen = open((base_directory + "/screen").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  require(screen >= 0);
  require(dup2(screen, STDOUT_FILENO) == STDOUT_FILENO);
  close(screen);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const Case test = decode(data, size);
  const Observed got = run_program(test);

  model::ModelRun run(test.directory, test.arguments);
  const model::Ending ending = checker_model.run(run);
  const model::Outcome want = model::finish(run, ending);

  require(got.exit_status == want.exit_status);
  require(same_screen(got.screen, want));
  require(got.directory == want.directory);
  return 0;
}
