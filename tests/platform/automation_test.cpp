// Automation strings and the lifetime of variants (clear and copy).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "automation_test_objects.h"
#include "zyvo/automation.h"

namespace {

using zyvo::testing::CountingObject;

// Tests how BSTRs are allocated, resized and converted to and from UTF-8, then what VariantClear
// and VariantCopy do with the values a VARIANT owns. A BSTR points at its first character, with a
// four-byte length in bytes just before it; PrefixOf reads that length with memcpy and needs a
// non-null string. The variant tests get their values from StringVariant, ObjectVariant and
// ByteArrayVariant, whose results own a string, a reference or an array until they are cleared.
// Object lifetimes are asserted through the count in CountingObject.
std::uint32_t PrefixOf(BSTR text) {
  std::uint32_t prefix;
  std::memcpy(&prefix, reinterpret_cast<const char*>(text) - sizeof prefix, sizeof prefix);
  return prefix;
}

// A null BSTR has length 0 and so gives an empty view. The view is valid only until the string is
// freed or reallocated.
std::u16string_view View(BSTR text) { return {text, SysStringLen(text)}; }

TEST(AutomationString, LengthPrefixCountsBytesAndEmbeddedNullsSurvive) {
  constexpr char16_t kText[] = u"a\0b";
  // Three characters of two bytes make a prefix of 6. The terminator is not counted, yet it must
  // be there at index 3.
  BSTR text = SysAllocStringLen(kText, 3);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(PrefixOf(text), 6u);
  EXPECT_EQ(SysStringByteLen(text), 6u);
  EXPECT_EQ(SysStringLen(text), 3u);
  EXPECT_EQ(View(text), std::u16string_view(kText, 3));
  EXPECT_EQ(text[3], u'\0');
  SysFreeString(text);

  // Read as a C string, the same text stops at the first null.
  BSTR shortened = SysAllocString(kText);
  EXPECT_EQ(SysStringLen(shortened), 1u);
  SysFreeString(shortened);
}

TEST(AutomationString, NullAndEmptyAreBothEmpty) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);

  // An empty source still gives an allocation with a zero prefix and a terminator, while a null
  // source gives null. Callers can tell the two apart only by the pointer, since both have length
  // 0.
  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  EXPECT_EQ(PrefixOf(empty), 0u);
  EXPECT_EQ(empty[0], u'\0');
  SysFreeString(empty);
}

TEST(AutomationString, WithoutSourceTheLengthIsAllocatedAndTerminated) {
  BSTR characters = SysAllocStringLen(nullptr, 4);
  ASSERT_NE(characters, nullptr);
  EXPECT_EQ(SysStringLen(characters), 4u);
  EXPECT_EQ(characters[4], u'\0');
  // Eight bytes are the four char16_t units that were asked for; the terminator at index 4 stays
  // as it was.
  std::memcpy(characters, u"abcd", 8);  // the whole length is writable
  EXPECT_EQ(View(characters), u"abcd");
  SysFreeString(characters);

  BSTR bytes = SysAllocStringByteLen(nullptr, 3);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(SysStringByteLen(bytes), 3u);
  // The length in characters is the byte length halved and rounded down: 3 / 2 = 1, so the odd
  // last byte is not counted.
  EXPECT_EQ(SysStringLen(bytes), 1u);
  SysFreeString(bytes);
}

TEST(AutomationString, OddByteLengthKeepsBytesFollowedByANull) {
  BSTR text = SysAllocStringByteLen("abc", 3);
  ASSERT_NE(text, nullptr);
  const auto* bytes = reinterpret_cast<const char*>(text);
  EXPECT_EQ(PrefixOf(text), 3u);
  EXPECT_EQ(std::string(bytes, 3), "abc");
  // A full two-byte null follows the last byte even when the count is odd, here at offsets 3 and
  // 4.
  EXPECT_EQ(bytes[3], '\0');
  EXPECT_EQ(bytes[4], '\0');
  SysFreeString(text);
}

