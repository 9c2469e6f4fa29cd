/*
 * Prints each result to standard output as it comes, with std::endl flushing every line.
 */
#include "result_text.h"

#include <iostream>

namespace mivora::connection_test {

ResultText::ResultText() { std::cout << "Mivora Connection Test" << std::endl; }

void ResultText::Show(Step step, const std::string& text) {
  std::string indented;
  // Two spaces after each line break keep continuation lines under their heading.
  for (char c : text) indented += c == '\n' ? std::string("\n  ") : std::string(1, c);
  std::cout << StepName(step) << ": " << indented << std::endl;
}

void ResultText::Finished(bool everyTestRan) {
  std::cout << (everyTestRan ? "All tests have run." : "Stopped.") << std::endl;
}

}  // namespace mivora::connection_test
