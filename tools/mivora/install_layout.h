// Where the libraries of the build or installation that this program belongs
// to are: ../lib relative to the program, never a copy elsewhere.
#pragma once

#include <string>

namespace mivora {

std::string ProgramFolder();
std::string LibraryFolder();
std::string ComponentLibraryPath();

}  // namespace mivora
