#include "process_setup.h"

#include "standard_descriptors.h"
#include "text_file.h"

void prepare_process() {
  prepare_standard_descriptors();
  open_screen();
}
