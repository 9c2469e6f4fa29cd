// One-dimensional safe arrays: creation, bounds, locking, destruction and copies.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "automation_test_objects.h"
#include "zyvo/automation.h"

namespace {

using zyvo::testing::CountingObject;

// Checks the one-dimensional safe array calls, reading the descriptor's cLocks, fFeatures and
// pvData directly as well as through the accessor functions. A typical test creates an array,
// fills it through ElementsOf and then copies or destroys it; ElementsOf casts pvData to T without
// comparing T with the array's element type. What is stored this way belongs to the array, whose
// destruction frees strings and releases objects, so a test calls AddRef itself for each slot it
// fills with a CountingObject. That object lives on the stack, so its count can still be read once
// the array is gone.
template <class T>
T* ElementsOf(SAFEARRAY* array) {
  return static_cast<T*>(array->pvData);
}

// The length comes from SysStringLen, not from a search for a terminator, so embedded nulls take
// part in comparisons. The view borrows the characters and must not outlive the BSTR.
std::u16string_view View(BSTR text) { return {text, SysStringLen(text)}; }

TEST(AutomationSafeArray, ByteVectorDescribesItself) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 4);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(SafeArrayGetDim(array), 1u);
  EXPECT_EQ(SafeArrayGetElemsize(array), 1u);
  EXPECT_EQ(array->cLocks, 0u);
  // This flag marks an array that carries its own element type, which is the value asked for next.
  EXPECT_TRUE(array->fFeatures & FADF_HAVEVARTYPE);
  VARTYPE vt = VT_EMPTY;
  ASSERT_EQ(SafeArrayGetVartype(array, &vt), S_OK);
  EXPECT_EQ(vt, VT_UI1);
  // Both strings are built with an explicit length, so all four zero bytes are compared instead of
  // stopping at the first null.
  EXPECT_EQ(std::string(ElementsOf<char>(array), 4), std::string(4, '\0'));
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(AutomationSafeArray, ElementTypesSizesAndFeatures) {
  struct Expected {
    VARTYPE vt;
    UINT size;
    USHORT ownedKind;  // the FADF_ flag naming what elements own, or 0
  };
  for (const Expected& e : std::vector<Expected>{{VT_I1, 1, 0},
                                                 {VT_UI1, 1, 0},
                                                 {VT_I2, 2, 0},
                                                 {VT_UI2, 2, 0},
                                                 {VT_BOOL, 2, 0},
                                                 {VT_I4, 4, 0},
                                                 {VT_UI4, 4, 0},
                                                 {VT_INT, 4, 0},
                                                 {VT_UINT, 4, 0},
                                                 {VT_ERROR, 4, 0},
                                                 {VT_I8, 8, 0},
                                                 {VT_UI8, 8, 0},
                                                 {VT_R8, 8, 0},
                                                 {VT_BSTR, sizeof(BSTR), FADF_BSTR},
                                                 {VT_UNKNOWN, sizeof(IUnknown*), FADF_UNKNOWN},
                                                 {VT_DISPATCH, sizeof(IDispatch*), FADF_DISPATCH},
                                                 {VT_VARIANT, sizeof(VARIANT), FADF_VARIANT}}) {
    SAFEARRAY* array = SafeArrayCreateVector(e.vt, 0, 3);
    ASSERT_NE(array, nullptr) << e.vt;
    EXPECT_EQ(SafeArrayGetElemsize(array), e.size) << e.vt;
    // Only the four ownership flags are kept by the mask, so FADF_HAVEVARTYPE does not disturb the
    // comparison, while a second ownership flag beside the expected one would fail it.
    EXPECT_EQ(array->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT), e.ownedKind) << e.vt;
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(array, &vt), S_OK);
    EXPECT_EQ(vt, e.vt);
    // Zeroed elements are what lets a partly filled array be destroyed: an untouched slot then
    // reads as a null string, a null object or a VT_EMPTY variant, with nothing to free.
    EXPECT_EQ(std::string(ElementsOf<char>(array), 3 * e.size), std::string(3 * e.size, '\0')) << e.vt;
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
  }
  // VT_EMPTY and VT_NULL have no value to store, and the array and by-reference modifiers are
  // refused even on a supported base type. The function returns a pointer, so null is its only way
  // to report this.
  for (VARTYPE unsupported : {VARTYPE{VT_EMPTY}, VARTYPE{VT_NULL}, VARTYPE{4}, VARTYPE{0x7FF}, VARTYPE{VT_ARRAY | VT_UI1},
                              VARTYPE{VT_BYREF | VT_I4}})
    EXPECT_EQ(SafeArrayCreateVector(unsupported, 0, 1), nullptr) << unsupported;
}

