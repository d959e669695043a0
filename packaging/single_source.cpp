// single_source: joins a program's .cpp files into one source file that a
// plain compiler builds alone, so that a problem package can carry the program
// as one file. Each quoted #include is replaced by the header's text, once per
// header (its `#pragma once` dropped); <...> includes stay as they are.
//   single_source OUTPUT [-I DIR]... SOURCE.cpp...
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

namespace {

struct Joiner {
  std::vector<std::string> include_dirs;
  std::set<std::string> inlined;  // headers already written, by their canonical path
  std::string text;
  std::string failure;
};

bool read_whole_file(const std::string& path, std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char block[65536];
  std::size_t count = 0;
  while ((count = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, count);
  const bool read_all = std::ferror(file) == 0;
  std::fclose(file);
  return read_all;
}

bool write_whole_file(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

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

bool append_file(Joiner& joiner, const std::string& path);

bool append_line(Joiner& joiner, const std::string& folder, std::string_view line, const std::string& path) {
  const std::string name = quoted_include(line);
  if (name.empty()) {
    if (!is_pragma_once(line)) joiner.text.append(line).push_back('\n');
    return true;
  }
  const std::string header = find_header(joiner, folder, name);
  if (header.empty()) {
    joiner.failure = path + ": the header \"" + name + "\" is found nowhere";
    return false;
  }
  if (!joiner.inlined.insert(canonical(header)).second) return true;
  return append_file(joiner, header);
}

bool append_file(Joiner& joiner, const std::string& path) {
  std::string bytes;
  if (!read_whole_file(path, bytes)) {
    joiner.failure = path + ": cannot be read";
    return false;
  }
  joiner.text += "// ---- " + base_name(path) + "\n";
  const std::string folder = folder_of(path);
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    if (!append_line(joiner, folder, std::string_view(bytes).substr(start, end - start), path)) return false;
    start = end + 1;
  }
  return true;
}

int fail(const std::string& reason) {
  std::fprintf(stderr, "single_source: %s\n", reason.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return fail("usage: single_source OUTPUT [-I DIR]... SOURCE.cpp...");
  Joiner joiner;
  std::vector<std::string> sources;
  for (int at = 2; at < argc; ++at) {
    const std::string word = argv[at];
    if (word == "-I" && at + 1 < argc) {
      joiner.include_dirs.emplace_back(argv[++at]);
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
