#pragma once

// The four checkers as the fuzz targets run them: each driver does what its
// program's main does. Only checker_drivers.cpp knows the programs' code.

// Runs `drive` as one whole process would run, inside this one, and gives its
// exit status. Standard output and the working directory are the caller's.
int run_driven(void (*drive)(int argc, char** argv), int argc, char** argv);

void drive_tavik(int argc, char** argv);
void drive_zarpa(int argc, char** argv);
void drive_olmo(int argc, char** argv);
void drive_vilmak(int argc, char** argv);