TEST(AutomationSafeArray, Bounds) {
  struct Expected {
    LONG lower;
    ULONG count;
    LONG upper;
  };
  constexpr LONG kMax = std::numeric_limits<LONG>::max();
  // The upper bound is lower + count - 1: {-5, 10} gives 4, and an empty array at 0 gives -1, one
  // below its lower bound. For {kMax, 1} the result fits a LONG, but adding the count before
  // subtracting 1 would overflow one.
  for (const Expected& e : std::vector<Expected>{{0, 0, -1}, {0, 4, 3}, {1, 3, 3}, {-5, 10, 4}, {kMax, 1, kMax}}) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, e.lower, e.count);
    ASSERT_NE(array, nullptr);
    LONG lower = 0;
    LONG upper = 0;
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
    EXPECT_EQ(lower, e.lower);
    EXPECT_EQ(upper, e.upper) << e.lower << " + " << e.count;
    // Dimensions are numbered from 1, so 0 and 2 lie on either side of the only valid one.
    for (UINT dimension : {0u, 2u}) {
      EXPECT_EQ(SafeArrayGetLBound(array, dimension, &lower), DISP_E_BADINDEX);
      EXPECT_EQ(SafeArrayGetUBound(array, dimension, &upper), DISP_E_BADINDEX);
    }
    EXPECT_EQ(SafeArrayGetLBound(array, 1, nullptr), E_INVALIDARG);
    SafeArrayDestroy(array);
  }
  LONG bound = 0;
  EXPECT_EQ(SafeArrayGetLBound(nullptr, 1, &bound), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetUBound(nullptr, 1, &bound), E_INVALIDARG);
  // These two return plain numbers and not an HRESULT, so a null array shows as 0.
  EXPECT_EQ(SafeArrayGetDim(nullptr), 0u);
  EXPECT_EQ(SafeArrayGetElemsize(nullptr), 0u);
  EXPECT_EQ(SafeArrayCreateVector(VT_UI1, kMax, 2), nullptr) << "the last index must be a LONG";
}

TEST(AutomationSafeArray, CreateFromBoundsHasOneDimensionOnly) {
  // The element count comes first in a SAFEARRAYBOUND, so {5, 1} means five elements starting at
  // index 1, with upper bound 1 + 5 - 1 = 5. The second entry gives the refused two-dimensional
  // call a full set of bounds to read.
  SAFEARRAYBOUND bounds[2] = {{5, 1}, {2, 0}};
  SAFEARRAY* array = SafeArrayCreate(VT_I4, 1, bounds);
  ASSERT_NE(array, nullptr);
  LONG upper = 0;
  ASSERT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
  EXPECT_EQ(upper, 5);
  EXPECT_EQ(SafeArrayGetElemsize(array), 4u);
  SafeArrayDestroy(array);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 2, bounds), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 0, bounds), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 1, nullptr), nullptr);
}

