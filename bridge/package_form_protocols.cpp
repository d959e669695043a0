#include "protocols.h"

#include "package_protocol.h"

namespace {

// A package's output validator is called in the package protocol alone.
const JudgeProtocol* const package_form_protocols[] = {&package_protocol};

}  // namespace

const ProtocolTable protocol_table = {package_form_protocols, 1};
