// Test objects for the automation tests: an object that counts its references
// without ever deleting itself, so a test can watch the count reach zero.
#pragma once

#include "zyvo/types.h"
#include "zyvo/unknown.h"

namespace zyvo::testing {

struct ITestThing : IUnknown {
  virtual int Value() = 0;
};
inline constexpr IID IID_ITestThing = {0x3A1F0C52, 0x6B7D, 0x4E21, {0x9C, 0x11, 0x5D, 0x2E, 0x8A, 0x40, 0x77, 0x13}};
// An interface the object does not have.
inline constexpr IID IID_ITestMissing = {0x3A1F0C53, 0x6B7D, 0x4E21, {0x9C, 0x11, 0x5D, 0x2E, 0x8A, 0x40, 0x77, 0x13}};

}  // namespace zyvo::testing

template <>
struct InterfaceIdOf<zyvo::testing::ITestThing> {
  static constexpr const IID& value = zyvo::testing::IID_ITestThing;
};

namespace zyvo::testing {

class CountingObject final : public InterfaceTable<CountingObject, ITestThing> {
 public:
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override { return --references_; }
  int Value() override { return 42; }

  // References held by others; a Release too many shows as a huge number.
  ULONG References() const { return references_; }

 private:
  ULONG references_ = 0;
};

}  // namespace zyvo::testing
