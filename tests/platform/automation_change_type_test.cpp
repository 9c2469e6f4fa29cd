// VariantChangeType: the table of conversions, in-place conversion and
// by-reference sources.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "automation_test_objects.h"
#include "zyvo/automation.h"
#include "zyvo/com_ptr.h"

namespace {

using zyvo::Bstr;
using zyvo::Variant;
using zyvo::testing::CountingObject;

// Sets the type code and the union member directly, so a source doesn't depend on the conversion
// under test. T is deduced from both the member and the value, so the two must agree exactly.
template <class T>
Variant Make(VARTYPE vt, T VARIANT::*member, T value) {
  Variant result;
  result.Get()->vt = vt;
  result.Get()->*member = value;
  return result;
}

Variant I2(SHORT v) { return Make(VT_I2, &VARIANT::iVal, v); }
Variant I4(LONG v) { return Make(VT_I4, &VARIANT::lVal, v); }
Variant I8(LONGLONG v) { return Make(VT_I8, &VARIANT::llVal, v); }
Variant Ui1(BYTE v) { return Make(VT_UI1, &VARIANT::bVal, v); }
Variant Ui8(ULONGLONG v) { return Make(VT_UI8, &VARIANT::ullVal, v); }
Variant R8(double v) { return Make(VT_R8, &VARIANT::dblVal, v); }
// Takes a C++ bool, for which the constructor picks VT_BOOL; a VARIANT_BOOL is a SHORT and would
// give a VT_I2.
Variant Bool(bool v) { return Variant(v); }
Variant Text(std::u16string_view v) { return Variant(v); }
// BSTR is named explicitly because nullptr would deduce a different T than the member does. A null
// string is kept apart from an empty one, as Describe prints them differently.
Variant NullText() { return Make<BSTR>(VT_BSTR, &VARIANT::bstrVal, nullptr); }
Variant Null() {
  Variant result;
  result.Get()->vt = VT_NULL;
  return result;
}

// "I4:-12", "R8:0.5", "BOOL:-1", "BSTR:text", "BSTR(null)", "EMPTY": a
// variant as text, written without the code under test.
std::string Describe(const VARIANT& v) {
  // to_chars ignores the locale and writes no terminator, so the returned end pointer gives the
  // length. For a double it picks the shortest text that reads back to the same value: 0.5 stays
  // "0.5" and 1e20 becomes "1e+20".
  auto number = [](auto value) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
  };
  switch (v.vt) {
    case VT_EMPTY: return "EMPTY";
    case VT_I1: return "I1:" + number(int{v.cVal});
    case VT_I2: return "I2:" + number(v.iVal);
    case VT_I4: return "I4:" + number(v.lVal);
    case VT_I8: return "I8:" + number(v.llVal);
    case VT_INT: return "INT:" + number(v.intVal);
    case VT_UI1: return "UI1:" + number(int{v.bVal});
    case VT_UI2: return "UI2:" + number(v.uiVal);
    case VT_UI4: return "UI4:" + number(v.ulVal);
    case VT_UI8: return "UI8:" + number(v.ullVal);
    case VT_UINT: return "UINT:" + number(v.uintVal);
    case VT_R8: return "R8:" + number(v.dblVal);
    // Printed as the stored number, so a wrong true value of 1 would show up against the expected
    // -1.
    case VT_BOOL: return "BOOL:" + number(v.boolVal);
    case VT_BSTR: {
      if (!v.bstrVal) return "BSTR(null)";
      // The length comes from the BSTR's own prefix, so a null character inside the text doesn't
      // cut it short.
      Bstr copy(std::u16string_view(v.bstrVal, SysStringLen(v.bstrVal)));
      return "BSTR:" + copy.Utf8();
    }
    // Other types show their code alone: a VT_NULL source appears as "vt 1" in a failure message.
    default: return "vt " + number(v.vt);
  }
}

// One row of a conversion table. The flags come last and default to 0, so only rows that need them
// name them.
struct Case {
  Variant source;
  VARTYPE target;
  HRESULT status;
  std::string result;  // when the status is a success
  USHORT flags = 0;
};

// Converts each row into a fresh empty variant and compares both the status and the described
// result. The row's source and target go into the message, since a failure inside the loop would
// not tell which row it was.
void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Variant dest;
    const HRESULT hr = VariantChangeType(dest.Get(), c.source.Get(), c.flags, c.target);
    const std::string what = Describe(*c.source.Get()) + " to vt " + std::to_string(c.target);
    EXPECT_EQ(hr, c.status) << what;
    // A failed conversion must leave the destination untouched, which here means still EMPTY; the
    // row's result text is not looked at.
    EXPECT_EQ(Describe(*dest.Get()), SUCCEEDED(c.status) ? c.result : "EMPTY") << what;
  }
}

