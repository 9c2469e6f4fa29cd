/*
 * Derives the library folder from the running executable's own path, not the working directory:
 * /opt/m/bin/mivora gives /opt/m/bin, then /opt/m/lib.
 */
#include "install_layout.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace mivora {

std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink writes no terminator, so the returned length bounds the string.
  if (n <= 0) return ".";
  const std::string program(path, static_cast<std::size_t>(n));
  return program.substr(0, program.find_last_of('/'));
}

std::string LibraryFolder() {
  const std::string folder = ProgramFolder();
  return folder.substr(0, folder.find_last_of('/')) + "/lib";
}

std::string ComponentLibraryPath() { return LibraryFolder() + "/libMivoraFileHelper.so"; }

}  // namespace mivora
