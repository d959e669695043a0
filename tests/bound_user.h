#pragma once

#include <string>

#include "end_to_end.h"

// Cases about permission bits need a checker that the bits bind. As root that
// is the user nobody (65534), run from a copy of the programs in a folder that
// user can reach, with the case directories made there too: the clone may lie
// in a folder only root may enter (a home folder, a `mktemp -d`). As any other
// user the bits bind the user itself, and the build is run as it is.
class BoundUser {
 public:
  // Empty when the cases can run; otherwise why they cannot, for the skip.
  const std::string& unusable_because() const { return unusable_because_; }
  // The program to run, such as "vilmak": a path for run_program_prepared.
  std::string program(const std::string& name) const;
  // A new case directory that the checker's user can reach.
  std::string make_directory() const;
  // Runs in the checker's process before exec: takes the user's identity.
  ChildSetup become() const;

  BoundUser();
  ~BoundUser();
  BoundUser(const BoundUser&) = delete;
  BoundUser& operator=(const BoundUser&) = delete;

 private:
  bool switches_ = false;  // root: the checker runs as nobody
  std::string copy_;       // the folder of the case directories (and the copy)
  std::string unusable_because_;
};

// Made on first use, removed at the end of the test program.
const BoundUser& bound_user();

// expect_run for the bound user: the case's program run from the copy, in a
// directory of the user's folder, under the user's identity (taken after the
// case's own `in_child`). The caller skips first when the user is unusable.
void expect_run_as_bound_user(EndToEndCase c);
