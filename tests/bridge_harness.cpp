/*
 * Runs judge programs as child processes on prepared files and collects what they leave behind. A
 * Workspace supplies the folders; the call builders such as kattis_call and cms_call turn a
 * package into a command line, which run_bridge starts with the chosen kind of standard input. A
 * thread feeds a pipe where one is needed, and after the child has ended the outcome is read back
 * from the files. Helpers over the checker registry pick the files that a given checker reads.
 * Mistakes in the setup are recorded as test failures.
 */
#include "bridge_harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "checker_registry.h"

namespace {

const std::string packages_dir = PACKAGES_DIR;

bool folder_is_empty(const std::string& path) {
  DIR* listing = opendir(path.c_str());
  // A folder that cannot be listed counts as not empty, so run_bridge then reports temporary files
  // as left over.
  if (listing == nullptr) return false;
  int entries = 0;
  while (readdir(listing) != nullptr) ++entries;
  closedir(listing);
  // readdir also lists "." and "..", so an empty folder gives two entries.
  return entries == 2;
}

bool is_piped(Input input) { return input == Input::pipe || input == Input::held_pipe || input == Input::endless_pipe; }

// The descriptor that becomes standard input when it is not a pipe; -1 for
// /dev/null or none.
int open_input(const Workspace& work, Input input) {
  if (input == Input::file) return open(work.team_output().c_str(), O_RDONLY | O_CLOEXEC);
  // Reading from a folder fails although the descriptor is valid; the write-only descriptor below
  // fails for want of read access.
  if (input == Input::folder) return open(work.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (input == Input::write_only) return open(work.team_output().c_str(), O_WRONLY | O_CLOEXEC);
  return -1;
}

// The writer of a piped standard input, running while the program does; none
// for a held pipe, which stays open and silent.
std::thread feed_pipe(Input input, int writer, const std::string& bytes) {
  // Sends zeros until a write fails, which happens once the program has closed its end. With
  // SIGPIPE held, that shows as an error from write instead of a signal that ends the tests.
  if (input == Input::endless_pipe) {
    return std::thread([writer] {
      hold_sigpipe_in_this_thread();
      const std::string zeros(65536, '\0');
      while (write(writer, zeros.data(), zeros.size()) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      close(writer);
    });
  }
  // The thread keeps a reference to `bytes`, so the caller's string must outlive it; run_bridge
  // joins the thread before its own string goes away.
  if (input == Input::pipe) {
    // A program that stops reading ends the write.
    return std::thread([writer, &bytes] {
      hold_sigpipe_in_this_thread();
      std::size_t done = 0;
      while (done < bytes.size()) {
        // A pipe may take part of the bytes, so each round goes on from what has been written so
        // far.
        const ssize_t put = write(writer, bytes.data() + done, bytes.size() - done);
        if (put <= 0) break;
        done += static_cast<std::size_t>(put);
      }
      // Closing the writer is what lets the program see the end of its input.
      close(writer);
    });
  }
  // A thread object with nothing to run is not joinable, which run_bridge checks before it joins.
  return {};
}

void empty_folder(const std::string& folder) {
  for (const auto& [name, bytes] : read_files(folder)) unlink((folder + "/" + name).c_str());
}

std::string package_path(const std::string& package) { return packages_dir + "/" + package; }

}  // namespace

Workspace::Workspace() {
  EXPECT_TRUE(make_folder(feedback(), 0755));
  EXPECT_TRUE(make_folder(tmp(), 0700));
}

std::string Workspace::file(const std::string& name, const std::string& bytes) const {
  write_files(root(), {{name, bytes}});
  return root() + "/" + name;
}

std::string Workspace::put_team_output(const std::string& bytes) const { return file("team.out", bytes); }

JudgeFiles Workspace::put_judge_files(const std::string& input, const std::string& answer,
                                      const std::string& output) const {
  return {file("judge.in", input), file("judge.ans", answer), put_team_output(output)};
}

BridgeOutcome run_bridge(const Workspace& work, const std::vector<std::string>& words, Input input) {
  const std::string team = work.team_output();
  // Read before the run for two uses: as the bytes fed to a pipe, and for comparison afterwards,
  // to tell whether the program changed the file.
  const std::string team_bytes = read_file(team);
  // Files left by an earlier run in the same workspace would otherwise appear in this outcome.
  empty_folder(work.feedback());
  const std::string out_path = work.root() + "/stdout";
  const std::string err_path = work.root() + "/stderr";
  int feed[2] = {-1, -1};
  const bool piped = is_piped(input);
  if (piped && pipe(feed) != 0) ADD_FAILURE() << "pipe failed";
  // putenv keeps a pointer to the string it is given and makes no copy, so both strings are
  // modifiable locals that live past the spawn.
  std::string bridge = "JUDGE_BRIDGE=" + program_path("judge-bridge");
  std::string tmpdir = "TMPDIR=" + work.tmp();

  const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int in = open_input(work, input);
  const pid_t child = spawn({.path = words.front(),
                             .arguments = {words.begin() + 1, words.end()},
                             .input = piped ? feed[0] : in,
                             .output = out,
                             .errors = err,
                             .before_exec = [&] {
                               // Closed in the child just before exec, so the program starts with
                               // no descriptor 0 at all, unlike the /dev/null case.
                               if (input == Input::closed) close(STDIN_FILENO);
                               putenv(bridge.data());
                               putenv(tmpdir.data());
                             }});
  for (const int descriptor : {out, err, in}) {
    if (descriptor >= 0) close(descriptor);
  }
  // The parent must give up its reading end. While it stayed open, a feeding thread would block on
  // a full pipe after the program had gone, and the join below would wait for ever.
  if (piped) close(feed[0]);
  std::thread writer = feed_pipe(input, feed[1], team_bytes);
  BridgeOutcome outcome;
  const int status = wait_within(child, std::chrono::seconds(60));
  if (status < 0) ADD_FAILURE() << "the bridge ran past 60 s";
  // Joined after the wait, when a writer still blocked on the ended program gets its error and
  // finishes.
  if (writer.joinable()) writer.join();
  // Kept open until the program has ended, so that during the run it saw neither bytes nor the end
  // of its input.
  if (input == Input::held_pipe) close(feed[1]);
  outcome.status = status;
  outcome.out = read_file(out_path);
  outcome.err = read_file(err_path);
  outcome.feedback = read_files(work.feedback());
  outcome.temp_left = !folder_is_empty(work.tmp());
  outcome.output_changed = read_file(team) != team_bytes;
  return outcome;
}

const CheckerConfig& checker_config(const std::string& name) {
  for (const CheckerEntry& entry : checker_registry) {
    if (entry.name == name) return *entry.config;
  }
  ADD_FAILURE() << "no checker named \"" << name << "\" in the registry";
  // The failure is already recorded; the first entry is returned just to give the reference
  // something to name. The registry must not be empty.
  return *checker_registry[0].config;
}

std::string checker_reading_an_input() {
  for (const CheckerEntry& entry : checker_registry) {
    if (!entry.config->input_name.empty()) return std::string(entry.name);
  }
  ADD_FAILURE() << "no checker of the registry reads an input";
  return std::string(checker_registry[0].name);
}

JudgeFiles judge_files_of_case(const Workspace& work, const std::string& checker, const Files& case_files) {
  const CheckerConfig& config = checker_config(checker);
  // A file that the checker reads but the case lacks fails the test and stands as empty text, so
  // the remaining files are still written.
  const auto bytes_of = [&](std::string_view name) {
    const auto found = case_files.find(std::string(name));
    if (found != case_files.end()) return found->second;
    ADD_FAILURE() << "the case has no " << name << ", which " << checker << " reads";
    return std::string();
  };
  const std::string input = config.input_name.empty() ? std::string() : bytes_of(config.input_name);
  JudgeFiles files = work.put_judge_files(input, bytes_of(config.reference_name), bytes_of(config.output_name));
  // A checker without an input still gets an empty judge.in in the workspace, but the call is
  // given /dev/null in its place.
  if (config.input_name.empty()) files.input = "/dev/null";
  return files;
}

std::string test_input(const std::string& package) { return package_path(package) + "/data/sample/1.in"; }
std::string test_answer(const std::string& package) { return package_path(package) + "/data/sample/1.ans"; }

std::vector<std::string> validator_flags(const std::string& package) {
  return validator_flags_in(package_path(package) + "/problem.yaml");
}

// The words are the judge, input, answer and feedback folder, then the package's own flags, then
// the extra ones. The team's output is not among them: it has to come through standard input, so
// run_bridge needs an Input that supplies it.
std::vector<std::string> kattis_call(const Workspace& work, const std::string& package,
                                     const std::vector<std::string>& more_flags) {
  std::vector<std::string> words = {program_path("judge-" + package), test_input(package), test_answer(package),
                                    work.feedback()};
  for (const std::string& flag : validator_flags(package)) words.push_back(flag);
  words.insert(words.end(), more_flags.begin(), more_flags.end());
  return words;
}

// Here the team's output is named by path as the last fixed word, so this call does not depend on
// standard input for it.
std::vector<std::string> cms_call(const Workspace& work, const std::string& package,
                                  const std::vector<std::string>& more_flags) {
  std::vector<std::string> words = {
      program_path("judge-bridge"), "cms", package, test_input(package), test_answer(package), work.team_output()};
  words.insert(words.end(), more_flags.begin(), more_flags.end());
  return words;
}

// Copies the three files into one folder under fixed names and passes those paths, in the order
// input, correct output, user output.
std::vector<std::string> cms_box_call(const Workspace& work, const std::string& judge, const std::string& input,
                                      const std::string& answer, const std::string& output) {
  const std::string box = work.root() + "/box";
  struct stat info{};
  // The box is made once per workspace; a later call finds it there and puts its files into the
  // same folder.
  if (stat(box.c_str(), &info) != 0) {
    EXPECT_TRUE(make_folder(box, 0755));
  }
  write_files(box, {{"input.txt", read_file(input)},
                    {"correct_output.txt", read_file(answer)},
                    {"user_output.txt", read_file(output)}});
  return {judge, box + "/input.txt", box + "/correct_output.txt", box + "/user_output.txt"};
}
