// What the runtime knows about each variant type: the size of a value, what
// holding one owns, and how such a value is copied and freed. Variants and
// safe arrays share it, so a string or a reference is handled the same way in
// both.
#pragma once

#include "zyvo/automation.h"

namespace zyvo {

// What a value of a type owns.
enum class Ownership {
  Nothing,    // plain numbers
  String,     // a BSTR
  Reference,  // an IUnknown (or derived) reference
  Variant,    // a whole VARIANT (only as an array element or by reference)
};

struct ValueType {
  ULONG size;
  Ownership ownership;
};

// The value type of an element type (no VT_ARRAY or VT_BYREF bits): null for
// VT_EMPTY, VT_NULL and types this runtime does not know.
const ValueType* FindValueType(VARTYPE elementType);

// Whether vt is a variant type this runtime knows: a plain type, VT_ARRAY or
// VT_BYREF of an element type, or VT_BYREF | VT_ARRAY of one.
bool IsKnownVariantType(VARTYPE vt);

// Frees the value of type `type` at `slot` and zeroes it.
void ReleaseValue(const ValueType& type, void* slot);
// Copies the value at `from` to the empty `to` (deep: new string, one more
// reference, copied variant). On failure `to` is left zeroed.
HRESULT CopyValue(const ValueType& type, const void* from, void* to);

// A copy of a string with the same byte length, embedded nulls kept. Null for
// null; null for a non-null text when memory runs out.
BSTR DuplicateString(BSTR text);

}  // namespace zyvo
