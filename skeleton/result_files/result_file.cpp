#include "result_files/result_file.h"

#include "status/io_status.h"
#include "text/short_text.h"

void open_result_file(TextFile& file, std::string_view header) {
  append(file);
  const int16_t code = io_result();
  if (code == 0) return;
  if (code != code_file_not_found) {
    set_io_status(code);
    return;
  }
  ShortText first_text;
  first_text.append(header);
  if (!header.empty()) first_text.append("\r\n");
  // Another run may create the file at the same moment: then append to it.
  if (create_new(file, first_text.view()) == CreateOutcome::already_exists) append(file);
}
