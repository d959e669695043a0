/*
 * Runs a program in a folder of its own and compares what it leaves with what a case expects. A
 * case's files are written and arranged first; the child then runs with its screen and errors on
 * pipes, which are read to their end before its status is collected and the folder's files are
 * read back. The folder is removed before the comparison, so the checks work on the copied outcome
 * alone. The expected side is put together from one table of programs by small builders of
 * verdict, tally and error texts. A set-up that fails throws, while a difference is recorded as a
 * test failure.
 */
#include "end_to_end.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <ostream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <utility>

std::string program_path(const std::string& program) {
  // A name with a slash is used as it stands, so a caller can run something outside the checkers'
  // folder; "zarpa" becomes CHECKER_BIN_DIR/zarpa.
  if (program.find('/') != std::string::npos) return program;
  return std::string(CHECKER_BIN_DIR) + "/" + program;
}

std::string make_temporary_directory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/checker-case-XXXXXX";
  // mkdtemp replaces the six X in place, so the string must be writable and holds the real path
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// The mode is set after the open, so that it does not depend on the umask of
// whoever runs the tests: a case's files are meant readable by every user.
void write_files(const std::string& directory, const Files& files) {
  for (const auto& [name, bytes] : files) {
    const std::string path = directory + "/" + name;
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, case_file_mode);
    bool written = descriptor >= 0 && fchmod(descriptor, case_file_mode) == 0;
    // One write may take fewer bytes than asked: if 4 of 10 go out, the next call starts at offset
    // 4 with 6 left. An empty file skips the loop and still counts as written.
    for (std::size_t done = 0; written && done < bytes.size();) {
      const ssize_t put = write(descriptor, bytes.data() + done, bytes.size() - done);
      written = put > 0;
      if (written) done += static_cast<std::size_t>(put);
    }
    // close can report a late write error, so it counts too. The descriptor is closed before the
    // throw below.
    if (descriptor >= 0 && close(descriptor) != 0) written = false;
    if (!written) throw std::runtime_error("cannot write " + path);
  }
}

// mkdir alone would lose the bits of the umask (0777 under 022 gives 0755), so chmod sets the mode
// exactly. The result is false when the path already exists.
bool make_folder(const std::string& path, unsigned mode) {
  return mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0 && chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

namespace {

// Appends to bytes and returns true only if the end was reached; after false, bytes may hold the
// first part of the file.
bool read_into(const std::string& path, std::string& bytes) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  char chunk[65536];
  ssize_t got = 0;
  while ((got = read(descriptor, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<std::size_t>(got));
  close(descriptor);
  return got == 0;
}

// A case may leave a file or the directory closed to its owner, as an
// unprivileged user runs the tests: the owner lends itself the bits it needs
// for a moment and gives them back.
void with_owner_bits(const std::string& path, mode_t bits, const std::function<void()>& use) {
  // With S_IRUSR, a file of mode 0200 is 0600 while use runs and 0200 again afterwards. use runs
  // even when nothing could be lent. The mask 07777 drops the file type that st_mode also carries.
  struct stat info{};
  const bool lend = stat(path.c_str(), &info) == 0 && info.st_uid == geteuid() && (info.st_mode & bits) != bits;
  if (lend) chmod(path.c_str(), (info.st_mode | bits) & 07777);
  use();
  if (lend) chmod(path.c_str(), info.st_mode & 07777);
}

}  // namespace

Files read_files(const std::string& directory) {
  Files files;
  // Listing the folder needs its read bit, and looking at the entries needs its search bit.
  with_owner_bits(directory, S_IRUSR | S_IXUSR, [&] {
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) return;
    while (const dirent* entry = readdir(listing)) {
      const std::string path = directory + "/" + entry->d_name;
      struct stat info{};
      // lstat does not follow links, so links drop out here, as do subfolders, pipes, "." and
      // "..".
      if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
      std::string bytes;
      // The result is ignored: a file that cannot be read still gets an entry, so its presence
      // shows in a comparison.
      with_owner_bits(path, S_IRUSR, [&] { read_into(path, bytes); });
      files[entry->d_name] = bytes;
    }
    closedir(listing);
  });
  return files;
}

// A missing, unreadable or half-read file gives an empty string, which a caller cannot tell from
// an empty file.
std::string read_file(const std::string& path) {
  std::string bytes;
  if (!read_into(path, bytes)) bytes.clear();
  return bytes;
}

std::vector<std::string> entry_names(const std::string& directory) {
  std::vector<std::string> names;
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(listing);
  // readdir promises no order; callers rely on this one. A folder that cannot be opened gives an
  // empty list.
  std::sort(names.begin(), names.end());
  return names;
}

// The chmod comes first because rm cannot empty a folder that its owner may not write or search.
// Only the status of rm counts. The path stands between single quotes, so it must hold none
// itself.
void remove_directory(const std::string& directory) {
  const std::string command = "chmod -R u+rwx '" + directory + "' 2>/dev/null; rm -rf '" + directory + "'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot remove " + directory);
}

