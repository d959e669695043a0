#pragma once

#include <cstdint>
#include "system/text_view.h"

#include "text/text_file.h"

// The result files, shared by every run grading in their directory: a run
// opens each for appending, or creates it with its header, and closes the two
// as one at the verdict, taking back a line that the other file could not
// get (descriptor_write.h).

constexpr TextView score_sheet_name = "borderou.rez";
constexpr TextView tally_name = "PUNCTAJ.TXT";

// Opens an existing file for writing at its end, never creating it (2 when it
// is missing). A disk file whose last 128 bytes hold a 0x1A is first cut just
// before the first of them, under the file's lock (5 when the bounded wait for
// it runs out). Only a regular file or a character device is taken: a FIFO, a
// socket or a block device is refused (5). A device is never locked: its lock
// would be shared by every process of the machine. Its text, as a disk file's,
// is written at the close.
void append(TextFile& file);
// The cut alone, on a descriptor open for reading and writing: 0, or the
// host's failure code when the file's tail cannot be read or cut.
int16_t cut_at_end_mark(int descriptor);

// Creates the file for writing only when no entry of its name exists, holding
// `first_text` from the moment the name appears, so that a run appending at
// the same moment never sees it without that text. A name that is a symbolic
// link to nothing yet gets the file at the link's end (3 for a chain of more
// than 40 links). The ways, tried in this order from `first_way` on (a test
// picks the one it runs), each passing to the next where the file system
// refuses it:
// - unnamed: written as a file without a name (O_TMPFILE) that is then linked
//   to its own name through /proc, so that a run killed at any moment leaves
//   no temporary file;
// - unnamed_by_descriptor: the same, linked from the descriptor itself, where
//   there is no /proc (a privilege some hosts grant);
// - temporary_linked: written under a temporary name in the same directory,
//   then hard-linked to its own, which fails when the name is taken;
// - temporary_renamed: the same, renamed to its own without replacing, where
//   there are no hard links;
// - exclusive: the name created exclusively, for an empty first text only: an
//   empty file is whole from the moment it appears, while a text written after
//   the name appears could follow another run's line.
// A text that no way can make appear whole is not written: the creation fails (5).
enum class CreateOutcome { created, already_exists, failed };
enum class CreationWay { unnamed, unnamed_by_descriptor, temporary_linked, temporary_renamed, exclusive };
CreateOutcome create_new(TextFile& file, TextView first_text, CreationWay first_way = CreationWay::unnamed);

// Opens a result file for appending. Only when it does not exist (code 2) is it
// created, holding `header` as its first line when the header is not empty.
// Any other failure, of the append or of the creation, is left in the status
// for the caller's check: an existing file is never truncated.
void open_result_file(TextFile& file, TextView header);

// Closes two files open for writing as one: both are locked (once when they
// are one file), the first's text is written, then the second's. When the
// second's cannot be written, the first's is taken back while its lock is
// still held, so that either both files get their text or neither does. A
// device, whose text cannot be taken back, is written after a disk file.
void close_pair(TextFile& first, TextFile& second);