TEST(AutomationString, RequestsBeyondTheLengthPrefixGiveNull) {
  // 0x80000000 characters take 2^32 bytes, one more than the 32-bit prefix can hold; multiplied in
  // 32 bits the size would wrap to 0. The largest UINT fits the prefix, but leaves no room in 32
  // bits to add the prefix and terminator.
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x80000000u), nullptr);
  EXPECT_EQ(SysAllocStringByteLen(nullptr, std::numeric_limits<UINT>::max()), nullptr);
  BSTR kept = SysAllocString(u"kept");
  // A failed reallocation must leave the old string in place, still owned by the caller.
  EXPECT_FALSE(SysReAllocStringLen(&kept, nullptr, 0x80000000u));
  EXPECT_EQ(View(kept), u"kept");
  SysFreeString(kept);
}

TEST(AutomationString, ReallocationMayCopyFromTheOldString) {
  BSTR text = SysAllocString(u"hello world");
  // The source points into the string being replaced, so its characters must be taken before the
  // old block is freed or overwritten. text + 6 skips "hello " and leaves "world"; the next call
  // takes three characters from index 1, "orl".
  ASSERT_TRUE(SysReAllocString(&text, text + 6));
  EXPECT_EQ(View(text), u"world");
  ASSERT_TRUE(SysReAllocStringLen(&text, text + 1, 3));
  EXPECT_EQ(View(text), u"orl");
  // A null source counts as success: the old string is freed and the pointer becomes null, so
  // nothing is left to free at the end.
  ASSERT_TRUE(SysReAllocString(&text, nullptr));
  EXPECT_EQ(text, nullptr);
  EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
  EXPECT_FALSE(SysReAllocStringLen(nullptr, u"x", 1));
}

TEST(AutomationString, ReallocationWithoutSourceKeepsTheCharactersThatFit) {
  BSTR text = SysAllocString(u"abc");
  ASSERT_TRUE(SysReAllocStringLen(&text, nullptr, 5));
  EXPECT_EQ(SysStringLen(text), 5u);
  // Only the three old characters have a known value; the two added ones are unspecified, so the
  // comparison leaves them out.
  EXPECT_EQ(View(text).substr(0, 3), u"abc");
  EXPECT_EQ(text[5], u'\0');
  ASSERT_TRUE(SysReAllocStringLen(&text, nullptr, 2));
  EXPECT_EQ(View(text), u"ab");
  SysFreeString(text);

  BSTR fromNull = nullptr;
  ASSERT_TRUE(SysReAllocStringLen(&fromNull, nullptr, 1));
  EXPECT_EQ(SysStringLen(fromNull), 1u);
  SysFreeString(fromNull);
}

TEST(AutomationString, Utf8ConversionBothWays) {
  const std::string utf8 = "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9D\x84\x9E";  // "héllo € 𝄞"
  BSTR text = ZyvoSysAllocStringUtf8(utf8.data(), static_cast<UINT>(utf8.size()));
  ASSERT_NE(text, nullptr);
  // The 15 bytes become 10 UTF-16 units: eight characters take one unit each, and the last, beyond
  // U+FFFF, takes a surrogate pair.
  EXPECT_EQ(View(text), u"h\u00E9llo \u20AC \U0001D11E");

  const UINT needed = ZyvoSysStringToUtf8(text, SysStringLen(text), nullptr, 0);
  EXPECT_EQ(needed, utf8.size());
  std::string small(needed - 1, '#');
  // The return value is the size needed even when the buffer is too small, so a caller detects
  // failure by comparing it with the size it passed in.
  EXPECT_EQ(ZyvoSysStringToUtf8(text, SysStringLen(text), small.data(), needed - 1), needed);
  EXPECT_EQ(small, std::string(needed - 1, '#')) << "nothing is written to a buffer too small";
  std::string back(needed, '\0');
  ZyvoSysStringToUtf8(text, SysStringLen(text), back.data(), needed);
  EXPECT_EQ(back, utf8);
  SysFreeString(text);

  // Null with length 0 is a valid empty input and gives an allocated empty string; null with a
  // length of 3 below gives null.
  BSTR empty = ZyvoSysAllocStringUtf8(nullptr, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  SysFreeString(empty);
  EXPECT_EQ(ZyvoSysAllocStringUtf8(nullptr, 3), nullptr);
  EXPECT_EQ(ZyvoSysStringToUtf8(nullptr, 5, nullptr, 0), 0u);
}

// ---------------------------------------------------------------- variants

VARIANT StringVariant(std::u16string_view text) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  // The string belongs to the variant. Returning the struct copies just the pointer, so exactly
  // one holder may clear it.
  value.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return value;
}

