#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "end_to_end.h"
#include "result_files/result_file.h"
#include "scratch_directory.h"
#include "status/io_status.h"
#include "text/text_file.h"

// Each test works inside a ScratchDirectory, with names relative to it, so
// that they fit the 79 characters of a name wherever the directory is. The
// status is process-wide, so every test starts and ends with it cleared.
class InDirectory {
 public:
  InDirectory() { io_result(); }
  ~InDirectory() { io_result(); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

  std::string path(const std::string& name) const { return name; }
  void put(const std::string& name, const std::string& bytes) const { scratch_.put({{name, bytes}}); }
  void make_directory(const std::string& name) const { ASSERT_TRUE(make_folder(path(name), 0755)); }
  bool exists(const std::string& name) const {
    struct stat info{};
    return lstat(path(name).c_str(), &info) == 0;
  }
  std::string contents(const std::string& name) const { return read_file(path(name)); }
  // Every entry of the directory, hidden ones included.
  std::vector<std::string> entries() const { return entry_names(scratch_.path()); }

 private:
  ScratchDirectory scratch_;
};

// open_read, as the other opening operations, for tables of them.
inline void read_open(TextFile& file) { open_read(file); }
// A new empty file open for writing, as a result file is created.
inline void create_empty(TextFile& file) { create_new(file, ""); }

class InDirectoryTest : public testing::Test {
 protected:
  InDirectory dir;
};

// The fixture of a table of cases: each case runs in an InDirectory of its own.
template <class Case>
class InDirectoryCaseTest : public testing::TestWithParam<Case> {
 protected:
  InDirectory dir;
};