namespace {

long long now_milliseconds() {
  timespec now{};
  // The monotonic clock does not jump when the system time is set, so the deadline holds.
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Reads both pipes to their end without letting either fill up. When the
// group outlives the bound it is killed, and the pipes are read to their end.
bool drain(int out_fd, int err_fd, std::string& out, std::string& err, pid_t group) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open_count = 2;
  char chunk[65536];
  const long long deadline = now_milliseconds() + run_bound_seconds * 1000LL;
  bool killed = false;
  while (open_count > 0) {
    const long long left = deadline - now_milliseconds();
    // The time left is clamped to 0 because poll takes a negative timeout as no limit. After the
    // kill each wait lasts at most 5 seconds.
    const int ready = poll(fds, 2, killed ? 5000 : static_cast<int>(std::max(left, 0LL)));
    if (ready < 0) {
      // A signal only interrupts the wait; the next round works out the time left anew.
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0) {
      if (killed) break;
      // A negative id signals the whole process group, so that a process the child started, which
      // may also hold the pipes open, ends with it.
      kill(-group, SIGKILL);
      killed = true;
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      // poll skips negative descriptors, which is how a finished pipe leaves the set. A hang-up
      // also sets revents, and the read then returns 0 and closes that end.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
      if (got > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(got));
        continue;
      }
      close(fds[i].fd);
      fds[i].fd = -1;
      --open_count;
    }
  }
  // Pipes are still open here only when the loop was left by a break.
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  return killed;
}

}  // namespace

RunOutcome run_program_in(const std::string& directory, const std::string& program,
                          const std::vector<std::string>& arguments) {
  return run_program_prepared(directory, program, arguments, {});
}

// The outcome already holds the files' bytes, so the folder can go before the caller looks at
// them.
RunOutcome run_program(const std::string& program, const Files& files, const std::vector<std::string>& arguments) {
  const std::string directory = make_temporary_directory();
  write_files(directory, files);
  RunOutcome outcome = run_program_in(directory, program, arguments);
  remove_directory(directory);
  return outcome;
}

