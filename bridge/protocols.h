#pragma once

#include <cstddef>
#include <string>

#include "grade.h"
#include "judge_protocol.h"
#include "judge_request.h"

// The judge protocols a program takes, in one table per form, and the only
// dispatch on a request's protocol: package, CMS and testlib for judge-bridge
// and judge-<name> (judge_protocols.cpp), the package protocol alone for a
// package's output validator (package_form_protocols.cpp). A program links
// one of them.
struct ProtocolTable {
  const JudgeProtocol* const* entries;
  std::size_t size;
  const JudgeProtocol* const* begin() const { return entries; }
  const JudgeProtocol* const* end() const { return entries + size; }
};
extern const ProtocolTable protocol_table;

// A request whose protocol is not in the table (judge-bridge given none) is
// answered as the table's first, the package protocol, answers one without a
// feedback folder: on standard error alone.
const JudgeProtocol& protocol_of(Protocol protocol);

// The reports through the table, within the time bound still: a report that
// an output nobody reads holds back ends at the bound. Each gives the exit
// status for the program to end with.
// - the grade: a verdict in the request's protocol, or its judge error, as
//   also when the verdict cannot be reported;
int report_grade(const JudgeRequest& request, const Grade& grade);
// - a judge error, or a call refused (`status`, as JudgeProtocol's): the
//   first reason begun stands, at the bound too.
int report_judge_error(const JudgeRequest& request, const std::string& reason, int status);
