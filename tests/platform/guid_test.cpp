/*
 * Checks the GUID functions through their text form: a fixed value is written out and parsed back,
 * malformed text is refused, and new identifiers are compared as strings.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "zyvo/types.h"

namespace {

std::u16string Text(const GUID& g) {
  OLECHAR buffer[39];
  // The returned count includes the null: 38 braces, digits and hyphens, plus one.
  EXPECT_EQ(StringFromGUID2(g, buffer, 39), 39);
  return buffer;
}

TEST(Guid, TextFormIsBracedUpperCaseAndRoundTrips) {
  constexpr GUID g = {0x0123ABCD, 0x4567, 0x89EF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
  EXPECT_EQ(Text(g), u"{0123ABCD-4567-89EF-FEDC-BA9876543210}");
  GUID back{};
  ASSERT_EQ(CLSIDFromString(u"{0123abcd-4567-89ef-fedc-ba9876543210}", &back), S_OK);
  EXPECT_TRUE(IsEqualGUID(back, g));
}

TEST(Guid, BufferTooSmallWritesNothing) {
  OLECHAR buffer[39] = {u'x'};
  EXPECT_EQ(StringFromGUID2(IID_IUnknown, buffer, 38), 0);
  // The marker still stands, so one character too few leaves no partial text behind.
  EXPECT_EQ(buffer[0], u'x');
}

TEST(Guid, MalformedTextIsRefused) {
  GUID g{};
  for (const char16_t* bad : {u"", u"0123ABCD-4567-89EF-FEDC-BA9876543210", u"{0123ABCD-4567-89EF-FEDC-BA9876543210",
                              u"{0123ABCD-4567-89EF-FEDC-BA987654321G}", u"{0123ABCD+4567-89EF-FEDC-BA9876543210}",
                              u"{0123ABCD-4567-89EF-FEDC-BA9876543210}x"}) {
    EXPECT_EQ(CLSIDFromString(bad, &g), CO_E_CLASSSTRING) << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
  }
  EXPECT_EQ(CLSIDFromString(nullptr, &g), CO_E_CLASSSTRING);
}

TEST(Guid, CreatedIdentifiersAreVersionFourAndDistinct) {
  std::set<std::u16string> seen;
  for (int i = 0; i < 100; ++i) {
    GUID g{};
    ASSERT_EQ(CoCreateGuid(&g), S_OK);
    EXPECT_EQ(g.Data3 >> 12, 4);
    // Mask 0xC0 keeps the top two bits, which must be binary 10, the RFC 4122 variant; the top
    // four bits of Data3 hold the version.
    EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
    seen.insert(Text(g));
  }
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
