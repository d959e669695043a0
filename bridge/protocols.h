#pragma once

#include <string>
#include "system/text_view.h"

#include "grade.h"
#include "judge_protocol.h"
#include "judge_request.h"

// The one table of the judge protocols, package, CMS and testlib, and the
// only dispatch on a request's protocol. A request whose protocol is not known
// (judge-bridge given none) is answered as the package protocol answers one
// without a feedback folder: on standard error alone.
const JudgeProtocol& protocol_of(Protocol protocol);

// The protocol that judge-bridge names `word`, or nullptr; and the words it
// knows, in the table's order, joined by `separator` ("kattis, cms").
const JudgeProtocol* protocol_named(TextView word);
std::string bridge_words(TextView separator);

// The reports through the table, within the time bound still: a report that
// an output nobody reads holds back ends at the bound. Each gives the exit
// status for the program to end with.
// - the grade: a verdict in the request's protocol, or its judge error, as
//   also when the verdict cannot be reported;
int report_grade(const JudgeRequest& request, const Grade& grade);
// - a judge error, or a call refused (`status`, as JudgeProtocol's): the
//   first reason begun stands, at the bound too.
int report_judge_error(const JudgeRequest& request, const std::string& reason, int status);
