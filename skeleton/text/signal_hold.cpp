/*
 * Blocks signals for the object's lifetime, then restores the earlier mask.
 */
#include "text/signal_hold.h"

SignalHold::SignalHold() {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &saved_);
}

SignalHold::~SignalHold() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
