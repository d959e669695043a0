#pragma once

// A judge program's grading written out plainly, for the judge fuzz targets:
// what a judge reads back after one call (the exit status, standard output,
// standard error and the feedback folder), from the rules the README gives
// the judge programs, over the checker's own model (<name>_model.cpp) run
// under the contest's rules. Nothing here includes the programs' headers.
//
// - The check: the checker's legacy verdict on the files with every lone LF
//   (one that no CR comes right before) made CR LF; with `raw`, on the bytes
//   as they are. Test 0, no result files, and the output is never absent.
// - A number the check reads from the judge's answer or input file where
//   that file's readable text has ended is the judge's fault: a judge error.
// - A run-time error 106 is checked once more with the answer read as the
//   output: a verdict then makes the team output a wrong answer by its bytes,
//   another failure is a judge error. Any other run-time error is the judge's.
// - Problem packages: 42 for 10 points, or 1 to 9 with `partial`, else 43;
//   judgemessage.txt holds the verdict line and LF, score.txt the points and
//   LF on every accepted run with `partial`; a judge error is 1 with one line
//   in judgeerror.txt, and on standard error after "judge error: ". Nothing
//   else on standard output or standard error.
// - CMS: exit 0, the score points / 10 with one decimal on standard output,
//   the message on standard error, each one line; a judge error is 1, nothing
//   on standard output and "judge error: " with the reason on standard error.
// - testlib's call: nothing on standard output; 10 points exit 0 with
//   "ok MESSAGE", 0 points exit 1 with "wrong answer MESSAGE", 1 to 9 exit 7
//   with "points N" and the message on the next line, each line ending in LF
//   on standard error; a judge error exits 3 with "FAIL " and the reason. With
//   a result file, standard error holds an empty line and "See file to check
//   exit message", and the file the message alone ("N MESSAGE" for points, the
//   reason for a failure), or with -appes testlib's XML line.

#include <string>
#include <string_view>
#include <vector>

#include "run_model.h"

namespace model {

// Every LF that no CR comes right before, as CR LF.
inline std::string lone_line_feeds_as_cr_lf(std::string_view bytes) {
  std::string converted;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) converted += '\r';
    converted += bytes[i];
  }
  return converted;
}

struct JudgeFiles {
  std::string output;
  std::string answer;
  std::string input;
};

// How the legacy check of one set of files ends.
struct CheckEnd {
  enum class Kind { verdict, run_time_error, answer_ended, input_ended } kind = Kind::verdict;
  int points = 0;
  std::string message;
  int code = 0;
  std::size_t missing_number = 0;  // a judge file that ended: which of its numbers was asked for
};

inline CheckEnd legacy_check(const JudgeFiles& files, bool raw) {
  const auto bytes = [raw](const std::string& text) { return raw ? text : lone_line_feeds_as_cr_lf(text); };
  const CheckerNames& names = checker_model.names;
  Directory directory = {{std::string(names.reference), bytes(files.answer)},
                         {std::string(names.output), bytes(files.output)}};
  if (!names.input.empty()) directory[std::string(names.input)] = bytes(files.input);
  ModelRun run(directory, {"output", "0"});
  Ending ending = checker_model.run(run);
  // The first number read past a judge file's end ends the run there.
  if (run.input.read_past_end) return {CheckEnd::Kind::input_ended, 0, {}, 0, run.input.numbers_read + 1};
  if (run.reference.read_past_end) return {CheckEnd::Kind::answer_ended, 0, {}, 0, run.reference.numbers_read + 1};
  if (ending.error == 0 && run.status != 0) ending = run_error(run.status);
  if (ending.error != 0) return {CheckEnd::Kind::run_time_error, 0, {}, ending.error};
  return {CheckEnd::Kind::verdict, ending.points, ending.message};
}

// How the files are named in a judge error's reason.
struct FileLabels {
  std::string input;
  std::string answer;
  std::string output;
};

// The grade a judge gets: a verdict (the line as judgemessage.txt shows it)
// or a judge error, whose reason must name each of `reason_names`.
struct JudgeGrade {
  bool judge_error = false;
  int points = 0;
  std::string message;
  std::string line;
  std::vector<std::string> reason_names;
};

inline JudgeGrade judge_error_naming(std::vector<std::string> names) { return {true, 0, {}, {}, std::move(names)}; }

inline std::string runtime_error_text(int code) { return "Runtime error " + std::to_string(1000 + code).substr(1); }

