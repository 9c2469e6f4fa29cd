// Secrets typed by the user: read from standard input, never from the
// command line, where every user of the machine could read them.
#pragma once

#include <string>

namespace mivora {

// One line of standard input, without its line end. On a terminal the prompt
// goes to standard error first and what is typed is not echoed.
std::string ReadSecretLine(const char* prompt);

}  // namespace mivora
