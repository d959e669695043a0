/*
 * Finds a help or version request among the arguments, then writes its answer and settles the exit
 * status.
 */
#include "info_answer.h"

#include "checkers_version.h"
#include "report_text.h"

InfoRequest info_request_anywhere(int argc, char** argv) {
  InfoRequest info = InfoRequest::none;
  for (int index = 1; index < argc; ++index) {
    const InfoRequest asked = info_word(argv[index]);
    if (asked == InfoRequest::help) return asked;
    // The search goes on, since a help word further along still wins.
    if (asked == InfoRequest::version) info = asked;
  }
  return info;
}

StepEnd answer_info_request(InfoRequest info, const std::string& program, const std::string& usage,
                            int status_among_words, bool alone, int output) {
  const std::string text = info == InfoRequest::help ? usage : program + " " + std::string(checkers_version) + "\n";
  const bool written = write_text(output, text);
  // Among other words, a failed write does not change the status.
  if (!alone) return {true, status_among_words};
  return {true, written ? 0 : 1};
}
