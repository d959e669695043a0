#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "end_to_end.h"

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
const std::vector<std::string> test_3 = {"vilmak.out", "3"};

// A score sheet that fills its last block to the byte, so that one more line
// needs a block more.
std::string sheet_filling_its_blocks() {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::string sheet = vilmak.header;
  sheet += std::string(page - sheet.size() - 2, 's') + "\r\n";
  return sheet;
}

// Uses up what is left of `room` once the case's files are written.
Arrange no_room_left(Room room) {
  return [room](const std::string& directory) { ASSERT_TRUE(use_up(directory, room)); };
}

class NoRoomTest : public testing::TestWithParam<EndToEndCase> {};

// The case's directory is made in a small tmpfs of its own, mounted for the
// case alone.
TEST_P(NoRoomTest, IsWriteError101AndKeepsEveryFile) {
  const std::string why_not = enter_own_mounts();
  if (!why_not.empty()) GTEST_SKIP() << "no small file system can be mounted for the test: " << why_not;
  const std::string mount_point = make_temporary_directory();
  if (mount("checker-no-room", mount_point.c_str(), "tmpfs", 0, "size=256k,nr_inodes=64,mode=0777") != 0) {
    const int error = errno;
    remove_directory(mount_point);
    GTEST_SKIP() << "no tmpfs can be mounted for the test: " << std::strerror(error);
  }
  const std::string directory = mount_point + "/case";
  if (mkdir(directory.c_str(), 0700) == 0) {
    expect_run_in(directory, GetParam());
  } else {
    ADD_FAILURE() << "mkdir in the tmpfs: " << std::strerror(errno);
  }
  umount2(mount_point.c_str(), MNT_DETACH);
  remove_directory(mount_point);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoRoomTest,
    testing::Values(EndToEndCase{"no_inode_for_a_new_tally", "vilmak", test_3, vilmak.correct, error_report(101), 101,
                                 {}, no_room_left(Room::no_inode)},
                    EndToEndCase{"no_inode_for_a_new_sheet",
                                 "vilmak",
                                 test_3,
                                 with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}),
                                 error_report(101),
                                 101,
                                 {},
                                 no_room_left(Room::no_inode)},
                    EndToEndCase{"no_block_for_a_new_sheet_header",
                                 "vilmak",
                                 test_3,
                                 with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}),
                                 error_report(101),
                                 101,
                                 {},
                                 no_room_left(Room::no_block)},
                    // The tally's line fits in its block, the sheet's does not:
                    // the tally's is taken back.
                    EndToEndCase{"no_block_for_the_sheet_line",
                                 "vilmak",
                                 test_3,
                                 with(vilmak.correct,
                                      {{"PUNCTAJ.TXT", earlier_tally}, {"borderou.rez", sheet_filling_its_blocks()}}),
                                 ok_line + error_report(101),
                                 101,
                                 {},
                                 no_room_left(Room::no_block)},
                    // An inode is no room for bytes: existing files take their lines.
                    EndToEndCase{"no_inode_with_existing_result_files",
                                 "vilmak",
                                 test_3,
                                 with(vilmak.correct,
                                      {{"PUNCTAJ.TXT", earlier_tally}, {"borderou.rez", vilmak.header}}),
                                 ok_line,
                                 0,
                                 {{"PUNCTAJ.TXT", earlier_tally + tally_line(3, 10)},
                                  {"borderou.rez", vilmak.header + ok_line}},
                                 no_room_left(Room::no_inode)}),
    CaseName());

}  // namespace
