#pragma once

#include <array>
#include <string>
#include "system/text_view.h"

#include "grade.h"
#include "judge_request.h"

// What every judge protocol is: each one (package_protocol, cms_protocol,
// testlib_protocol) is a unit of its own that fills this in with its call's
// words, its report and its judge-error report, and the table of the three
// (protocols.h) is the only place that chooses between them.

// The words that name each of a request's files in a reason.
struct FileLabels {
  std::string input;
  std::string answer;
  std::string output;
};

// What the report of a verdict did: the exit status, or why it could not be
// made, the reason of the judge error it is then instead.
struct VerdictReport {
  int status = 0;
  std::string judge_error;
};

struct JudgeProtocol {
  Protocol protocol;
  // The call as judge-<name> and judge-bridge take it: judge-bridge's word
  // for the protocol ("" when it takes none), the three paths after the
  // options, the flag groups (a group lists the words of one choice, "a|b";
  // empty past the last; `partial` and `raw` set the request's, the others
  // change nothing), and how the team output is given, after the words.
  TextView bridge_word;
  TextView paths;
  std::array<TextView, 3> flag_groups;
  TextView team_output;
  bool team_on_standard_input;
  // The third path is a feedback folder, which takes the judge errors too
  // (judgeerror.txt).
  bool feedback_folder;
  int judge_error_status;
  FileLabels (*labels)(const JudgeRequest& request);
  // The grade of a verdict.
  VerdictReport (*report_verdict)(const JudgeRequest& request, const Grade& grade);
  // A judge error, or a call refused: `status` is judge_error_status or
  // refusal_status (judge_program.h). Gives the exit status.
  int (*report_judge_error)(const JudgeRequest& request, const std::string& reason, int status);
};
