/*
 * Creates the directory, opens a descriptor on the current one and moves in. The destructor goes
 * back before deleting, and skips the return when that open failed.
 */
#include "scratch_directory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

// O_PATH suffices for fchdir and needs no read permission.
ScratchDirectory::ScratchDirectory()
    : path_(make_temporary_directory()), former_(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
  EXPECT_GE(former_, 0) << "the working directory cannot be opened";
  EXPECT_EQ(chdir(path_.c_str()), 0) << "cannot enter " << path_;
}

ScratchDirectory::~ScratchDirectory() {
  if (former_ >= 0) {
    EXPECT_EQ(fchdir(former_), 0) << "cannot return to the former working directory";
    close(former_);
  }
  remove_directory(path_);
}

void ScratchDirectory::put(const Files& files) const { write_files(path_, files); }

Files ScratchDirectory::files() const { return read_files(path_); }
