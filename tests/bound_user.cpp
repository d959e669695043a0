/*
 * Finds or builds a setting in which file permission bits really restrict the program under test.
 * When the tests run as root, the constructor copies the programs into a new folder and has a
 * forked child, under user 65534, prove that they can be run and that a read-only file refuses
 * writing; otherwise it tests the current user in the same way without a copy. The first base
 * folder that passes is kept for the case directories. expect_run_as_bound_user then points a case
 * at the program and adds the identity change to its child setup.
 */
#include "bound_user.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

constexpr uid_t nobody = 65534;

void become_nobody() {
  // The groups go first and the user last: once setuid has given up root, the other two calls
  // would be refused. A failure exits at once, so the program is not run as root by mistake.
  if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(125);
}

bool copy_file(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  bool copied = out >= 0;
  char chunk[65536];
  ssize_t got = 0;
  while (copied && (got = read(in, chunk, sizeof chunk)) > 0) {
    // A short write counts as a failed copy rather than being continued.
    copied = write(out, chunk, static_cast<std::size_t>(got)) == got;
  }
  // A final 0 is the end of the file; -1 is a read error, which also ended the loop.
  copied = copied && got == 0;
  close(in);
  // The mode given to open is reduced by the umask, so chmod sets it in full for the other user.
  if (out >= 0) copied = close(out) == 0 && copied && chmod(to.c_str(), 0755) == 0;
  return copied;
}

// True when, in a child that took the user's identity, `probe` holds.
bool holds_for_user(bool switches, bool (*probe)(const std::string&), const std::string& folder) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (switches) become_nobody();
    // _exit skips the exit handlers and static destructors inherited from the test program, which
    // belong to the parent.
    _exit(probe(folder) ? 0 : 1);
  }
  int status = -1;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // If waitpid fails for another reason, status is still -1; its low seven bits are all set, which
  // does not read as a normal exit, so the answer is false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file that allows reading only refuses writing.
bool bits_bind(const std::string& folder) {
  const std::string probe = folder + "/probe";
  // EACCES is required, so a probe that is missing does not pass for one that refuses writing.
  return open(probe.c_str(), O_RDWR) < 0 && errno == EACCES;
}

// The same, and the copy of the programs can be run.
bool copy_runs_and_bits_bind(const std::string& folder) {
  for (const CheckerProgram& program : checker_programs()) {
    if (access((folder + "/" + program.name).c_str(), X_OK) != 0) return false;
  }
  return bits_bind(folder);
}

// A folder under `base` open to all, with a copy of the programs when the
// checker's user is another.
std::string make_folder(const std::string& base, bool with_copy) {
  std::string folder = base + "/checker-user-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) return "";
  // mkdtemp makes the folder with mode 0700, which would keep the other user out.
  bool made = chmod(folder.c_str(), 0755) == 0;
  for (const CheckerProgram& program : checker_programs()) {
    made = made && (!with_copy || copy_file(program_path(program.name), folder + "/" + program.name));
  }
  const std::string probe = folder + "/probe";
  // Mode 0444 binds later opens; the call that creates the file still gets its write descriptor.
  const int descriptor = open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0444);
  made = made && descriptor >= 0 && chmod(probe.c_str(), 0444) == 0;
  if (descriptor >= 0) close(descriptor);
  if (made) return folder;
  remove_directory(folder);
  return "";
}

}  // namespace

BoundUser::BoundUser() : switches_(geteuid() == 0) {
  std::vector<std::string> bases;
  if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && *tmpdir != '\0') bases.push_back(tmpdir);
  for (const char* base : {"/tmp", "/var/tmp", "/dev/shm"}) bases.push_back(base);
  std::string tried;
  for (const std::string& base : bases) {
    copy_ = make_folder(base, switches_);
    // Having made the folder is not enough: the child must also pass the probe there, or the next
    // base is tried.
    if (!copy_.empty() && holds_for_user(switches_, switches_ ? copy_runs_and_bits_bind : bits_bind, copy_)) return;
    if (!copy_.empty()) remove_directory(copy_);
    // Cleared so that the destructor does not remove the folder a second time, and so that copy_
    // is empty when no base works.
    copy_.clear();
    tried += (tried.empty() ? "" : ", ") + base;
  }
  unusable_because_ = switches_ ? "no folder where user 65534 can run a copy of the programs and find its permission "
                                  "bits binding (tried " +
                                      tried + ")"
                                : "permission bits do not bind this user (tried " + tried + ")";
}

BoundUser::~BoundUser() {
  if (!copy_.empty()) remove_directory(copy_);
}

std::string BoundUser::program(const std::string& name) const {
  return switches_ ? copy_ + "/" + name : program_path(name);
}

std::string BoundUser::make_directory() const {
  std::string directory = copy_ + "/case-XXXXXX";
  if (mkdtemp(directory.data()) == nullptr) return "";
  // Open to all, since the directory belongs to the user running the tests while the program may
  // run as another and must create files in it.
  chmod(directory.c_str(), 0777);
  return directory;
}

ChildSetup BoundUser::become() const {
  if (!switches_) return {};
  return become_nobody;
}

const BoundUser& bound_user() {
  static const BoundUser user;
  return user;
}

void expect_run_as_bound_user(EndToEndCase c) {
  const BoundUser& user = bound_user();
  const std::string directory = user.make_directory();
  ASSERT_FALSE(directory.empty()) << "no case directory in the bound user's folder";
  c.program = user.program(c.program);
  const ChildSetup become = user.become();
  if (become) {
    // The case's own setup is copied into the lambda before the assignment replaces it. It runs
    // first, while the child still has its starting identity.
    c.in_child = [own = c.in_child, become] {
      if (own) own();
      become();
    };
  }
  expect_run_in(directory, c);
}
