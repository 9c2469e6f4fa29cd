// Archives made at test time by tools that are not ours: Info-ZIP zip over a
// folder, and Python's zipfile writing members one by one.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "run_program.h"
#include "runtime/utf.h"

namespace mivora::packages::testing {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs statements with `z`, a zipfile.ZipFile writing the archive (and
// `zipfile` imported). Fails the test when Python does.
inline void PythonZip(const fs::path& archive, const std::string& statements) {
  fs::create_directories(archive.parent_path());
  std::string body;
  std::size_t start = 0;
  while (start < statements.size()) {
    std::size_t end = statements.find('\n', start);
    if (end == std::string::npos) end = statements.size();
    body += "    " + statements.substr(start, end - start) + "\n";
    start = end + 1;
  }
  const std::string program = "import sys, warnings, zipfile\nwarnings.simplefilter('ignore')\n"
                              "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n" + body;
  const zyvo::testing::ProgramResult result = zyvo::testing::RunProgram("python3", {"-c", program, archive.string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;
}

// Info-ZIP zip of everything in folder (recursing, explicit folder entries),
// run inside it with the given options.
inline void InfoZip(const fs::path& folder, const fs::path& archive, const std::string& options = "") {
  fs::create_directories(archive.parent_path());
  const std::string command = "cd " + zyvo::testing::ShellQuote(folder.string()) + " && zip -q -r " + options +
                              " " + zyvo::testing::ShellQuote(archive.string()) + " .";
  const zyvo::testing::ProgramResult result = zyvo::testing::RunProgram("/bin/sh", {"-c", command});
  ASSERT_EQ(result.exitCode, 0) << result.output;
}

// Replaces the first occurrence of `from` in the file by `to` (same length).
inline void PatchFile(const fs::path& file, const std::string& from, const std::string& to, int times = 1) {
  std::string bytes = ReadFile(file);
  for (int i = 0; i < times; ++i) {
    const std::size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << "no " << from << " in " << file;
    bytes.replace(at, from.size(), to);
  }
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace mivora::packages::testing
