/*
 * Helpers that read the target word, create the test object and print aligned result lines.
 */
#include "connection_test_calls.h"

#include <iostream>

#include "common/cli.h"
#include "library_objects.h"
#include "runtime/status_names.h"

namespace mivora {

std::string TargetWord(const std::vector<std::string>& words) {
  const Args args(words, {}, {});
  args.ExpectPositional(0, 1);
  return args.positional().empty() ? std::string() : args.positional()[0];
}

zyvo::ComPtr<IConnectionTest> CreateConnectionTest() {
  zyvo::ComPtr<IConnectionTest> test;
  // A failure is only reported here; the returned pointer is then null, which callers must check.
  const HRESULT hr = CreateLibraryObject(CLSID_ConnectionTest, &test);
  if (FAILED(hr)) ReportFailure("creating the connection test", hr);
  return test;
}

void PrintField(const std::string& label, const std::string& value) {
  // Values start in the tenth column: "status" gets three spaces, while a label of nine or more
  // characters gets one.
  std::cout << label << std::string(label.size() < 9 ? 9 - label.size() : 1, ' ') << value << "\n";
}

void PrintStatus(HRESULT status) { PrintField("status", zyvo::DescribeStatus(status)); }

}  // namespace mivora
