#pragma once

#include "grade.h"
#include "judge_protocol.h"
#include "judge_request.h"

// Grades the request's team output with its checker inside this process, on
// the judge's files where they lie: nothing is copied, linked or written but
// the protocol's own feedback. The check's end, a verdict or a run-time
// error, goes to the request's protocol:
// - a verdict is the grade;
// - a run-time error that only the team's bytes can cause (an unreadable
//   number, 106) is checked once more, in this process, with the reference
//   read as the output: when that reaches a verdict the team output is a
//   wrong answer, else it is a judge error with both reports;
// - any other run-time error (a file that cannot be read, no space, no
//   memory) is the judge's.
// The request's files are named as `protocol` names them, and the team output
// is where it gives it.
Grade grade_request(const JudgeRequest& request, const JudgeProtocol& protocol);

// The same in the request's protocol, then the grade reported (report_grade,
// protocols.h, which defines this where every protocol is known); gives the
// exit status.
int grade_for_judge(const JudgeRequest& request);
