// The owners of zyvo/com_ptr.h: ComPtr, Bstr and Variant, with reference
// counts watched through a counting object and strings checked by the
// sanitizer build's leak and use-after-free checks.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

#include "automation_test_objects.h"
#include "zyvo/com_ptr.h"

namespace {

using zyvo::Bstr;
using zyvo::ComPtr;
using zyvo::Variant;
using zyvo::testing::CountingObject;
using zyvo::testing::IID_ITestMissing;
using zyvo::testing::IID_ITestThing;
using zyvo::testing::ITestThing;

// Raw pointers cross only through named calls (construction, Attach, Get, Detach).
static_assert(!std::is_convertible_v<ITestThing*, ComPtr<ITestThing>>);
// An implicit raw pointer could be taken from a temporary owner and outlive the reference that
// kept it valid.
static_assert(!std::is_convertible_v<ComPtr<ITestThing>, ITestThing*>);
// With an implicit conversion a string could slip into a call that frees it, and the owner would
// free it again.
static_assert(!std::is_convertible_v<Bstr, BSTR>);
static_assert(!std::is_convertible_v<BSTR, Bstr>);
static_assert(!std::is_convertible_v<Variant, VARIANT>);

// A function with an [out] parameter, as interfaces have them.
HRESULT HandOut(CountingObject& object, IUnknown** out) {
  object.AddRef();
  *out = &object;
  return S_OK;
}

TEST(AutomationComPtr, CopiesShareAndMovesTransfer) {
  // Lives on the stack with a count that starts at 0 and can still be read after the last release,
  // which the final check relies on.
  CountingObject object;
  {
    ComPtr<ITestThing> first(&object);
    EXPECT_EQ(object.References(), 1u);
    ComPtr<ITestThing> copy = first;
    EXPECT_EQ(object.References(), 2u);
    // The count stays at 2 because the reference changes hands instead of being added and
    // released.
    ComPtr<ITestThing> moved = std::move(first);
    EXPECT_EQ(object.References(), 2u);
    EXPECT_FALSE(first);
    EXPECT_EQ(moved.Get(), &object);
    EXPECT_EQ(moved->Value(), 42);

    ComPtr<IUnknown> base = copy;  // to the base interface
    EXPECT_EQ(object.References(), 3u);
    // Self-assignment must neither lose nor add a reference.
    copy = copy;  // onto itself
    EXPECT_EQ(object.References(), 3u);
    copy = nullptr;
    EXPECT_EQ(object.References(), 2u);
  }
  // The end of the block releases the two that were left, moved and base.
  EXPECT_EQ(object.References(), 0u);
}

TEST(AutomationComPtr, AttachAndDetachMoveOwnershipAcross) {
  CountingObject object;
  CountingObject other;
  ComPtr<IUnknown> pointer;
  object.AddRef();  // a reference the caller owns
  // Attach takes over the reference added above without adding another; constructing from the
  // pointer would have given 2 and a leak.
  pointer.Attach(&object);
  EXPECT_EQ(object.References(), 1u);

  other.AddRef();
  pointer.Attach(&other);
  EXPECT_EQ(object.References(), 0u) << "the old reference is released";

  // After Detach the reference belongs to the raw pointer, so it has to be released by hand.
  IUnknown* raw = pointer.Detach();
  EXPECT_FALSE(pointer);
  EXPECT_EQ(other.References(), 1u);
  raw->Release();
  EXPECT_EQ(other.References(), 0u);
}

TEST(AutomationComPtr, OutParametersReleaseTheOldReference) {
  CountingObject first;
  CountingObject second;
  ComPtr<IUnknown> pointer;
  // The pointer is still empty here, so nothing is lost when its slot is overwritten.
  ASSERT_EQ(HandOut(first, pointer.GetAddressOf()), S_OK);
  EXPECT_EQ(first.References(), 1u);
  // The slot now holds first, which must be released before HandOut writes over it.
  ASSERT_EQ(HandOut(second, pointer.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(first.References(), 0u);
  EXPECT_EQ(second.References(), 1u);
  pointer.Reset();
  EXPECT_EQ(second.References(), 0u);

  pointer = ComPtr<IUnknown>(&first);
  IUnknown* handed = nullptr;
  // The receiver gets a reference of its own, hence 2, and has to release it.
  ASSERT_EQ(pointer.CopyTo(&handed), S_OK);
  EXPECT_EQ(handed, &first);
  EXPECT_EQ(first.References(), 2u);
  handed->Release();
  EXPECT_EQ(pointer.CopyTo(nullptr), E_POINTER);
}

// Each successful query adds a reference for its target: unknown, thing and typed make 3.
TEST(AutomationComPtr, AsQueriesForAnotherInterface) {
  CountingObject object;
  ComPtr<IUnknown> unknown(&object);
  ComPtr<ITestThing> thing;
  ASSERT_EQ(unknown.As(IID_ITestThing, &thing), S_OK);
  EXPECT_EQ(thing->Value(), 42);
  EXPECT_EQ(object.References(), 2u);

  ComPtr<ITestThing> typed;
  ASSERT_EQ(unknown.As(&typed), S_OK);  // the identifier from InterfaceIdOf
  EXPECT_EQ(object.References(), 3u);

  // A failed query empties the target.
  EXPECT_EQ(unknown.As(IID_ITestMissing, &typed), E_NOINTERFACE);
  EXPECT_FALSE(typed);
  EXPECT_EQ(object.References(), 2u);

  // Onto itself: the reference is replaced, not lost.
  ASSERT_EQ(unknown.As(IID_IUnknown, &unknown), S_OK);
  EXPECT_EQ(object.References(), 2u);

  // An empty pointer has no object to ask, which is reported as E_POINTER like a null target.
  ComPtr<IUnknown> empty;
  EXPECT_EQ(empty.As(&typed), E_POINTER);
  EXPECT_EQ(unknown.As<ITestThing>(nullptr), E_POINTER);
}

TEST(AutomationBstr, TextInBothEncodings) {
  // Length counts 16-bit units: six for the characters up to the space and two for the pair, which
  // makes 8. The UTF-8 form has 11 bytes.
  const Bstr wide(u"h\u00E9llo \U0001D11E");
  EXPECT_EQ(wide.Length(), 8u);  // the last character is a surrogate pair
  EXPECT_EQ(wide.View(), u"h\u00E9llo \U0001D11E");
  EXPECT_EQ(wide.Utf8(), "h\xC3\xA9llo \xF0\x9D\x84\x9E");

  const Bstr narrow("h\xC3\xA9llo \xF0\x9D\x84\x9E");
  EXPECT_EQ(narrow.View(), wide.View());

  // The length is passed explicitly because a plain literal would end at its first null character.
  const Bstr nulls(std::u16string_view(u"a\0b", 3));
  EXPECT_EQ(nulls.Length(), 3u);
  EXPECT_EQ(nulls.Utf8(), std::string("a\0b", 3));
}

// A null string reads as empty text, but text that is given and empty still gets an allocated
// string. Callers can therefore tell "none" from "empty" by the pointer.
TEST(AutomationBstr, NullAndEmpty) {
  const Bstr none;
  EXPECT_EQ(none.Get(), nullptr);
  EXPECT_TRUE(none.Empty());
  EXPECT_EQ(none.View(), u"");
  EXPECT_EQ(none.Utf8(), "");

  const Bstr empty(u"");
  EXPECT_NE(empty.Get(), nullptr);
  EXPECT_TRUE(empty.Empty());
  EXPECT_NE(Bstr(std::string_view()).Get(), nullptr);
}

TEST(AutomationBstr, CopiesAreSeparateStrings) {
  Bstr original(u"text");
  Bstr copy = original;
  EXPECT_NE(copy.Get(), original.Get());
  original = Bstr(u"changed");
  EXPECT_EQ(copy.View(), u"text");

  // Kept for comparison only: a move must hand on this very pointer and leave null behind.
  const BSTR held = copy.Get();
  Bstr moved = std::move(copy);
  EXPECT_EQ(moved.Get(), held);
  EXPECT_EQ(copy.Get(), nullptr);

  Bstr odd;
  // Three bytes are one and a half characters. A copy made by character count would keep only 2
  // bytes.
  odd.Attach(SysAllocStringByteLen("abc", 3));
  EXPECT_EQ(SysStringByteLen(Bstr(odd).Get()), 3u) << "a copy keeps an odd byte length";
}

TEST(AutomationBstr, OutInOutAttachDetach) {
  Bstr text(u"old");
  // [out]: the old string is freed before the callee writes (a leak otherwise).
  *text.Out() = SysAllocString(u"new");
  EXPECT_EQ(text.View(), u"new");

  // [in, out]: the callee sees the value and replaces it.
  BSTR* slot = text.InOut();
  EXPECT_EQ(std::u16string_view(*slot, SysStringLen(*slot)), u"new");
  ASSERT_TRUE(SysReAllocString(slot, u"newer"));
  EXPECT_EQ(text.View(), u"newer");

  // raw and text hold the same pointer in turn, so the string has one owner again once it is
  // attached.
  BSTR raw = text.Detach();
  EXPECT_EQ(text.Get(), nullptr);
  text.Attach(raw);
  text.Attach(raw);  // the same string again: kept, not freed
  EXPECT_EQ(text.View(), u"newer");

  // CopyTo allocates a second string, which the receiver frees.
  BSTR handed = nullptr;
  ASSERT_EQ(text.CopyTo(&handed), S_OK);
  EXPECT_NE(handed, text.Get());
  EXPECT_EQ(std::u16string_view(handed, SysStringLen(handed)), u"newer");
  SysFreeString(handed);
  // A non-null marker that is neither read nor freed: it shows that copying a null string writes
  // null instead of leaving the slot alone.
  handed = reinterpret_cast<BSTR>(&raw);
  ASSERT_EQ(Bstr().CopyTo(&handed), S_OK);
  EXPECT_EQ(handed, nullptr);
  EXPECT_EQ(text.CopyTo(nullptr), E_POINTER);
}

TEST(AutomationVariant, ConstructorsChooseTheType) {
  EXPECT_EQ(Variant().Type(), VT_EMPTY);
  EXPECT_EQ(Variant(LONG{-3}).Get()->lVal, -3);
  EXPECT_EQ(Variant(LONG{-3}).Type(), VT_I4);
  EXPECT_EQ(Variant(SHORT{4}).Type(), VT_I2);
  EXPECT_EQ(Variant(SHORT{4}).Get()->iVal, 4);
  EXPECT_EQ(Variant(true).Type(), VT_BOOL);
  EXPECT_EQ(Variant(true).Get()->boolVal, VARIANT_TRUE);
  EXPECT_EQ(Variant(false).Get()->boolVal, VARIANT_FALSE);
  // VARIANT_TRUE is a SHORT, so it selects the integer constructor; a boolean variant needs a C++
  // bool.
  EXPECT_EQ(Variant(VARIANT_TRUE).Type(), VT_I2);
  // Text never turns into a boolean through its pointer.
  EXPECT_EQ(Variant(u"text").Type(), VT_BSTR);
  EXPECT_EQ(Variant("text").Type(), VT_BSTR);

  const Variant utf8("\xE2\x82\xAC");
  EXPECT_EQ(std::u16string_view(utf8.Get()->bstrVal), u"\u20AC");
  Bstr text(u"moved in");
  // Moving a Bstr in passes on its pointer without a new allocation, and the source ends up null.
  const BSTR held = text.Get();
  const Variant taken(std::move(text));
  EXPECT_EQ(taken.Get()->bstrVal, held);
  EXPECT_EQ(text.Get(), nullptr);
}

TEST(AutomationVariant, HoldsAndReleasesAnObject) {
  CountingObject object;
  {
    // The cast passes the object as a plain IUnknown pointer, and the variant adds its own
    // reference.
    Variant held(static_cast<IUnknown*>(&object));
    EXPECT_EQ(held.Type(), VT_UNKNOWN);
    EXPECT_EQ(object.References(), 1u);
    Variant copy = held;
    EXPECT_EQ(object.References(), 2u);
    Variant moved = std::move(copy);
    EXPECT_EQ(object.References(), 2u);
    EXPECT_EQ(copy.Type(), VT_EMPTY);
    // Assigning a number releases the object that moved held; held keeps the last reference until
    // the block ends.
    moved = Variant(LONG{1});
    EXPECT_EQ(object.References(), 1u);
  }
  EXPECT_EQ(object.References(), 0u);
}

TEST(AutomationVariant, OutDetachAndCopyTo) {
  CountingObject object;
  Variant value(static_cast<IUnknown*>(&object));
  // slot points into value itself, so what is written through it below belongs to value, as it
  // would after a call with an [out] parameter.
  VARIANT* slot = value.Out();
  EXPECT_EQ(object.References(), 0u) << "Out clears what was held";
  EXPECT_EQ(slot->vt, VT_EMPTY);
  slot->vt = VT_BSTR;
  slot->bstrVal = SysAllocString(u"filled");

  // A raw VARIANT has no destructor, so the copied string has to be freed with VariantClear.
  VARIANT copy;
  ASSERT_EQ(value.CopyTo(&copy), S_OK);
  EXPECT_NE(copy.bstrVal, value.Get()->bstrVal);
  VariantClear(&copy);

  // Detach passes the string on without copying it, and taken must then be cleared by hand.
  VARIANT taken = value.Detach();
  EXPECT_EQ(value.Type(), VT_EMPTY);
  EXPECT_EQ(std::u16string_view(taken.bstrVal), u"filled");
  VariantClear(&taken);
  EXPECT_EQ(value.CopyTo(nullptr), E_POINTER);
}

}  // namespace