// The variant takes a reference of its own, which VariantClear gives back. A new CountingObject
// starts at 0, so one such variant makes the count 1.
VARIANT ObjectVariant(IUnknown* object) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_UNKNOWN;
  value.punkVal = object;
  object->AddRef();
  return value;
}

// The array gets as many elements as the view has characters, so a literal's terminator is left
// out: "xyz" gives three.
VARIANT ByteArrayVariant(std::string_view bytes) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_ARRAY | VT_UI1;
  value.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  std::memcpy(value.parray->pvData, bytes.data(), bytes.size());
  return value;
}

// The element count serves as the byte count, so this suits only arrays with one-byte elements.
std::string BytesOf(SAFEARRAY* array) {
  return {static_cast<const char*>(array->pvData), array->rgsabound[0].cElements};
}

TEST(AutomationVariant, InitMakesEmpty) {
  VARIANT value;
  // Filling the struct first means that VT_EMPTY can only come from VariantInit, not from memory
  // that happened to be zero.
  std::memset(&value, 0xAB, sizeof value);
  VariantInit(&value);
  EXPECT_EQ(value.vt, VT_EMPTY);
  EXPECT_EQ(VariantClear(&value), S_OK);
  EXPECT_EQ(value.vt, VT_EMPTY);
}

TEST(AutomationVariant, ClearReleasesWhatItOwns) {
  CountingObject object;
  VARIANT held = ObjectVariant(&object);
  ASSERT_EQ(object.References(), 1u);
  EXPECT_EQ(VariantClear(&held), S_OK);
  EXPECT_EQ(held.vt, VT_EMPTY);
  EXPECT_EQ(object.References(), 0u);

  // Strings and arrays are freed (the leak checker of the sanitizer build sees any left).
  VARIANT text = StringVariant(u"text");
  EXPECT_EQ(VariantClear(&text), S_OK);
  EXPECT_EQ(text.vt, VT_EMPTY);
  VARIANT bytes = ByteArrayVariant("\x01\x02");
  EXPECT_EQ(VariantClear(&bytes), S_OK);
  EXPECT_EQ(bytes.vt, VT_EMPTY);

  VARIANT nullObject;
  VariantInit(&nullObject);
  // A null pointer is a valid VT_UNKNOWN value, and clearing it must not try to release anything.
  nullObject.vt = VT_UNKNOWN;
  EXPECT_EQ(VariantClear(&nullObject), S_OK);
}

TEST(AutomationVariant, ClearLeavesBorrowedValuesAlone) {
  CountingObject object;
  IUnknown* pointer = &object;
  object.AddRef();
  VARIANT reference;
  VariantInit(&reference);
  // A by-reference variant points at the caller's pointer and owns no reference, so clearing
  // resets vt but leaves the count at 1 for the test to release.
  reference.vt = VT_BYREF | VT_UNKNOWN;
  reference.ppunkVal = &pointer;
  EXPECT_EQ(VariantClear(&reference), S_OK);
  EXPECT_EQ(reference.vt, VT_EMPTY);
  EXPECT_EQ(object.References(), 1u);
  object.Release();
}

TEST(AutomationVariant, ClearRefusesUnknownTypesAndLockedArrays) {
  for (VARTYPE bad : {VARTYPE{4}, VARTYPE{VT_VARIANT}, VARTYPE{0x7FF}, VARTYPE{VT_ARRAY | VT_EMPTY},
                      VARTYPE{VT_BYREF | VT_NULL}, VARTYPE{0x8000 | VT_I4}}) {
    VARIANT value;
    VariantInit(&value);
    value.vt = bad;
    EXPECT_EQ(VariantClear(&value), DISP_E_BADVARTYPE) << bad;
    // With an unknown type there is no telling what the payload holds, so a refused clear leaves
    // the variant as it was.
    EXPECT_EQ(value.vt, bad);
  }

  VARIANT bytes = ByteArrayVariant("ab");
  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(bytes.parray, &data), S_OK);
  // The variant keeps its type and its array when the clear fails, so the same variant can be
  // cleared once the lock is gone.
  EXPECT_EQ(VariantClear(&bytes), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(bytes.vt, VT_ARRAY | VT_UI1);
  ASSERT_EQ(SafeArrayUnaccessData(bytes.parray), S_OK);
  EXPECT_EQ(VariantClear(&bytes), S_OK);
}

