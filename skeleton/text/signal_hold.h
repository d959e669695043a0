#pragma once

#include <signal.h>

// While the result files are being written, a signal must not end the run
// between the two lines: every signal that can be blocked is held from the
// first byte written until both lines are in or taken back, and one that
// arrived meanwhile acts once the hold ends, the files consistent. SIGKILL and
// SIGSTOP cannot be held.
class SignalHold {
 public:
  SignalHold();
  ~SignalHold();  // restores the mask found, so that held signals act now
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t saved_;
};
