// man_page: writes a program's manual page from its template, with the usage
// text that the program itself prints for --help, so that the page and the
// program never disagree, and with the rows of a README table that concern
// the program.
//   man_page TEMPLATE OUTPUT README CHECKER CHECKERS [TABLE]... -- PROGRAM [WORD]...
// CHECKER is the checker the page is about ("-" for none); CHECKERS every
// checker's name, separated by blanks; each TABLE the start of the header line
// of a README table to take. PROGRAM WORD... is the command that runs the
// program: it is run with --help and with --version.
// The template's words: @NAME@ and @UNAME@ (the program's name, from
// --version, as it is and in capitals), @USAGE@ (the --help text, each line escaped for roff),
// @VERSION@ (the last word of --version), @CHECKER@, @TABLE1@, @TABLE2@, ... (the
// rows of each TABLE), @SEE_CHECKERS@ and @SEE_JUDGES@ (a SEE ALSO entry for each
// checker and each judge program),
// @OUTPUT_FILE@, @REFERENCE_FILE@ and @INPUT_FILE@ (the files a checker's
// usage names). A template line whose @CHECKER@ or @INPUT_FILE@ stands for
// nothing is left out; any other word that stands for nothing fails the run.
// This is a build tool, not a checker: it reports a failure on standard error.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "whole_file.h"

