#pragma once

// Result files are shared by every run grading in their directory. A run
// holds a file's exclusive lock only while it opens the file (the cut at an
// end mark included) and while it writes its line at the close, never while it
// checks, so a run that reads a huge output holds up no other run. A wait for
// another run's lock is bounded.

constexpr int lock_wait_seconds = 30;

// Takes the exclusive lock of an open regular file, waiting at most
// lock_wait_seconds for another holder; false when the wait ran out or the
// host refused the lock. On a file system that cannot lock, the run goes on
// without the lock (true).
bool lock_file(int descriptor);

void unlock_file(int descriptor);
