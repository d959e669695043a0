#pragma once

#include "grade.h"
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
// Never returns.
[[noreturn]] void grade_for_judge(const JudgeRequest& request);

// (judge_program.cpp defines it, where every protocol is known.)

// The same, the grade going to `report`, one protocol's, which never returns:
// the testlib form's single source holds only its own protocol.
using GradeReport = void (*)(const JudgeRequest& request, const Grade& grade);
[[noreturn]] void grade_with_report(const JudgeRequest& request, GradeReport report);
