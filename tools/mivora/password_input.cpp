/*
 * Reads one line from standard input, switching terminal echo off around the read and restoring
 * the saved settings afterwards; piped input skips both.
 */
#include "password_input.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace mivora {

std::string ReadPassword() {
  termios saved{};
  const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    std::cerr << "Password: " << std::flush;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string password;
  std::getline(std::cin, password);
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::cerr << "\n";
  }
  // A piped line with CRLF ending keeps its carriage return after getline.
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return password;
}

}  // namespace mivora
