#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "checker_programs.h"
#include "harness.h"

// A file system with no room left: no block for more bytes, or no inode for a
// new file. Each is write error 101 wherever it happens, creating a result
// file included, and every file keeps its bytes: both lines or neither. The
// test process mounts a small tmpfs in a mount namespace of its own (with a
// user namespace when it is not root); where the host allows neither, the
// cases are skipped.

namespace {

bool write_text(const std::string& path, const std::string& text) {
  const int descriptor = open(path.c_str(), O_WRONLY | O_TRUNC);
  if (descriptor < 0) return false;
  const bool written = write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return close(descriptor) == 0 && written;
}

// Mounts of this process's own, once; empty when they can be had, otherwise why not.
std::string enter_own_mounts() {
  static const std::string why_not = [] () -> std::string {
    if (unshare(CLONE_NEWNS) != 0) {
      const uid_t uid = geteuid();
      const gid_t gid = getegid();
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        return std::string("this user may not take a mount namespace here: ") + std::strerror(errno);
      }
      const std::string one = " 1\n";
      if (!write_text("/proc/self/setgroups", "deny") ||
          !write_text("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + one) ||
          !write_text("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + one)) {
        return "the user namespace's identity map cannot be set";
      }
    }
    // Nothing mounted here may reach the host's mounts.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("mounts cannot be made private: ") + std::strerror(errno);
    }
    return "";
  }();
  return why_not;
}

enum class Room { no_inode, no_block };

// Uses up what is left of `room` under `directory`, in a folder of fillers
// that the comparison of regular files does not see.
bool use_up(const std::string& directory, Room room) {
  const std::string fillers = directory + "/fill";
  if (mkdir(fillers.c_str(), 0755) != 0) return false;
  if (room == Room::no_inode) {
    for (int i = 0;; ++i) {
      const int descriptor = open((fillers + "/" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (descriptor < 0) return errno == ENOSPC;
      close(descriptor);
    }
  }
  const int descriptor = open((fillers + "/blocks").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (descriptor < 0) return false;
  const std::string chunk(4096, 'b');
  ssize_t put = 0;
  while ((put = write(descriptor, chunk.data(), chunk.size())) > 0) {
  }
  const bool full = put < 0 && errno == ENOSPC;
  close(descriptor);
  return full;
}

const CheckerProgram& vilmak = checker_program("vilmak");
const std::string earlier_tally = "10 1\r\n";
const std::string ok_line = verdict_line(3, "OK!", 10);

// A score sheet that fills its last block to the byte, so that one more line
// needs a block more.
std::string sheet_filling_its_blocks() {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::string sheet = vilmak.header;
  sheet += std::string(page - sheet.size() - 2, 's') + "\r\n";
  return sheet;
}

struct NoRoomCase {
  std::string name;
  Files files;
  Room room;
  std::string screen;
  int status;
  Files after;
};

void PrintTo(const NoRoomCase& c, std::ostream* out) { *out << c.name; }

class NoRoomTest : public testing::TestWithParam<NoRoomCase> {};

TEST_P(NoRoomTest, IsWriteError101AndKeepsEveryFile) {
  const std::string why_not = enter_own_mounts();
  if (!why_not.empty()) GTEST_SKIP() << "no small file system can be mounted for the test: " << why_not;
  const NoRoomCase& c = GetParam();
  const std::string directory = make_temporary_directory();
  if (mount("checker-no-room", directory.c_str(), "tmpfs", 0, "size=256k,nr_inodes=64,mode=0777") != 0) {
    const int error = errno;
    remove_directory(directory);
    GTEST_SKIP() << "no tmpfs can be mounted for the test: " << std::strerror(error);
  }
  write_files(directory, c.files);
  ASSERT_TRUE(use_up(directory, c.room));
  const RunOutcome outcome = run_checker_in(directory, "vilmak", {"vilmak.out", "3"});
  umount2(directory.c_str(), MNT_DETACH);
  remove_directory(directory);
  expect_outcome(outcome, c.screen, c.status, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoRoomTest,
    testing::Values(NoRoomCase{"no_inode_for_a_new_tally", vilmak.correct, Room::no_inode, error_report(101), 101,
                               vilmak.correct},
                    NoRoomCase{"no_inode_for_a_new_sheet",
                               with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}),
                               Room::no_inode,
                               error_report(101),
                               101,
                               with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}})},
                    NoRoomCase{"no_block_for_a_new_sheet_header",
                               with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}),
                               Room::no_block,
                               error_report(101),
                               101,
                               with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}})},
                    // The tally's line fits in its block, the sheet's does not:
                    // the tally's is taken back.
                    NoRoomCase{"no_block_for_the_sheet_line",
                               with(vilmak.correct,
                                    {{"PUNCTAJ.TXT", earlier_tally}, {"borderou.rez", sheet_filling_its_blocks()}}),
                               Room::no_block,
                               ok_line + error_report(101),
                               101,
                               with(vilmak.correct,
                                    {{"PUNCTAJ.TXT", earlier_tally}, {"borderou.rez", sheet_filling_its_blocks()}})},
                    // An inode is no room for bytes: existing files take their lines.
                    NoRoomCase{"no_inode_with_existing_result_files",
                               with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}, {"borderou.rez", vilmak.header}}),
                               Room::no_inode,
                               ok_line,
                               0,
                               with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally + tally_line(3, 10)},
                                                     {"borderou.rez", vilmak.header + ok_line}})}),
    CaseName());

}  // namespace
