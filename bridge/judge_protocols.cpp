/*
 * Lists the package, CMS and testlib protocols in one constant table whose length is computed from
 * the array.
 */
#include "protocols.h"

#include "cms_protocol.h"
#include "package_protocol.h"
#include "testlib_protocol.h"

namespace {

const JudgeProtocol* const judge_protocols[] = {&package_protocol, &cms_protocol, &testlib_protocol};

}  // namespace

const ProtocolTable protocol_table = {judge_protocols, sizeof judge_protocols / sizeof judge_protocols[0]};
