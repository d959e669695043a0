// single_source: joins a program's .cpp files into one source file that a
// plain compiler builds alone, so that a problem package can carry the program
// as one file. Each quoted #include is replaced by the header's text, once per
// header (its `#pragma once` dropped); <...> includes stay as they are.
//   single_source OUTPUT [--root DIR] [-I DIR]... SOURCE.cpp...
// Each file's text is marked with #line as the file and line it comes from,
// its path relative to the --root folder (else its base name), so that a
// compiler's message, and a run-time error report's location, name the same
// file and line as in the programs built from the sources.
// A quoted header is looked for beside the file that includes it, then in each
// -I folder in order. A header that is found nowhere fails the run.
// This is a build tool, not a checker: it reports a failure on standard error.

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "whole_file.h"

namespace {

struct Joiner {
  std::vector<std::string> include_dirs;
  std::string root;  // canonical, or empty
  std::set<std::string> inlined;  // headers already written, by their canonical path
  std::string text;
  std::string failure;
};

bool file_exists(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string_view trimmed_start(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

// The name between the quotes of `#include "name"`, or empty for any other line.
std::string quoted_include(std::string_view line) {
  line = trimmed_start(line);
  if (line.empty() || line.front() != '#') return "";
  line = trimmed_start(line.substr(1));
  const std::string_view directive = "include";
  if (line.substr(0, directive.size()) != directive) return "";
  line = trimmed_start(line.substr(directive.size()));
  if (line.empty() || line.front() != '"') return "";
  const std::size_t close = line.find('"', 1);
  if (close == std::string_view::npos) return "";
  return std::string(line.substr(1, close - 1));
}

bool is_pragma_once(std::string_view line) {
  line = trimmed_start(line);
  if (line.empty() || line.front() != '#') return false;
  line = trimmed_start(line.substr(1));
  const std::string_view pragma = "pragma";
  if (line.substr(0, pragma.size()) != pragma) return false;
  return trimmed_start(line.substr(pragma.size())).substr(0, 4) == "once";
}

// Where `name`, included from a file in `folder`, is found; empty when nowhere.
std::string find_header(const Joiner& joiner, const std::string& folder, const std::string& name) {
  if (file_exists(folder + "/" + name)) return folder + "/" + name;
  for (const std::string& dir : joiner.include_dirs) {
    if (file_exists(dir + "/" + name)) return dir + "/" + name;
  }
  return "";
}

// One key per file, however the includes spell its path.
std::string canonical(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

std::string base_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The name a #line marker gives `path`: relative to the root when under it.
std::string marked_name(const Joiner& joiner, const std::string& path) {
  const std::string full = canonical(path);
  if (!joiner.root.empty() && full.compare(0, joiner.root.size() + 1, joiner.root + "/") == 0) {
    return full.substr(joiner.root.size() + 1);
  }
  return base_name(path);
}

void mark_line(Joiner& joiner, std::size_t line, const std::string& path) {
  joiner.text += "#line " + std::to_string(line) + " \"" + marked_name(joiner, path) + "\"\n";
}

bool append_file(Joiner& joiner, const std::string& path);

// Appends line `number` of `path`. A line dropped leaves an empty line, and
// an inlined header is followed by the marker of the next line, so that the
// numbering stays the file's.
bool append_line(Joiner& joiner, const std::string& folder, std::string_view line, std::size_t number,
                 const std::string& path) {
  const std::string name = quoted_include(line);
  if (name.empty()) {
    if (!is_pragma_once(line)) joiner.text.append(line);
    joiner.text.push_back('\n');
    return true;
  }
  const std::string header = find_header(joiner, folder, name);
  if (header.empty()) {
    joiner.failure = path + ": the header \"" + name + "\" is found nowhere";
    return false;
  }
  if (!joiner.inlined.insert(canonical(header)).second) {
    joiner.text.push_back('\n');
    return true;
  }
  if (!append_file(joiner, header)) return false;
  mark_line(joiner, number + 1, path);
  return true;
}

bool append_file(Joiner& joiner, const std::string& path) {
  std::string bytes;
  if (!read_whole_file(path, bytes)) {
    joiner.failure = path + ": cannot be read";
    return false;
  }
  joiner.text += "// ---- " + base_name(path) + "\n";
  mark_line(joiner, 1, path);
  const std::string folder = folder_of(path);
  std::size_t start = 0;
  std::size_t number = 1;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    if (!append_line(joiner, folder, std::string_view(bytes).substr(start, end - start), number, path)) return false;
    start = end + 1;
    ++number;
  }
  return true;
}

int fail(const std::string& reason) {
  std::fprintf(stderr, "single_source: %s\n", reason.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return fail("usage: single_source OUTPUT [--root DIR] [-I DIR]... SOURCE.cpp...");
  Joiner joiner;
  std::vector<std::string> sources;
  for (int at = 2; at < argc; ++at) {
    const std::string word = argv[at];
    if (word == "-I" && at + 1 < argc) {
      joiner.include_dirs.emplace_back(argv[++at]);
    } else if (word == "--root" && at + 1 < argc) {
      joiner.root = canonical(argv[++at]);
    } else {
      sources.push_back(word);
    }
  }
  joiner.text = "// One source file of the whole program, written by the build from the project's own sources.\n";
  for (const std::string& source : sources) {
    if (!append_file(joiner, source)) return fail(joiner.failure);
  }
  if (!write_whole_file(argv[1], joiner.text)) return fail(std::string(argv[1]) + ": cannot be written");
  return 0;
}
