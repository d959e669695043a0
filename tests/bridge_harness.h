#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "end_to_end.h"
#include "run/checker_run.h"
#include "scratch_directory.h"

// Runs judge-bridge and the judge programs as a judge does: the judge's files
// under its own names in a private folder, the team output on standard input
// or by path, and what the run shows and leaves afterwards. What a checker
// reads and how it names its files comes from the registry of checkers, so a
// case states only what it tests.

// How the run's standard input is set up: the team output `file`, its bytes
// through a `pipe`, `closed`, a `folder`, the file opened `write_only`; a
// `held_pipe` whose writer writes nothing and closes it only once the run has
// ended, and an `endless_pipe` fed zeros until the run has gone (slowly, so
// that the run's copy of it stays small wherever the test runs).
enum class Input { file, pipe, closed, folder, write_only, held_pipe, endless_pipe };

struct BridgeOutcome {
  int status = -1;              // exit status, or 128 + signal number
  std::string out;              // standard output
  std::string err;              // standard error
  Files feedback;               // files of the feedback folder
  bool temp_left = false;       // something was left in the run's TMPDIR
  bool output_changed = false;  // the team output file is not as it was
};

// The paths of a judge's three files of a test.
struct JudgeFiles {
  std::string input;
  std::string answer;
  std::string output;
};

// A private folder per run: `team.out` (the team output), `feedback/`, and
// `tmp/`, the run's TMPDIR, which must be empty again afterwards.
class Workspace {
 public:
  Workspace();

  const std::string& root() const { return scratch_.path(); }
  std::string feedback() const { return root() + "/feedback"; }
  std::string tmp() const { return root() + "/tmp"; }
  std::string team_output() const { return root() + "/team.out"; }
  // Writes `bytes` as the file `name` of the folder; its path.
  std::string file(const std::string& name, const std::string& bytes) const;
  // Writes the team output, team.out; its path.
  std::string put_team_output(const std::string& bytes) const;
  // Writes a judge's three files: judge.in, judge.ans and team.out.
  JudgeFiles put_judge_files(const std::string& input, const std::string& answer, const std::string& output) const;

 private:
  ScratchDirectory scratch_;
};

// Runs `words` (the first a path) with TMPDIR set to the workspace's tmp/ and
// JUDGE_BRIDGE to the built bridge; standard input per `input`. The feedback
// folder starts empty. The run is bounded: past 60 s it is killed and the test
// fails.
BridgeOutcome run_bridge(const Workspace& work, const std::vector<std::string>& words, Input input = Input::file);

// The registry's row of the checker `name`; any other name fails the test.
const CheckerConfig& checker_config(const std::string& name);

// The first checker of the registry that reads a test's input.
std::string checker_reading_an_input();

// The files of a harness's case as a judge holds them (put_judge_files), from
// the files the checker's config names in the case, each of which the case
// must hold; the input is /dev/null for a checker that reads none.
JudgeFiles judge_files_of_case(const Workspace& work, const std::string& checker, const Files& case_files);

// A generated problem package's sample: its input and its answer.
std::string test_input(const std::string& package);
std::string test_answer(const std::string& package);

// The validator flags of the package's problem.yaml, in order.
std::vector<std::string> validator_flags(const std::string& package);

// The problem-package call of the package's judge program, with its
// validator flags: judge-NAME in ans feedback [flags...] < team.out.
std::vector<std::string> kattis_call(const Workspace& work, const std::string& package,
                                     const std::vector<std::string>& more_flags = {});

// judge-bridge cms CHECKER on the package's sample and the workspace's team.out.
std::vector<std::string> cms_call(const Workspace& work, const std::string& package,
                                  const std::vector<std::string>& more_flags = {});

// A judge program's CMS call under the names CMS gives the files: copies of
// `input`, `answer` and `output` in the workspace's folder box/.
std::vector<std::string> cms_box_call(const Workspace& work, const std::string& judge, const std::string& input,
                                      const std::string& answer, const std::string& output);
