#pragma once

#include <string>
#include <vector>

#include "harness.h"

// The four programs with the names they use and one correct answer each, for
// the end-to-end tables that run every program the same way.
struct CheckerProgram {
  std::string name;
  std::string header;     // the score-sheet header line, CR LF included
  std::string reference;  // file names as the program spells them
  std::string output;
  std::string absence;  // the absence message
  Files correct;        // every file of a correctly answered test
  std::string wrong_output;
  std::string wrong_message;
  std::string diagnostics;        // screen lines before the verdict of the correct answer
  std::string wrong_diagnostics;  // the same for the wrong answer
};

inline const std::vector<CheckerProgram>& checker_programs() {
  static const std::vector<CheckerProgram> programs = {
      {"tavik",
       "Problema Tavik\r\n",
       "Tavik.ok",
       "tavik.out",
       "Fisier de iesire absent:",
       {{"Tavik.in", "5 3 4\r\n"}, {"Tavik.ok", "12 2\r\n"}, {"tavik.out", "12 3\r\n"}},
       "11 3\r\n",
       "Valoare gresita pentru minim acoperit de panouri:",
       "Lungime candidat: 12 Lungime corecta:12\r\nPanouri date: 4 Panouri candidat: 3 Panouri sursa:2\r\n",
       "Lungime candidat: 11 Lungime corecta:12\r\nPanouri date: 4 Panouri candidat: 3 Panouri sursa:2\r\n"},
      {"zarpa",
       "Problema Zarpa\r\n",
       "Zarpa.ok",
       "zarpa.out",
       "Fisier de iesire absent",
       {{"Zarpa.in", "3 2\r\n"}, {"Zarpa.ok", "1 2 3\r\n4 5 6\r\n"}, {"zarpa.out", "1 2 3\r\n4 5 6\r\n"}},
       "1 2 3\r\n",
       "Numar de linii incorecte pentru matrice:",
       "",
       ""},
      {"olmo",
       "Problema OLMO\r\n",
       "olmo.ok",
       "olmo.out",
       "Fisier de iesire absent",
       {{"olmo.ok", "ab xo\r\ncd\r\n"}, {"olmo.out", "ab xo\r\ncd\r\n"}},
       "ab xo\r\nce\r\n",
       "Mesaj decodificat eronat",
       "",
       ""},
      {"vilmak",
       "Problema VilmaK\r\n",
       "Vilmak.ok",
       "vilmak.out",
       "Fisier de iesire absent",
       {{"Vilmak.ok", "17\r\n"}, {"vilmak.out", "17\r\n"}},
       "18\r\n",
       "Valoare gresita pentru numar de dreptunghiuri",
       "",
       ""},
  };
  return programs;
}

inline const CheckerProgram& checker_program(const std::string& name) {
  for (const CheckerProgram& program : checker_programs()) {
    if (program.name == name) return program;
  }
  return checker_programs().front();
}

// The verdict line of the screen and the score sheet, CR LF included.
inline std::string verdict_line(int test, const std::string& message, int points) {
  return "Test " + std::to_string(test) + " " + message + " " + std::to_string(points) + " puncte\r\n";
}

// The tally line, CR LF included.
inline std::string tally_line(int test, int points) {
  return std::to_string(points) + " " + std::to_string(test) + "\r\n";
}