TEST(AutomationSafeArray, AccessLocksUntilUnaccessed) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 3);
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array, &first), S_OK);
  EXPECT_EQ(first, array->pvData);
  // Accesses are counted, so a second one succeeds, yields the same pointer and needs its own
  // unaccess before the array can be destroyed.
  ASSERT_EQ(SafeArrayAccessData(array, &second), S_OK);
  EXPECT_EQ(second, first);
  EXPECT_EQ(array->cLocks, 2u);

  // A refused destroy must leave descriptor and data intact: the write below and the calls after
  // it still use both.
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  static_cast<BYTE*>(first)[2] = 9;  // still there
  EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
  // The count is already 0; going below it would wrap the unsigned cLocks to a huge value and
  // leave the array locked for good.
  EXPECT_EQ(SafeArrayUnaccessData(array), E_UNEXPECTED);
  EXPECT_EQ(array->cLocks, 0u);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);

  EXPECT_EQ(SafeArrayAccessData(nullptr, &first), E_INVALIDARG);
  EXPECT_EQ(SafeArrayUnaccessData(nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

TEST(AutomationSafeArray, LockCountHasALimit) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 1);
  ULONG locks = 0;
  while (SafeArrayLock(array) == S_OK) ++locks;
  // The loop ends at the first refusal, so this is the number of locks that succeeded. cLocks must
  // agree, which shows that the refused lock was not counted.
  EXPECT_EQ(locks, 0xFFFFu);
  EXPECT_EQ(array->cLocks, 0xFFFFu);
  while (SafeArrayUnlock(array) == S_OK) --locks;
  // One is taken off for each unlock that succeeds, so 0 means exactly as many unlocks as locks.
  // One unlock too many would wrap this unsigned counter.
  EXPECT_EQ(locks, 0u);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(AutomationSafeArray, DestroyFreesWhatElementsOwn) {
  CountingObject object;
  SAFEARRAY* objects = SafeArrayCreateVector(VT_UNKNOWN, 0, 3);
  // Slot 1 stays null, and destruction has to pass over it. The same object sits in slots 0 and 2,
  // so the array needs the two references added below and must release both.
  ElementsOf<IUnknown*>(objects)[0] = &object;
  ElementsOf<IUnknown*>(objects)[2] = &object;
  object.AddRef();
  object.AddRef();
  EXPECT_EQ(SafeArrayDestroy(objects), S_OK);
  EXPECT_EQ(object.References(), 0u);

  // Strings and variants: the sanitizer build's leak checker sees anything left.
  SAFEARRAY* strings = SafeArrayCreateVector(VT_BSTR, 0, 2);
  ElementsOf<BSTR>(strings)[1] = SysAllocString(u"owned");
  EXPECT_EQ(SafeArrayDestroy(strings), S_OK);

  SAFEARRAY* variants = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  VARIANT* slots = ElementsOf<VARIANT>(variants);
  EXPECT_EQ(slots[0].vt, VT_EMPTY);
  // The type of each variant decides what is freed, so vt and the matching union member are set
  // together.
  slots[0].vt = VT_BSTR;
  slots[0].bstrVal = SysAllocString(u"inside");
  slots[1].vt = VT_UNKNOWN;
  slots[1].punkVal = &object;
  object.AddRef();
  EXPECT_EQ(SafeArrayDestroy(variants), S_OK);
  EXPECT_EQ(object.References(), 0u);
}

TEST(AutomationSafeArray, CopyIsDeepAndUnlocked) {
  // With a lower bound of 3, a copy that started again at 0 would fail the check of its bound
  // below.
  SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 3, 4);
  std::memcpy(bytes->pvData, "\x01\x02\x03\x04", 4);
  // The source stays locked during the copy: a lock does not prevent copying, and it must not pass
  // to the copy, which could then not be destroyed.
  ASSERT_EQ(SafeArrayLock(bytes), S_OK);
  SAFEARRAY* byteCopy = nullptr;
  ASSERT_EQ(SafeArrayCopy(bytes, &byteCopy), S_OK);
  ASSERT_NE(byteCopy, nullptr);
  EXPECT_EQ(byteCopy->cLocks, 0u);
  EXPECT_NE(byteCopy->pvData, bytes->pvData);
  EXPECT_EQ(std::string(ElementsOf<char>(byteCopy), 4), "\x01\x02\x03\x04");
  LONG lower = 0;
  ASSERT_EQ(SafeArrayGetLBound(byteCopy, 1, &lower), S_OK);
  EXPECT_EQ(lower, 3);
  SafeArrayUnlock(bytes);
  SafeArrayDestroy(bytes);
  EXPECT_EQ(ElementsOf<BYTE>(byteCopy)[3], 4);
  SafeArrayDestroy(byteCopy);

  CountingObject object;
  SAFEARRAY* mixed = SafeArrayCreateVector(VT_VARIANT, 0, 3);
  VARIANT* slots = ElementsOf<VARIANT>(mixed);
  slots[0].vt = VT_BSTR;
  slots[0].bstrVal = SysAllocString(u"text");
  slots[1].vt = VT_UNKNOWN;
  slots[1].punkVal = &object;
  object.AddRef();
  slots[2].vt = VT_I4;
  slots[2].lVal = 12;
  SAFEARRAY* mixedCopy = nullptr;
  ASSERT_EQ(SafeArrayCopy(mixed, &mixedCopy), S_OK);
  // One reference belongs to the source and one to the copy. Destroying the source leaves 1, which
  // keeps the object held until the copy goes too.
  EXPECT_EQ(object.References(), 2u);
  SafeArrayDestroy(mixed);
  const VARIANT* copied = ElementsOf<VARIANT>(mixedCopy);
  EXPECT_EQ(View(copied[0].bstrVal), u"text");
  EXPECT_EQ(copied[1].punkVal, &object);
  EXPECT_EQ(copied[2].lVal, 12);
  SafeArrayDestroy(mixedCopy);
  EXPECT_EQ(object.References(), 0u);

  SAFEARRAY* strings = SafeArrayCreateVector(VT_BSTR, 0, 2);
  ElementsOf<BSTR>(strings)[0] = SysAllocString(u"first");
  SAFEARRAY* stringCopy = nullptr;
  ASSERT_EQ(SafeArrayCopy(strings, &stringCopy), S_OK);
  EXPECT_NE(ElementsOf<BSTR>(stringCopy)[0], ElementsOf<BSTR>(strings)[0]);
  SafeArrayDestroy(strings);
  EXPECT_EQ(View(ElementsOf<BSTR>(stringCopy)[0]), u"first");
  EXPECT_EQ(ElementsOf<BSTR>(stringCopy)[1], nullptr);
  SafeArrayDestroy(stringCopy);
}

TEST(AutomationSafeArray, CopyOfNothingAndFailedCopies) {
  // An address that is not null and is never followed, so the check after the call proves that
  // null was written.
  SAFEARRAY* copy = reinterpret_cast<SAFEARRAY*>(1);
  EXPECT_EQ(SafeArrayCopy(nullptr, &copy), S_OK);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(SafeArrayCopy(nullptr, nullptr), E_INVALIDARG);

  // A variant element of an unknown type cannot be copied; nothing is left behind.
  SAFEARRAY* variants = SafeArrayCreateVector(VT_VARIANT, 0, 3);
  VARIANT* slots = ElementsOf<VARIANT>(variants);
  slots[0].vt = VT_BSTR;
  slots[0].bstrVal = SysAllocString(u"copied, then freed");
  slots[1].vt = 0x7FF;
  EXPECT_EQ(SafeArrayCopy(variants, &copy), DISP_E_BADVARTYPE);
  EXPECT_EQ(copy, nullptr);
  // VariantClear refuses type 0x7FF, so the slot is made empty again before the array is destroyed
  // together with the string in slot 0.
  slots[1].vt = VT_EMPTY;
  SafeArrayDestroy(variants);
}

}  // namespace
