/*
 * Turns judge-bridge's argument list into a ParsedRequest, with a failure recorded in it when the
 * words cannot be served. Options are consumed first, then the protocol word is matched against
 * protocol_table and the checker name against checker_registry, and the words after them go to
 * parse_paths. The failure texts list the known words from the same tables that the lookups
 * search, so the two agree.
 */
#include "bridge_command_line.h"

#include "system/text_view.h"

#include "checker_registry.h"
#include "judge_command_line.h"
#include "protocols.h"

namespace {

const CheckerEntry* find_checker(TextView name) {
  for (const CheckerEntry& entry : checker_registry) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

std::string known_checkers() {
  std::string list;
  for (const CheckerEntry& entry : checker_registry) list += (list.empty() ? "" : ", ") + std::string(entry.name);
  return list;
}

// The protocol that judge-bridge names `word`, or nullptr; and the words it
// knows, in the table's order, joined by `separator` ("kattis, cms").
const JudgeProtocol* protocol_named(TextView word) {
  for (const JudgeProtocol* entry : protocol_table) {
    // An entry with an empty bridge_word has no form here; without the first test an empty
    // argument would match it.
    if (!entry->bridge_word.empty() && entry->bridge_word == word) return entry;
  }
  return nullptr;
}

std::string bridge_words(TextView separator) {
  std::string words;
  for (const JudgeProtocol* entry : protocol_table) {
    if (entry->bridge_word.empty()) continue;
    if (!words.empty()) words += separator;
    words += entry->bridge_word;
  }
  return words;
}

}  // namespace

ParsedRequest parse_bridge_command_line(int argc, char** argv) {
  ParsedRequest parsed;
  const int at = parse_options(argc, argv, true, parsed);
  if (at >= argc) {
    record_failure(parsed, "no protocol given: the first word must be " + bridge_words(" or "));
    return parsed;
  }
  const TextView word = argv[at];
  JudgeRequest& request = parsed.request;
  const JudgeProtocol* const protocol = protocol_named(word);
  if (protocol == nullptr) {
    record_failure(parsed, "unknown protocol " + std::string(word) + " (known: " + bridge_words(", ") + ")");
    return parsed;
  }
  request.protocol = protocol->protocol;
  // Counted from the protocol word: that word, CHECKER and three paths. With at = 1, argc must be
  // at least 6.
  if (argc - at < 5) {
    record_failure(parsed, "usage: " + usage_line(request.protocol, "judge-bridge", std::string(word) + " CHECKER "));
    return parsed;
  }
  request.checker = find_checker(argv[at + 1]);
  if (request.checker == nullptr) {
    // No return here: parse_paths still reads the paths after an unknown checker.
    record_failure(parsed, "unknown checker " + std::string(argv[at + 1]) + " (known: " + known_checkers() + ")");
  }
  parse_paths(argc, argv, at + 2, true, parsed);
  return parsed;
}

std::string bridge_usage() {
  return "usage: " + usage_line(Protocol::package, "judge-bridge", "kattis CHECKER ") + "\n" +
         "       " + usage_line(Protocol::cms, "judge-bridge", "cms CHECKER ") + "\n" +
         "CHECKER is one of: " +
         known_checkers() + ". Each form grades as the judge program judge-CHECKER does.\n";
}
