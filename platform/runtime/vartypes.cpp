/*
 * Keeps one table that gives each supported element type its slot size and what the slot owns, and
 * lets that ownership drive both copying and freeing. A caller looks up a ValueType first, then
 * passes it with raw slots to CopyValue or ReleaseValue, which switch on the ownership. A type
 * missing from the table is therefore unknown to the lookup and to the type check alike.
 */
#include "runtime/vartypes.h"

#include <cstring>

namespace zyvo {
namespace {

struct Entry {
  VARTYPE vt;
  ValueType type;
};

constexpr Entry kValueTypes[] = {
    {VT_I1, {1, Ownership::Nothing}},
    {VT_UI1, {1, Ownership::Nothing}},
    {VT_I2, {2, Ownership::Nothing}},
    {VT_UI2, {2, Ownership::Nothing}},
    {VT_BOOL, {sizeof(VARIANT_BOOL), Ownership::Nothing}},
    {VT_I4, {4, Ownership::Nothing}},
    {VT_UI4, {4, Ownership::Nothing}},
    {VT_INT, {sizeof(INT), Ownership::Nothing}},
    {VT_UINT, {sizeof(UINT), Ownership::Nothing}},
    {VT_ERROR, {sizeof(HRESULT), Ownership::Nothing}},
    {VT_I8, {8, Ownership::Nothing}},
    {VT_UI8, {8, Ownership::Nothing}},
    {VT_R8, {sizeof(DOUBLE), Ownership::Nothing}},
    {VT_BSTR, {sizeof(BSTR), Ownership::String}},
    // These slots hold pointers, so the size of a pointer is the one meant.
    // NOLINTBEGIN(bugprone-sizeof-expression)
    {VT_UNKNOWN, {sizeof(IUnknown*), Ownership::Reference}},
    // An IDispatch derives from IUnknown alone, so its pointer is an IUnknown pointer.
    {VT_DISPATCH, {sizeof(IDispatch*), Ownership::Reference}},
    // NOLINTEND(bugprone-sizeof-expression)
    {VT_VARIANT, {sizeof(VARIANT), Ownership::Variant}},
};

// T may be a pointer, whose own size is the one meant.
// NOLINTBEGIN(bugprone-sizeof-expression)
template <class T>
T Load(const void* slot) {
  // Going through memcpy lets the slot be untyped storage of any alignment; only its bytes are
  // read.
  T value;
  std::memcpy(&value, slot, sizeof value);
  return value;
}

template <class T>
void Store(void* slot, T value) {
  std::memcpy(slot, &value, sizeof value);
}
// NOLINTEND(bugprone-sizeof-expression)

}  // namespace

const ValueType* FindValueType(VARTYPE elementType) {
  for (const Entry& entry : kValueTypes)
    if (entry.vt == elementType) return &entry.type;
  return nullptr;
}

bool IsKnownVariantType(VARTYPE vt) {
  const VARTYPE element = vt & VT_TYPEMASK;
  const VARTYPE modifiers = vt & ~VT_TYPEMASK;
  // Any other modifier bit is refused. VT_ARRAY | VT_I4 is 0x2003: element 3, modifiers 0x2000, so
  // it passes on to the table.
  if (modifiers & ~(VT_ARRAY | VT_BYREF)) return false;
  // A bare VT_VARIANT is refused although the table holds it, since a variant can only be an array
  // element or be referred to. VT_EMPTY and VT_NULL are the reverse: valid alone, never with a
  // modifier.
  if (modifiers == 0) return element == VT_EMPTY || element == VT_NULL || (element != VT_VARIANT && FindValueType(element));
  return FindValueType(element) != nullptr;
}

void ReleaseValue(const ValueType& type, void* slot) {
  switch (type.ownership) {
    case Ownership::Nothing:
      break;
    case Ownership::String:
      SysFreeString(Load<BSTR>(slot));
      break;
    case Ownership::Reference:
      if (IUnknown* object = Load<IUnknown*>(slot)) object->Release();
      break;
    case Ownership::Variant:
      VariantClear(static_cast<VARIANT*>(slot));
      break;
  }
  // Zeroing drops the stale pointer, so releasing the same slot again finds null and frees
  // nothing.
  std::memset(slot, 0, type.size);
}

HRESULT CopyValue(const ValueType& type, const void* from, void* to) {
  switch (type.ownership) {
    case Ownership::Nothing:
      std::memcpy(to, from, type.size);
      return S_OK;
    case Ownership::String: {
      const BSTR text = Load<BSTR>(from);
      const BSTR copy = DuplicateString(text);
      Store(to, copy);
      // A null source string is a valid value and copies as null; only a null copy of a non-null
      // text means memory ran out.
      return text && !copy ? E_OUTOFMEMORY : S_OK;
    }
    case Ownership::Reference: {
      IUnknown* object = Load<IUnknown*>(from);
      if (object) object->AddRef();
      Store(to, object);
      return S_OK;
    }
    case Ownership::Variant:
      VariantInit(static_cast<VARIANT*>(to));
      return VariantCopy(static_cast<VARIANT*>(to), static_cast<const VARIANT*>(from));
  }
  return E_UNEXPECTED;
}

BSTR DuplicateString(BSTR text) {
  // The length is counted in bytes, so embedded nulls and an odd final byte survive.
  return text ? SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text)) : nullptr;
}

}  // namespace zyvo
