/*
 * Answers a lone help or version word on the screen instead of grading. show_usage_when_asked
 * classifies the command line, prepares the process so that the screen is open, writes the text
 * and checks that it went out.
 */
#include "run/usage.h"

#include "checkers_version.h"
#include "run/standard_descriptors.h"
#include "run/run_end.h"
#include "text/screen.h"

namespace {

void write_line(TextView text) {
  write_str(screen(), text);
  write_line_end(screen());
}

void write_version(TextView name) {
  write_str(screen(), name);
  write_char(screen(), ' ');
  write_line(checkers_version);
}

void write_usage(const ProgramFiles& files) {
  const TextView name = files.program;
  write_str(screen(), "Usage: ");
  write_str(screen(), name);
  write_line(" WORD N");
  write_str(screen(), "Grades ");
  write_str(screen(), files.output);
  write_str(screen(), " against ");
  write_str(screen(), files.reference);
  // Without an input file the sentence runs straight from the reference name to ", in the current
  // folder".
  if (!files.input.empty()) {
    write_str(screen(), ", with the input ");
    write_str(screen(), files.input);
  }
  write_line(", in the current folder, as test N.");
  write_line("Shows the verdict and appends it to borderou.rez and PUNCTAJ.TXT there.");
  write_line("Only the first byte of N counts, a digit 0 to 9; without one, \"nr test\" and test 0.");
  write_str(screen(), "WORD is not used: the output is always ");
  write_str(screen(), files.output);
  write_line(" of the current folder.");
  write_line("Exit status: 0 after a verdict, the code after \"Runtime error NNN at XXXX:XXXX.\";");
  write_line("the README's table of run-time errors tells the file from the code and the location.");
  write_str(screen(), name);
  write_line(" --help (or -h) shows this text, --version the version; neither touches a file.");
  write_version(name);
}

}  // namespace

// argc counts the program's own name, so 2 means one word; "--help 3" makes it 3 and is graded as
// a normal run.
InfoRequest info_request(int argc, char** argv) { return argc == 2 ? info_word(argv[1]) : InfoRequest::none; }

bool show_usage_when_asked(RunError& error, int argc, char** argv, const ProgramFiles& files) {
  const InfoRequest request = info_request(argc, argv);
  // Returns before prepare_process, which start_test_run then calls itself.
  if (request == InfoRequest::none) return false;
  // True even on failure: the caller must stop, and finds the reason in `error`.
  if (!prepare_process(error)) return true;
  if (request == InfoRequest::version) {
    write_version(files.program);
  } else {
    write_usage(files);
  }
  // The result can be dropped, since a failed write stays in `error` and the run ends here either
  // way.
  check_io(error, RunStep::usage);
  return true;
}
