/*
 * Finds a request's entry in the linked protocol table and reports through its function pointers.
 * A verdict that cannot be reported goes on as a judge error.
 */
#include "protocols.h"

#include "judge_grading.h"
#include "time_bound.h"

// The first entry answers a request of no known protocol.
const JudgeProtocol& protocol_of(Protocol protocol) {
  for (const JudgeProtocol* entry : protocol_table) {
    if (entry->protocol == protocol) return *entry;
  }
  // Needs a table with at least one entry, since the first is dereferenced unchecked.
  return **protocol_table.begin();
}

int grade_for_judge(const JudgeRequest& request) {
  return report_grade(request, grade_request(request, protocol_of(request.protocol)));
}

int report_grade(const JudgeRequest& request, const Grade& grade) {
  time_bound_reporting();
  const JudgeProtocol& protocol = protocol_of(request.protocol);
  if (grade.kind == Grade::Kind::judge_error) {
    return report_judge_error(request, grade.reason, protocol.judge_error_status);
  }
  const VerdictReport reported = protocol.report_verdict(request, grade);
  // A report with a reason loses its own status: the package protocol's 0 for an unwritable folder
  // ends as its judge error status, 1.
  if (reported.judge_error.empty()) return reported.status;
  return report_judge_error(request, reported.judge_error, protocol.judge_error_status);
}

int report_judge_error(const JudgeRequest& request, const std::string& reason, int status) {
  time_bound_reason_given();
  return protocol_of(request.protocol).report_judge_error(request, reason, status);
}
