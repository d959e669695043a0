#pragma once

#include <string>

#include "end_to_end.h"

// A fresh temporary directory that is the process's working directory while
// the object lives, so that a test names its files relatively: a relative
// name fits the text layer's bounds on names however long the path of TMPDIR
// is. At the end the former working directory comes back and the directory
// goes, whatever the test left in it.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // The absolute path, for what runs elsewhere (a built program, a listing).
  const std::string& path() const { return path_; }
  // Writes `files` into it, each readable by all (write_files).
  void put(const Files& files) const;
  // The regular files it holds, with their bytes.
  Files files() const;

 private:
  std::string path_;
  int former_ = -1;  // the working directory before, as a descriptor
};