TEST(AutomationVariant, CopyIsDeep) {
  // A string with an embedded null and an odd byte length comes out the same.
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  // Copying by characters would keep 5 / 2 = 2 of them, or four bytes, and lose the "d"; copying
  // up to the first null would keep only "a".
  text.bstrVal = SysAllocStringByteLen("a\0bcd", 5);
  VARIANT textCopy;
  VariantInit(&textCopy);
  ASSERT_EQ(VariantCopy(&textCopy, &text), S_OK);
  EXPECT_EQ(textCopy.vt, VT_BSTR);
  EXPECT_NE(textCopy.bstrVal, text.bstrVal);
  ASSERT_EQ(VariantClear(&text), S_OK);
  EXPECT_EQ(SysStringByteLen(textCopy.bstrVal), 5u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(textCopy.bstrVal), 5), std::string("a\0bcd", 5));
  VariantClear(&textCopy);

  VARIANT bytes = ByteArrayVariant("xyz");
  VARIANT bytesCopy;
  VariantInit(&bytesCopy);
  ASSERT_EQ(VariantCopy(&bytesCopy, &bytes), S_OK);
  EXPECT_EQ(bytesCopy.vt, VT_ARRAY | VT_UI1);
  EXPECT_NE(bytesCopy.parray, bytes.parray);
  ASSERT_EQ(VariantClear(&bytes), S_OK);
  EXPECT_EQ(BytesOf(bytesCopy.parray), "xyz");
  VariantClear(&bytesCopy);

  CountingObject object;
  VARIANT held = ObjectVariant(&object);
  VARIANT heldCopy;
  VariantInit(&heldCopy);
  ASSERT_EQ(VariantCopy(&heldCopy, &held), S_OK);
  // For an object, a deep copy means the same pointer with one more reference, so each variant can
  // be cleared on its own.
  EXPECT_EQ(heldCopy.punkVal, &object);
  EXPECT_EQ(object.References(), 2u);
  VariantClear(&held);
  VariantClear(&heldCopy);
  EXPECT_EQ(object.References(), 0u);
}

TEST(AutomationVariant, CopyClearsTheDestinationFirst) {
  CountingObject object;
  // The destination holds the only reference, so the count drops to 0 only if the copy releases
  // the old value before or while storing the number.
  VARIANT dest = ObjectVariant(&object);
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  number.lVal = -7;
  ASSERT_EQ(VariantCopy(&dest, &number), S_OK);
  EXPECT_EQ(object.References(), 0u);
  EXPECT_EQ(dest.vt, VT_I4);
  EXPECT_EQ(dest.lVal, -7);

  VARIANT text = StringVariant(u"same");
  // Clearing the destination first would free the source too, as they are the same variant, so
  // this case has to be recognised beforehand.
  EXPECT_EQ(VariantCopy(&text, &text), S_OK);  // onto itself: nothing happens
  EXPECT_EQ(View(text.bstrVal), u"same");
  VariantClear(&text);
}

TEST(AutomationVariant, CopyOfAReferenceSharesThePointer) {
  LONG number = 5;
  VARIANT reference;
  VariantInit(&reference);
  reference.vt = VT_BYREF | VT_I4;
  reference.plVal = &number;
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &reference), S_OK);
  EXPECT_EQ(copy.vt, VT_BYREF | VT_I4);
  EXPECT_EQ(copy.plVal, &number);
}

TEST(AutomationVariant, CopyRefusesUnknownTypesAndBadArguments) {
  VARIANT bad;
  VariantInit(&bad);
  bad.vt = 0x7FF;
  // The source's type has to be checked before the destination is cleared; otherwise a refused
  // copy would cost the caller this string.
  VARIANT dest = StringVariant(u"kept");
  EXPECT_EQ(VariantCopy(&dest, &bad), DISP_E_BADVARTYPE);
  EXPECT_EQ(View(dest.bstrVal), u"kept");
  EXPECT_EQ(VariantCopy(nullptr, &dest), E_INVALIDARG);
  EXPECT_EQ(VariantCopy(&dest, nullptr), E_INVALIDARG);
  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
  VariantClear(&dest);
}

}  // namespace