std::string visible(const std::string& bytes) {
  std::string shown;
  // The loop takes unsigned bytes so that 0xFF prints as <FF> and not as a negative number. A real
  // line break follows <LF>, which keeps a failure message in lines: "12\r\n" shows as 12<CR><LF>.
  for (const unsigned char c : bytes) {
    if (c == '\r') {
      shown += "<CR>";
    } else if (c == '\n') {
      shown += "<LF>\n";
    } else if (c < 0x20 || c >= 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "<%02X>", c);
      shown += code;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

RunOutcome run_program_prepared(const std::string& directory, const std::string& program,
                                const std::vector<std::string>& arguments, const ChildSetup& prepare, int input) {
  int out_pipe[2];
  int err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = spawn({.path = program_path(program),
                             .arguments = arguments,
                             .directory = directory,
                             .input = input,
                             .output = out_pipe[1],
                             .errors = err_pipe[1],
                             .before_exec = prepare});
  // The parent must give up its copies of the write ends, or the reads would never see the end and
  // each run would last until the bound.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (child < 0) throw std::runtime_error("fork failed");
  RunOutcome outcome;
  // Draining comes before waiting: a child that has filled a pipe blocks until someone reads, and
  // would never exit.
  outcome.timed_out = drain(out_pipe[0], err_pipe[0], outcome.screen, outcome.errors, child);
  if (outcome.timed_out) kill(-child, SIGKILL);
  outcome.status = wait_for(child);
  // Read only after the child has ended, so that its last writes are in.
  outcome.files = read_files(directory);
  return outcome;
}

// Keeps the code and hides the address, so "Runtime error 106 at 0001:02AF." compares equal to
// what error_report(106) builds. A report that does not end in CR LF is left as it is and fails
// the comparison.
std::string mask_error_location(const std::string& screen) {
  static const std::regex location("Runtime error ([0-9]{3}) at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
  return std::regex_replace(screen, location, "Runtime error $1 at XXXX:XXXX.\r\n");
}

// Unlike mask_error_location, this needs neither the words before the address nor a line end after
// it.
std::string mask_locations(const std::string& text) {
  static const std::regex location("at [0-9A-F]{4}:[0-9A-F]{4}\\.");
  return std::regex_replace(text, location, "at XXXX:XXXX.");
}

std::vector<std::string> validator_flags_in(const std::string& path) {
  std::istringstream yaml(read_file(path));
  std::vector<std::string> flags;
  const std::string key = "validator_flags:";
  for (std::string line; std::getline(yaml, line);) {
    // The key must start the line, so an indented one is passed over. The rest is split at white
    // space: "validator_flags: a b" gives a and b.
    if (line.rfind(key, 0) != 0) continue;
    std::istringstream words(line.substr(key.size()));
    for (std::string word; words >> word;) flags.push_back(word);
  }
  return flags;
}

std::vector<std::string> joined_files(const std::string& source) {
  std::vector<std::string> files;
  std::istringstream lines(source);
  const std::string banner = "// ---- ";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(banner, 0) == 0) files.push_back(line.substr(banner.size()));
  }
  return files;
}

void expect_each_file_marked(const std::string& source, const std::vector<std::string>& files) {
  const std::regex marked("// ---- ([^\\n]+)\\n#line 1 \"(?:[^\"\\n]*/)?([^/\"\\n]+)\"\\n");
  std::size_t marks = 0;
  for (std::sregex_iterator at(source.begin(), source.end(), marked), end; at != end; ++at) {
    EXPECT_EQ((*at)[1].str(), (*at)[2].str());
    ++marks;
  }
  // A banner without its #line matches nothing and leaves the count short.
  EXPECT_EQ(marks, files.size()) << "a file without its #line";
}

std::string error_report(int code) {
  char digits[12];
  // Padded to three digits, so 5 gives 005. Twelve bytes hold even the longest int with its sign
  // and end.
  std::snprintf(digits, sizeof digits, "%03d", code);
  return std::string("Runtime error ") + digits + " at XXXX:XXXX.\r\n";
}

// Where both hold a name, the bytes of more win.
Files with(Files files, const Files& more) {
  for (const auto& [name, bytes] : more) files[name] = bytes;
  return files;
}

Files without(Files files, const std::string& name) {
  files.erase(name);
  return files;
}

// The expected screen must already be in masked form, as error_report gives it. The files must
// match exactly, so one left over fails as much as one missing.
void expect_outcome(const RunOutcome& outcome, const std::string& screen, int status, const Files& after) {
  EXPECT_FALSE(outcome.timed_out) << "the run outlived " << run_bound_seconds << " s";
  EXPECT_EQ(visible(mask_error_location(outcome.screen)), visible(screen));
  EXPECT_EQ(outcome.errors, "");
  EXPECT_EQ(outcome.status, status);
  EXPECT_EQ(outcome.files, after);
}

void PrintTo(const EndToEndCase& c, std::ostream* out) { *out << c.name; }

void expect_outcome(const RunOutcome& outcome, const EndToEndCase& c) {
  // The case's own files are expected back unchanged, except where results replaces or adds one.
  expect_outcome(outcome, c.screen, c.status, with(c.files, c.results));
}

void expect_run(const EndToEndCase& c) { expect_run_in(make_temporary_directory(), c); }

void expect_run_in(const std::string& directory, const EndToEndCase& c) {
  write_files(directory, c.files);
  // Runs after the files are written, so that it can change their modes or replace them.
  if (c.arrange) c.arrange(directory);
  const RunOutcome outcome = run_program_prepared(directory, c.program, c.arguments, c.in_child);
  remove_directory(directory);
  expect_outcome(outcome, c);
}

const std::vector<CheckerProgram>& checker_programs() {
  // Built at the first call and kept, so references into it stay valid. The rows are filled by
  // position and must follow the order of the struct's fields. Tavik's last two texts repeat
  // numbers of its files: 12 and 3 from tavik.out, 12 and 2 from Tavik.ok; the second text goes
  // with the output "11 3".
  static const std::vector<CheckerProgram> programs = {
      {"tavik",
       "Problema Tavik\r\n",
       "Tavik.ok",
       "tavik.out",
       "Fisier de iesire absent:",
       {{"Tavik.in", "5 3 4\r\n"}, {"Tavik.ok", "12 2\r\n"}, {"tavik.out", "12 3\r\n"}},
       "11 3\r\n",
       "Valoare gresita pentru minim acoperit de panouri:",
       "Lungime candidat: 12 Lungime corecta:12\r\nPanouri date: 4 Panouri candidat: 3 Panouri sursa:2\r\n",
       "Lungime candidat: 11 Lungime corecta:12\r\nPanouri date: 4 Panouri candidat: 3 Panouri sursa:2\r\n"},
      {"zarpa",
       "Problema Zarpa\r\n",
       "Zarpa.ok",
       "zarpa.out",
       "Fisier de iesire absent",
       {{"Zarpa.in", "3 2\r\n"}, {"Zarpa.ok", "1 2 3\r\n4 5 6\r\n"}, {"zarpa.out", "1 2 3\r\n4 5 6\r\n"}},
       "1 2 3\r\n",
       "Numar de linii incorecte pentru matrice:",
       "",
       ""},
      {"olmo",
       "Problema OLMO\r\n",
       "olmo.ok",
       "olmo.out",
       "Fisier de iesire absent",
       {{"olmo.ok", "ab xo\r\ncd\r\n"}, {"olmo.out", "ab xo\r\ncd\r\n"}},
       "ab xo\r\nce\r\n",
       "Mesaj decodificat eronat",
       "",
       ""},
      {"vilmak",
       "Problema VilmaK\r\n",
       "Vilmak.ok",
       "vilmak.out",
       "Fisier de iesire absent",
       {{"Vilmak.ok", "17\r\n"}, {"vilmak.out", "17\r\n"}},
       "18\r\n",
       "Valoare gresita pentru numar de dreptunghiuri",
       "",
       ""},
  };
  return programs;
}

const CheckerProgram& checker_program(const std::string& name) {
  for (const CheckerProgram& program : checker_programs()) {
    if (program.name == name) return program;
  }
  ADD_FAILURE() << "no checker program named \"" << name << "\"";
  // Nothing of that name is built, so a run of it fails as well.
  static const CheckerProgram unknown{};
  return unknown;
}

std::vector<std::string> registry_names() {
  std::vector<std::string> names;
  std::istringstream words(CHECKER_PROGRAM_NAMES);
  for (std::string name; words >> name;) names.push_back(name);
  return names;
}

// verdict_line(3, "Mesaj decodificat eronat", 0) gives "Test 3 Mesaj decodificat eronat 0 puncte"
// and CR LF.
std::string verdict_line(int test, const std::string& message, int points) {
  return "Test " + std::to_string(test) + " " + message + " " + std::to_string(points) + " puncte\r\n";
}

// The points come first here, then the test: 10 points on test 3 give "10 3".
std::string tally_line(int test, int points) { return std::to_string(points) + " " + std::to_string(test) + "\r\n"; }

// The 3 in the arguments, the verdict and the tally is the same test number and must change
// together. The diagnostics are expected on the screen only, not in borderou.rez.
EndToEndCase graded(const CheckerProgram& program, std::string name, Files files, const std::string& message,
                    int points, const std::string& diagnostics) {
  const std::string line = verdict_line(3, message, points);
  return {std::move(name),
          program.name,
          {program.output, "3"},
          std::move(files),
          diagnostics + line,
          0,
          {{"borderou.rez", program.header + line}, {"PUNCTAJ.TXT", tally_line(3, points)}}};
}

// On a run-time error the exit status equals the code, borderou.rez holds just the header, and
// PUNCTAJ.TXT exists but is empty.
EndToEndCase failed(const CheckerProgram& program, std::string name, Files files, int code) {
  return {std::move(name),
          program.name,
          {program.output, "3"},
          std::move(files),
          error_report(code),
          code,
          {{"borderou.rez", program.header}, {"PUNCTAJ.TXT", ""}}};
}

std::string cat(std::initializer_list<std::string_view> pieces) {
  std::string bytes;
  // Appends by length, so a zero byte inside a piece is kept if its view was made with a length; a
  // view of a plain literal stops at the first zero.
  for (const std::string_view piece : pieces) bytes.append(piece);
  return bytes;
}

const char* place_name(Place place) {
  switch (place) {
    case Place::first:
      return "first";
    case Place::middle:
      return "middle";
    case Place::last:
      return "last";
  }
  return "";
}

// Changes exactly one character and keeps the length and the case of a letter: "zarpa" gives
// "aarpa", "zaapa" or "zarpb" for first, middle and last. An 'a' turns into 'b' so that the result
// always differs; an empty name cannot.
std::string near_miss(std::string name, Place place) {
  if (name.empty()) return name;
  const std::size_t at = place == Place::first ? 0 : place == Place::middle ? name.size() / 2 : name.size() - 1;
  char& c = name[at];
  const bool upper = c >= 'A' && c <= 'Z';
  const char a = upper ? 'A' : 'a';
  c = c == a ? static_cast<char>(a + 1) : a;
  return name;
}

// Touches ASCII letters only, whatever the locale: "Tavik.ok" becomes "tAVIK.OK".
std::string swap_case(std::string name) {
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

namespace {

bool set_inode_flag(const std::string& path, int flag, bool on, std::string& why_not) {
  const int descriptor = open(path.c_str(), O_RDONLY);
  int flags = 0;
  // The present flags are read first so that only the one asked for changes. If the open fails,
  // ioctl is not tried and errno still tells why.
  bool done = descriptor >= 0 && ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? flags | flag : flags & ~flag;
    done = ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
  }
  // Taken before the close, which could overwrite errno.
  if (!done) why_not = std::strerror(errno);
  if (descriptor >= 0) close(descriptor);
  return done;
}

}  // namespace

bool set_append_only(const std::string& path, bool on, std::string& why_not) {
  return set_inode_flag(path, FS_APPEND_FL, on, why_not);
}

bool set_immutable(const std::string& path, bool on, std::string& why_not) {
  return set_inode_flag(path, FS_IMMUTABLE_FL, on, why_not);
}

// Stops at the first failure, so the count is also the length of the flagged front part. If the
// third of three paths fails, it returns 2, and clear_append_only(paths, 2) undoes just those.
std::size_t set_all_append_only(const std::vector<std::string>& paths, std::string& why_not) {
  std::size_t flagged = 0;
  while (flagged < paths.size() && set_append_only(paths[flagged], true, why_not)) ++flagged;
  return flagged;
}

void clear_append_only(const std::vector<std::string>& paths, std::size_t count) {
  std::string why_not;
  // Failures are ignored here. An append-only file cannot be deleted, so this has to come before
  // its folder is removed.
  for (std::size_t i = 0; i < count; ++i) set_append_only(paths[i], false, why_not);
}

void standard_output_reader_gone() {
  int ends[2];
  if (pipe(ends) != 0) _exit(125);
  // With the only read end closed, a write to standard output raises SIGPIPE, or fails with EPIPE
  // where that signal is ignored.
  close(ends[0]);
  dup2(ends[1], STDOUT_FILENO);
  close(ends[1]);
  // A harness may have left SIGPIPE at its default; the program must cope.
  signal(SIGPIPE, SIG_DFL);
}
