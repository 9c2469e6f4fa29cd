/*
 * Reads one line from standard input, switching terminal echo off for the read and restoring the
 * saved settings afterwards; piped input skips both steps, and a carriage return left at the end
 * is dropped.
 */
#include "secret_input.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace mivora {

std::string ReadSecretLine(const char* prompt) {
  termios saved{};
  const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    std::cerr << prompt << std::flush;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  std::getline(std::cin, line);
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::cerr << "\n";
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace mivora
