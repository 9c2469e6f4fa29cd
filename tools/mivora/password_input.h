// The password of --password-stdin: never a word of the command line, where
// other users' process lists would show it.
#pragma once

#include <string>

namespace mivora {

// One line of standard input, without echo (after a "Password: " prompt on
// standard error) when it is a terminal.
std::string ReadPassword();

}  // namespace mivora