// A judge file that ended too soon: the reason names it and the number missing.
inline JudgeGrade ended_too_soon(const CheckEnd& end, const FileLabels& labels) {
  const std::string& file = end.kind == CheckEnd::Kind::input_ended ? labels.input : labels.answer;
  return judge_error_naming({file, "number " + std::to_string(end.missing_number) + ","});
}

inline JudgeGrade judge_grade(const JudgeFiles& files, bool raw, const FileLabels& labels) {
  const CheckEnd first = legacy_check(files, raw);
  switch (first.kind) {
    case CheckEnd::Kind::input_ended:
    case CheckEnd::Kind::answer_ended:
      return ended_too_soon(first, labels);
    case CheckEnd::Kind::verdict:
      return {false, first.points, first.message,
              first.message + " " + std::to_string(first.points) + " puncte", {}};
    case CheckEnd::Kind::run_time_error:
      break;
  }
  if (first.code != 106) return judge_error_naming({labels.answer, runtime_error_text(first.code)});
  const CheckEnd again = legacy_check({files.answer, files.answer, files.input}, raw);
  if (again.kind == CheckEnd::Kind::input_ended || again.kind == CheckEnd::Kind::answer_ended) {
    return ended_too_soon(again, labels);
  }
  if (again.kind == CheckEnd::Kind::run_time_error) {
    return judge_error_naming({labels.answer, runtime_error_text(106), runtime_error_text(again.code)});
  }
  const std::string message = "Runtime error 106 (invalid number) on this output: wrong answer";
  return {false, 0, message, message, {}};
}

// What the judge reads back. A judge error's reason is the program's own
// text: only that it is one line naming `reason_names` is known.
struct JudgeOutcome {
  int status = 0;
  std::string standard_output;
  std::string standard_error;
  Directory feedback;
  bool judge_error = false;
  std::vector<std::string> reason_names;
  std::string result;        // testlib's result file
  bool result_file = false;  // testlib's call named one
  bool appes = false;        // and asked for the XML line
};

inline JudgeOutcome package_outcome(const JudgeGrade& grade, bool partial) {
  if (grade.judge_error) return {1, {}, {}, {}, true, grade.reason_names};
  const bool accepted = grade.points == 10 || (partial && grade.points >= 1);
  JudgeOutcome outcome{accepted ? 42 : 43, {}, {}, {{"judgemessage.txt", grade.line + "\n"}}};
  if (accepted && partial) outcome.feedback["score.txt"] = std::to_string(grade.points) + "\n";
  return outcome;
}

inline JudgeOutcome cms_outcome(const JudgeGrade& grade) {
  if (grade.judge_error) return {1, {}, {}, {}, true, grade.reason_names};
  const std::string score = grade.points == 10 ? "1.0" : "0." + std::to_string(grade.points);
  return {0, score + "\n", grade.message + "\n", {}};
}

inline constexpr std::string_view see_result_file = "\nSee file to check exit message\n";

// testlib's XML text: &, <, > and " as entities, each byte below 0x20 a dot.
inline std::string xml_text(std::string_view text) {
  std::string escaped;
  for (const char byte : text) {
    switch (byte) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += static_cast<unsigned char>(byte) < 0x20 ? '.' : byte;
    }
  }
  return escaped;
}

inline JudgeOutcome testlib_outcome(const JudgeGrade& grade, bool result_file, bool appes) {
  JudgeOutcome outcome;
  outcome.result_file = result_file;
  outcome.appes = appes;
  if (grade.judge_error) {
    outcome.status = 3;
    outcome.judge_error = true;
    outcome.reason_names = grade.reason_names;
    return outcome;
  }
  const bool full = grade.points == 10;
  const bool wrong = grade.points == 0;
  const std::string points = std::to_string(grade.points);
  outcome.status = full ? 0 : wrong ? 1 : 7;
  if (!result_file) {
    outcome.standard_error = full    ? "ok " + grade.message + "\n"
                             : wrong ? "wrong answer " + grade.message + "\n"
                                     : "points " + points + "\n" + grade.message + "\n";
    return outcome;
  }
  outcome.standard_error = std::string(see_result_file);
  const std::string text = full || wrong ? grade.message : points + " " + grade.message;
  if (!appes) {
    outcome.result = text;
    return outcome;
  }
  const std::string attributes = full    ? "outcome = \"accepted\""
                                 : wrong ? "outcome = \"wrong-answer\""
                                         : "outcome = \"points\" points = \"" + points + ".0\"";
  outcome.result = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><result " + attributes + ">" + xml_text(text) +
                   "</result>\n";
  return outcome;
}

}  // namespace model