// The value must fit the target's range exactly, signs included: -1 fits I1 but neither UI1 nor
// UI4. The last row is no overflow although it is inexact: 2^64-1 has no double of its own and
// becomes 2^64, hence the final 616 instead of 615.
TEST(AutomationChangeType, BetweenNumbersWithRangeChecks) {
  Check({
      {I4(123), VT_I2, S_OK, "I2:123"},
      {I4(-32768), VT_I2, S_OK, "I2:-32768"},
      {I4(40000), VT_I2, DISP_E_OVERFLOW, ""},
      {I4(255), VT_UI1, S_OK, "UI1:255"},
      {I4(256), VT_UI1, DISP_E_OVERFLOW, ""},
      {I4(-1), VT_UI1, DISP_E_OVERFLOW, ""},
      {I2(-5), VT_R8, S_OK, "R8:-5"},
      {Ui1(200), VT_I4, S_OK, "I4:200"},
      {I4(-1), VT_I1, S_OK, "I1:-1"},
      {I4(-1), VT_UI4, DISP_E_OVERFLOW, ""},
      {I4(7), VT_INT, S_OK, "INT:7"},
      {I8(std::numeric_limits<LONGLONG>::min()), VT_I4, DISP_E_OVERFLOW, ""},
      {Ui8(std::numeric_limits<ULONGLONG>::max()), VT_I8, DISP_E_OVERFLOW, ""},
      {Ui8(std::numeric_limits<ULONGLONG>::max()), VT_R8, S_OK, "R8:18446744073709551616"},
  });
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range is checked after rounding,
// so 32767.4 fits I2 while 32767.5 becomes 32768 and overflows, and -0.4 becomes 0, which UI1 can
// hold. For I8, 2^63 is just outside and -2^63 just inside. NaN counts as an overflow.
TEST(AutomationChangeType, RealsRoundHalfToEven) {
  Check({
      {R8(2.5), VT_I4, S_OK, "I4:2"},
      {R8(3.5), VT_I4, S_OK, "I4:4"},
      {R8(-2.5), VT_I4, S_OK, "I4:-2"},
      {R8(2.6), VT_I2, S_OK, "I2:3"},
      {R8(-0.4), VT_UI1, S_OK, "UI1:0"},
      {R8(32767.4), VT_I2, S_OK, "I2:32767"},
      {R8(32767.5), VT_I2, DISP_E_OVERFLOW, ""},
      {R8(255.5), VT_UI1, DISP_E_OVERFLOW, ""},
      {R8(1e10), VT_I4, DISP_E_OVERFLOW, ""},
      {R8(9223372036854775808.0), VT_I8, DISP_E_OVERFLOW, ""},
      {R8(-9223372036854775808.0), VT_I8, S_OK, "I8:-9223372036854775808"},
      {R8(std::nan("")), VT_I4, DISP_E_OVERFLOW, ""},
  });
}

// True leaves as -1, and a number other than zero comes in as -1. The test against zero happens
// without rounding: 0.1 is true, though it would round to 0 as an integer.
TEST(AutomationChangeType, BooleansAreMinusOneOrZero) {
  Check({
      {Bool(true), VT_I4, S_OK, "I4:-1"},
      {Bool(true), VT_I2, S_OK, "I2:-1"},
      {Bool(false), VT_R8, S_OK, "R8:0"},
      {Bool(true), VT_UI1, DISP_E_OVERFLOW, ""},  // as the I2 value -1
      {I4(0), VT_BOOL, S_OK, "BOOL:0"},
      {I4(7), VT_BOOL, S_OK, "BOOL:-1"},
      {R8(0.1), VT_BOOL, S_OK, "BOOL:-1"},
      {Ui1(0), VT_BOOL, S_OK, "BOOL:0"},
  });
}

// Integers are written digit by digit, so the largest UI8 stays exact where a double would end in
// 616. Reals switch to an exponent when the whole part needs more than 15 digits (1e15 has 16) or
// when they are as small as 0.00001, while 0.0001 is still written out. The exponent has at least
// two digits, and negative zero loses its sign.
TEST(AutomationChangeType, NumbersToText) {
  Check({
      {I4(-12), VT_BSTR, S_OK, "BSTR:-12"},
      {Ui1(200), VT_BSTR, S_OK, "BSTR:200"},
      {I8(std::numeric_limits<LONGLONG>::min()), VT_BSTR, S_OK, "BSTR:-9223372036854775808"},
      {Ui8(std::numeric_limits<ULONGLONG>::max()), VT_BSTR, S_OK, "BSTR:18446744073709551615"},
      {R8(0.5), VT_BSTR, S_OK, "BSTR:0.5"},
      {R8(-1.25), VT_BSTR, S_OK, "BSTR:-1.25"},
      {R8(0.1 + 0.2), VT_BSTR, S_OK, "BSTR:0.3"},  // 15 significant digits
      {R8(123456789012345.0), VT_BSTR, S_OK, "BSTR:123456789012345"},
      {R8(1e15), VT_BSTR, S_OK, "BSTR:1E+15"},
      {R8(1e20), VT_BSTR, S_OK, "BSTR:1E+20"},
      {R8(0.0001), VT_BSTR, S_OK, "BSTR:0.0001"},
      {R8(0.00001), VT_BSTR, S_OK, "BSTR:1E-05"},
      {R8(-0.0), VT_BSTR, S_OK, "BSTR:0"},
  });
}

// Without flags a boolean is written as its number; either of the two flags turns it into a word.
TEST(AutomationChangeType, BooleansToTextDependOnTheFlags) {
  Check({
      {Bool(true), VT_BSTR, S_OK, "BSTR:-1"},
      {Bool(false), VT_BSTR, S_OK, "BSTR:0"},
      {Bool(true), VT_BSTR, S_OK, "BSTR:True", VARIANT_ALPHABOOL},
      {Bool(false), VT_BSTR, S_OK, "BSTR:False", VARIANT_ALPHABOOL},
      {Bool(true), VT_BSTR, S_OK, "BSTR:True", VARIANT_LOCALBOOL},
  });
}

// Surrounding blanks and tabs, a leading plus and an exponent are accepted. Text for an integer
// target is rounded like a real, so "2.5" gives 2. The 64-bit limits must come out exact: read
// through a double, 9223372036854775807 would become 2^63 and overflow. Twenty nines are too large
// for I4, yet a valid real that lands on 1e20.
TEST(AutomationChangeType, TextToNumbers) {
  Check({
      {Text(u"42"), VT_I4, S_OK, "I4:42"},
      {Text(u" \t42 "), VT_I4, S_OK, "I4:42"},
      {Text(u"+7"), VT_I4, S_OK, "I4:7"},
      {Text(u"-32768"), VT_I2, S_OK, "I2:-32768"},
      {Text(u"32768"), VT_I2, DISP_E_OVERFLOW, ""},
      {Text(u"1.5"), VT_R8, S_OK, "R8:1.5"},
      {Text(u".5"), VT_R8, S_OK, "R8:0.5"},
      {Text(u"5."), VT_R8, S_OK, "R8:5"},
      {Text(u"-2.5E-1"), VT_R8, S_OK, "R8:-0.25"},
      {Text(u"2.5"), VT_I4, S_OK, "I4:2"},
      {Text(u"1e3"), VT_I4, S_OK, "I4:1000"},
      {Text(u"5999"), VT_I4, S_OK, "I4:5999"},
      {Text(u"9223372036854775807"), VT_I8, S_OK, "I8:9223372036854775807"},
      {Text(u"-9223372036854775808"), VT_I8, S_OK, "I8:-9223372036854775808"},
      {Text(u"18446744073709551615"), VT_UI8, S_OK, "UI8:18446744073709551615"},
      {Text(u"99999999999999999999"), VT_I4, DISP_E_OVERFLOW, ""},
      {Text(u"99999999999999999999"), VT_R8, S_OK, "R8:1e+20"},
      {Text(u"1e400"), VT_R8, DISP_E_OVERFLOW, ""},
      {Text(u"255"), VT_UI1, S_OK, "UI1:255"},
      {Text(u"-1"), VT_UI1, DISP_E_OVERFLOW, ""},
  });
}

// Malformed text is a type mismatch, whereas a well-formed number that is too large is an
// overflow. The whole text has to be a number: "12abc" does not give 12.
TEST(AutomationChangeType, TextThatIsNoNumberIsAMismatch) {
  std::vector<Case> cases;
  // The list covers blank text, incomplete exponents and signs, a decimal comma, hexadecimal, the
  // names of special reals and a full-width digit one.
  for (std::u16string_view text : {u"", u"   ", u"abc", u"12abc", u"1,5", u"1 2", u"1e", u"1e+", u"-", u"+-1", u".",
                                   u"0x10", u"inf", u"nan", u"\uFF11"})
    cases.push_back({Text(text), VT_I4, DISP_E_TYPEMISMATCH, ""});
  // A null string is treated like an empty one, not like a VT_EMPTY variant, which converts to 0.
  cases.push_back({NullText(), VT_I4, DISP_E_TYPEMISMATCH, ""});
  cases.push_back({Text(u"abc"), VT_R8, DISP_E_TYPEMISMATCH, ""});
  Check(cases);
}

// The words are matched in any case and with blanks around them. Other text has to be a number and
// is compared with zero, so "2.5" is true and "yes" is a mismatch.
TEST(AutomationChangeType, TextToBoolean) {
  Check({
      {Text(u"True"), VT_BOOL, S_OK, "BOOL:-1"},
      {Text(u"FALSE"), VT_BOOL, S_OK, "BOOL:0"},
      {Text(u" tRuE "), VT_BOOL, S_OK, "BOOL:-1"},
      {Text(u"0"), VT_BOOL, S_OK, "BOOL:0"},
      {Text(u"-1"), VT_BOOL, S_OK, "BOOL:-1"},
      {Text(u"2.5"), VT_BOOL, S_OK, "BOOL:-1"},
      {Text(u"yes"), VT_BOOL, DISP_E_TYPEMISMATCH, ""},
      {Text(u""), VT_BOOL, DISP_E_TYPEMISMATCH, ""},
  });
}

// EMPTY turns into the zero value of the target, while NULL converts to neither a number nor text.
// Known types that a number cannot become, such as VT_UNKNOWN or an array, give a mismatch and not
// the bad type error of the next test. VT_EMPTY as target simply yields an empty variant.
TEST(AutomationChangeType, EmptyNullObjectsAndSameType) {
  // Declared before the table so that it outlives the variants holding references to it.
  CountingObject object;
  Check({
      {Variant(), VT_I4, S_OK, "I4:0"},
      {Variant(), VT_BOOL, S_OK, "BOOL:0"},
      {Variant(), VT_R8, S_OK, "R8:0"},
      {Variant(), VT_BSTR, S_OK, "BSTR:"},  // an empty string, not a null one
      {Null(), VT_I4, DISP_E_TYPEMISMATCH, ""},
      {Null(), VT_BSTR, DISP_E_TYPEMISMATCH, ""},
      {I4(1), VT_NULL, DISP_E_TYPEMISMATCH, ""},
      {Variant(&object), VT_I4, DISP_E_TYPEMISMATCH, ""},
      {I4(1), VT_UNKNOWN, DISP_E_TYPEMISMATCH, ""},
      {I4(1), VT_ERROR, DISP_E_TYPEMISMATCH, ""},
      {I4(1), VT_ARRAY | VT_UI1, DISP_E_TYPEMISMATCH, ""},
      {Text(u"same"), VT_BSTR, S_OK, "BSTR:same"},
      {I4(5), VT_EMPTY, S_OK, "EMPTY"},
      {Text(u"gone"), VT_EMPTY, S_OK, "EMPTY"},
  });
  // The table is a temporary that ends with the Check statement, so a count above zero would mean
  // that the refused conversion kept a reference.
  EXPECT_EQ(object.References(), 0u);
}

// A code that names no type is refused as target and as source. VT_VARIANT and by-reference types
// are refused as targets too, although a source may use them together.
TEST(AutomationChangeType, UnknownTypesAreRefused) {
  Variant bad;
  bad.Get()->vt = 0x7FF;
  Check({
      {I4(1), 0x7FF, DISP_E_BADVARTYPE, ""},
      {I4(1), VT_VARIANT, DISP_E_BADVARTYPE, ""},
      {I4(1), VT_BYREF | VT_I4, DISP_E_BADVARTYPE, ""},
  });
  Variant dest;
  EXPECT_EQ(VariantChangeType(dest.Get(), bad.Get(), 0, VT_I4), DISP_E_BADVARTYPE);
  // The source still has the bad type here, so the result shows that the null destination is
  // reported ahead of it.
  EXPECT_EQ(VariantChangeType(nullptr, bad.Get(), 0, VT_I4), E_INVALIDARG);
  EXPECT_EQ(VariantChangeType(dest.Get(), nullptr, 0, VT_I4), E_INVALIDARG);
}

// A copy owns what it holds: an object gains a reference and a string is allocated anew. Sharing
// without that would release the object or free the string twice.
TEST(AutomationChangeType, SameTypeCopiesDeeply) {
  CountingObject object;
  Variant source(&object);
  Variant dest;
  ASSERT_EQ(VariantChangeType(dest.Get(), source.Get(), 0, VT_UNKNOWN), S_OK);
  EXPECT_EQ(dest.Get()->punkVal, &object);
  // One reference belongs to source and one to dest.
  EXPECT_EQ(object.References(), 2u);

  Variant text(u"text");
  ASSERT_EQ(VariantChangeType(dest.Get(), text.Get(), 0, VT_BSTR), S_OK);
  EXPECT_EQ(object.References(), 1u) << "the old value of dest is cleared";
  EXPECT_NE(dest.Get()->bstrVal, text.Get()->bstrVal);
}

// Source and destination are the same variant, so the result has to be ready before the old string
// is freed. The steps go from text to number, back to text, and then to the type it already has.
TEST(AutomationChangeType, InPlace) {
  Variant value(u"12");
  ASSERT_EQ(VariantChangeType(value.Get(), value.Get(), 0, VT_I4), S_OK);
  EXPECT_EQ(Describe(*value.Get()), "I4:12");
  ASSERT_EQ(VariantChangeType(value.Get(), value.Get(), 0, VT_BSTR), S_OK);
  EXPECT_EQ(Describe(*value.Get()), "BSTR:12");
  ASSERT_EQ(VariantChangeType(value.Get(), value.Get(), 0, VT_BSTR), S_OK);
  EXPECT_EQ(Describe(*value.Get()), "BSTR:12");

  Variant text(u"abc");
  EXPECT_EQ(VariantChangeType(text.Get(), text.Get(), 0, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Describe(*text.Get()), "BSTR:abc") << "a failed conversion leaves the variant as it was";
}

// Check starts from empty destinations; this one holds a string, so clearing it too early would be
// noticed.
TEST(AutomationChangeType, FailureLeavesTheDestinationAlone) {
  Variant dest(u"kept");
  // 70000 is above the I2 limit of 32767. The temporary source lasts until the call has returned.
  EXPECT_EQ(VariantChangeType(dest.Get(), I4(70000).Get(), 0, VT_I2), DISP_E_OVERFLOW);
  EXPECT_EQ(Describe(*dest.Get()), "BSTR:kept");
}

// A by-reference variant borrows the address of a value that lives elsewhere, so number and text
// must outlive the variants that point at them.
TEST(AutomationChangeType, ReferencesAreReadThroughTheirPointer) {
  LONG number = 5;
  Variant byNumber;
  byNumber.Get()->vt = VT_BYREF | VT_I4;
  byNumber.Get()->plVal = &number;
  Variant dest;
  ASSERT_EQ(VariantChangeType(dest.Get(), byNumber.Get(), 0, VT_BSTR), S_OK);
  EXPECT_EQ(Describe(*dest.Get()), "BSTR:5");

  // The pointer stays the source's own after a same-type conversion.
  Variant text(u"33");
  // Remembered to show later that the result got a string of its own.
  BSTR original = text.Get()->bstrVal;
  Variant byText;
  byText.Get()->vt = VT_BYREF | VT_BSTR;
  // Points at the slot inside text, not at the characters, so there are two steps from here to the
  // string.
  byText.Get()->pbstrVal = &text.Get()->bstrVal;
  ASSERT_EQ(VariantChangeType(dest.Get(), byText.Get(), 0, VT_BSTR), S_OK);
  EXPECT_EQ(Describe(*dest.Get()), "BSTR:33");
  EXPECT_NE(dest.Get()->bstrVal, original);

  // Two references are followed in a row: byVariant leads to byText, which leads to the string
  // "33", and that is then converted to the I2 value 33.
  Variant byVariant;
  byVariant.Get()->vt = VT_BYREF | VT_VARIANT;
  byVariant.Get()->pvarVal = byText.Get();  // a variant holding a reference in turn
  ASSERT_EQ(VariantChangeType(dest.Get(), byVariant.Get(), 0, VT_I2), S_OK);
  EXPECT_EQ(Describe(*dest.Get()), "I2:33");

  // In place, the reference is replaced by the value; what it pointed at stays.
  ASSERT_EQ(VariantChangeType(byNumber.Get(), byNumber.Get(), 0, VT_R8), S_OK);
  EXPECT_EQ(Describe(*byNumber.Get()), "R8:5");
  EXPECT_EQ(number, 5);

  // A by-reference type with no address set is an invalid argument, even where the target equals
  // the type referred to.
  Variant dangling;
  dangling.Get()->vt = VT_BYREF | VT_I4;
  EXPECT_EQ(VariantChangeType(dest.Get(), dangling.Get(), 0, VT_I4), E_INVALIDARG);
}

}  // namespace