namespace {

std::string shell_quoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What `command` writes on standard output, CRs dropped; false unless it exits 0.
bool run_for_text(const std::string& command, std::string& text) {
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char block[4096];
  std::size_t count = 0;
  while ((count = std::fread(block, 1, sizeof block, pipe)) > 0) {
    for (std::size_t i = 0; i < count; ++i) {
      if (block[i] != '\r') text += block[i];
    }
  }
  return pclose(pipe) == 0;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (c == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// A character of plain text in roff: a backslash printed as itself.
std::string roff_char(char c) {
  return c == '\\' ? std::string("\\e") : std::string(1, c);
}

// A line of roff never taken for a request.
std::string roff_line(std::string line) {
  if (!line.empty() && (line[0] == '.' || line[0] == '\'')) line = "\\&" + line;
  return line;
}

// Plain text made safe for roff.
std::string roff_text(std::string_view text) {
  std::string out;
  for (const char c : text) out += roff_char(c);
  return roff_line(out);
}

std::string roff_lines(const std::string& text) {
  std::string out;
  for (const std::string& line : split_lines(text)) out += roff_text(line) + "\n";
  if (!out.empty()) out.pop_back();
  return out;
}

// A README cell's inline marks in roff: `code` and **strong** in bold, a
// link as its text, and a "(see ...)" left out.
std::string roff_cell(std::string_view cell) {
  std::string plain;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    // A pointer to another part of the README means nothing in a page.
    if (cell.substr(i, 6) == " (see ") {
      const std::size_t close = cell.find(')', i);
      if (close != std::string_view::npos) {
        i = close;
        continue;
      }
    }
    if (cell.substr(i, 2) == "**") {
      ++i;
      plain += '`';
      continue;
    }
    if (cell[i] == '[') {
      const std::size_t close = cell.find("](", i);
      const std::size_t end = close == std::string_view::npos ? close : cell.find(')', close);
      if (end != std::string_view::npos) {
        plain += cell.substr(i + 1, close - i - 1);
        i = end;
        continue;
      }
    }
    plain += cell[i];
  }
  std::string out;
  bool bold = false;
  for (const char c : plain) {
    if (c == '`') {
      out += bold ? "\\fR" : "\\fB";
      bold = !bold;
    } else {
      out += roff_char(c);
    }
  }
  if (bold) out += "\\fR";
  return roff_line(out);
}

std::string trimmed(std::string_view text) {
  const std::size_t from = text.find_first_not_of(' ');
  if (from == std::string_view::npos) return "";
  const std::size_t to = text.find_last_not_of(' ');
  return std::string(text.substr(from, to - from + 1));
}

// The cells of a table line "| a | b |".
std::vector<std::string> cells_of(std::string_view line) {
  std::vector<std::string> cells;
  line.remove_prefix(1);
  while (!line.empty()) {
    const std::size_t bar = line.find('|');
    if (bar == std::string_view::npos) break;
    cells.push_back(trimmed(line.substr(0, bar)));
    line.remove_prefix(bar + 1);
  }
  return cells;
}

bool names_checker(const std::vector<std::string>& cells, const std::string& checker) {
  const std::string word = "`" + checker + "`";
  for (const std::string& cell : cells) {
    if (cell.find(word) != std::string::npos) return true;
  }
  return false;
}

// Whether a row concerns `checker`: one that names it does, one that names
// only other checkers does not, and one that names none does when it is the
// first of its group or its group's location is one that every checker shares
// ("0000:..."); otherwise it follows its group's first row.
struct RowChoice {
  bool taken;
  bool group_taken;
};

RowChoice choose_row(const std::vector<std::string>& cells, bool continued, bool group_taken, bool group_shared,
                     const std::string& checker, const std::vector<std::string>& checkers) {
  if (checker == "-") return {true, true};
  bool names_other = false;
  for (const std::string& other : checkers) {
    if (other != checker && names_checker(cells, other)) names_other = true;
  }
  bool taken = true;
  if (names_checker(cells, checker)) {
    taken = true;
  } else if (names_other) {
    taken = false;
  } else if (continued && !group_shared) {
    taken = group_taken;
  }
  return {taken, continued ? group_taken : taken};
}

// The rows of the README table whose header line starts with `header`, for
// `checker`, as tagged paragraphs: the first cell the tag, each other cell
// after its column's name. A row's empty leading cells repeat its group's.
bool table_rows(const std::string& readme, const std::string& header, const std::string& checker,
                const std::vector<std::string>& checkers, std::string& out) {
  const std::vector<std::string> lines = split_lines(readme);
  std::size_t at = 0;
  while (at < lines.size() && lines[at].rfind(header, 0) != 0) ++at;
  if (at + 2 > lines.size()) return false;
  const std::vector<std::string> names = cells_of(lines[at]);
  std::vector<std::string> group;
  bool group_taken = false;
  for (std::size_t i = at + 2; i < lines.size() && lines[i].rfind("|", 0) == 0; ++i) {
    std::vector<std::string> cells = cells_of(lines[i]);
    const bool continued = !group.empty() && !cells.empty() && cells[0].empty();
    if (!continued) group = cells;
    for (std::size_t c = 0; c < cells.size() && c < group.size() && cells[c].empty(); ++c) cells[c] = group[c];
    const bool group_shared = group[0].rfind("`0000:", 0) == 0;
    const RowChoice choice = choose_row(cells, continued, group_taken, group_shared, checker, checkers);
    group_taken = choice.group_taken;
    if (!choice.taken) continue;
    out += ".TP\n" + roff_cell(cells[0]) + "\n";
    bool first = true;
    for (std::size_t c = 1; c < cells.size() && c < names.size(); ++c) {
      if (cells[c].empty()) continue;
      if (!first) out += ".br\n";
      out += roff_cell(names[c]) + ": " + roff_cell(cells[c]) + "\n";
      first = false;
    }
  }
  if (!out.empty()) out.pop_back();
  return true;
}

// The word after `before` in `text`, up to a blank or a comma: the files of
// "Grades tavik.out against Tavik.ok, with the input Tavik.in, ...".
std::string word_after(const std::string& text, const std::string& before) {
  const std::size_t at = text.find(before);
  if (at == std::string::npos) return "";
  const std::size_t from = at + before.size();
  const std::size_t end = text.find_first_of(" ,\n", from);
  return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

struct Word {
  std::string name;
  std::string value;
  bool optional = false;  // a line with it is left out when it stands for nothing
};

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The page with each word replaced; false, with the word in `missing`, when
// a word that must stand for something stands for nothing.
bool filled(const std::string& page, const std::vector<Word>& words, std::string& out, std::string& missing) {
  for (const std::string& line : split_lines(page)) {
    std::string text = line;
    bool left_out = false;
    for (const Word& word : words) {
      if (text.find(word.name) == std::string::npos) continue;
      if (word.value.empty() && !word.optional) {
        missing = word.name;
        return false;
      }
      if (word.value.empty()) left_out = true;
      text = replace_all(text, word.name, word.value);
    }
    if (!left_out) out += text + "\n";
  }
  return true;
}

int fail(const std::string& why) {
  std::fprintf(stderr, "man_page: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int dashes = 6;
  while (dashes < argc && std::string_view(argv[dashes]) != "--") ++dashes;
  if (argc < 6 || dashes + 1 >= argc) {
    return fail("usage: man_page TEMPLATE OUTPUT README CHECKER CHECKERS [TABLE]... -- PROGRAM [WORD]...");
  }
  const std::string template_path = argv[1];
  const std::string output = argv[2];
  const std::string checker = argv[4];
  const std::vector<std::string> checkers = split_words(argv[5]);
  std::string command;
  for (int i = dashes + 1; i < argc; ++i) command += shell_quoted(argv[i]) + " ";

  std::string page;
  if (!read_whole_file(template_path, page)) return fail("cannot read " + template_path);
  std::string usage;
  if (!run_for_text(command + "--help", usage)) return fail(command + "--help did not exit 0");
  std::string version_line;
  if (!run_for_text(command + "--version", version_line)) return fail(command + "--version did not exit 0");
  const std::vector<std::string> version_words = split_words(replace_all(version_line, "\n", ""));
  if (version_words.empty()) return fail(command + "--version printed nothing");
  std::string upper = version_words.front();
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  std::vector<Word> words = {
      {"@NAME@", version_words.front()},
      {"@UNAME@", upper},
      {"@CHECKER@", checker == "-" ? "" : checker, true},
      {"@USAGE@", roff_lines(usage)},
      {"@VERSION@", version_words.back()},
      {"@OUTPUT_FILE@", word_after(usage, "Grades ")},
      {"@REFERENCE_FILE@", word_after(usage, " against ")},
      {"@INPUT_FILE@", word_after(usage, ", with the input "), true},
  };
  std::string see_checkers;
  std::string see_judges;
  for (const std::string& name : checkers) {
    see_checkers += ".BR " + name + " (1),\n";
    see_judges += ".BR judge\\-" + name + " (1),\n";
  }
  words.push_back({"@SEE_CHECKERS@", see_checkers.substr(0, see_checkers.empty() ? 0 : see_checkers.size() - 1)});
  words.push_back({"@SEE_JUDGES@", see_judges.substr(0, see_judges.empty() ? 0 : see_judges.size() - 1)});
  std::string readme;
  if (dashes > 6 && !read_whole_file(argv[3], readme)) return fail(std::string("cannot read ") + argv[3]);
  for (int t = 6; t < dashes; ++t) {
    std::string rows;
    if (!table_rows(readme, argv[t], checker, checkers, rows)) return fail(std::string("no table ") + argv[t] + " in " + argv[3]);
    words.push_back({"@TABLE" + std::to_string(t - 5) + "@", rows});
  }
  std::string text;
  std::string missing;
  if (!filled(page, words, text, missing)) {
    return fail(missing + " of " + template_path + " stands for nothing: " + command + "--help no longer says it");
  }
  if (!write_whole_file(output, text)) return fail("cannot write " + output);
  return 0;
}
