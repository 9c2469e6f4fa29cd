// MivoraFileHandler: the product family's handler of KML files.
//
//   MivoraFileHandler /registerkml     makes the user's .kml files the family's
//   MivoraFileHandler /unregisterkml   puts back what they were before
//   MivoraFileHandler FILE             hands FILE to the installed product's
//                                      application (exit 1 when none is installed)
#include <unistd.h>

#include <climits>
#include <cstring>
#include <iostream>
#include <string>

#include "kml_association.h"
#include "process/start_program.h"
#include "product_application.h"
#include "zyvo/family_programs.h"

namespace {

std::string OwnPath() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

int Open(const std::string& file) {
  const std::optional<std::string> application = zyvo::filehandler::ProductApplication();
  if (!application) {
    std::cerr << "MivoraFileHandler: no Mivora application is installed to open " << file << "\n";
    return 1;
  }
  if (!zyvo::process::StartProgram(*application, {file})) {
    std::cerr << "MivoraFileHandler: " << *application << " could not be started\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::cerr << "usage: MivoraFileHandler /registerkml | /unregisterkml | FILE\n";
    return 2;
  }
  const std::string word = argv[1];
  if (word == zyvo::family::kRegisterKmlSwitch) return zyvo::filehandler::RegisterKml(OwnPath()) ? 0 : 1;
  if (word == zyvo::family::kUnregisterKmlSwitch) return zyvo::filehandler::UnregisterKml() ? 0 : 1;
  return Open(word);
}
