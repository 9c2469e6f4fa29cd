// VariantChangeType: a value is read as a Number (or as text), then written
// into the target type with a range check.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "runtime/number_text.h"
#include "runtime/vartypes.h"
#include "zyvo/automation.h"
#include "zyvo/guarded_call.h"

namespace {

using zyvo::Number;

std::u16string_view TextOf(BSTR text) { return {text, SysStringLen(text)}; }

bool EqualsIgnoringCase(std::u16string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = c - u'A' + u'a';
    if (c != static_cast<char16_t>(word[i])) return false;
  }
  return true;
}

// Rounds to the nearest whole number, halves to the even one (2.5 -> 2, 3.5 -> 4).
double RoundHalfToEven(double value) {
  if (std::fabs(value - std::trunc(value)) == 0.5) return 2.0 * std::round(value / 2.0);
  return std::round(value);
}

// Stores number in *out when it fits T.
template <class T>
HRESULT Narrow(const Number& number, T* out) {
  return std::visit(
      [out](auto value) -> HRESULT {
        if constexpr (std::is_floating_point_v<T>) {
          *out = static_cast<T>(value);
        } else if constexpr (std::is_floating_point_v<decltype(value)>) {
          const double rounded = RoundHalfToEven(value);
          const double limit = std::ldexp(1.0, std::numeric_limits<T>::digits);  // first value past the range
          const double lowest = std::is_signed_v<T> ? -limit : 0.0;
          if (!(rounded >= lowest && rounded < limit)) return DISP_E_OVERFLOW;  // NaN fails too
          *out = static_cast<T>(rounded);
        } else {
          if (!std::in_range<T>(value)) return DISP_E_OVERFLOW;
          *out = static_cast<T>(value);
        }
        return S_OK;
      },
      number);
}

bool IsZero(const Number& number) {
  return std::visit([](auto value) { return value == 0; }, number);
}

HRESULT StoreText(std::u16string_view text, VARIANT& out) {
  out.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return out.bstrVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT StoreNumberText(const Number& number, VARIANT& out) {
  char ascii[zyvo::kNumberTextCapacity];
  const std::size_t length = zyvo::FormatNumber(number, ascii);
  char16_t text[zyvo::kNumberTextCapacity];
  std::copy(ascii, ascii + length, text);
  return StoreText({text, length}, out);
}

// Writes number as a value of type vt (a number, VT_BOOL or VT_BSTR).
HRESULT StoreNumber(const Number& number, VARTYPE vt, VARIANT& out) {
  switch (vt) {
    case VT_I1: return Narrow(number, &out.cVal);
    case VT_I2: return Narrow(number, &out.iVal);
    case VT_I4: return Narrow(number, &out.lVal);
    case VT_I8: return Narrow(number, &out.llVal);
    case VT_INT: return Narrow(number, &out.intVal);
    case VT_UI1: return Narrow(number, &out.bVal);
    case VT_UI2: return Narrow(number, &out.uiVal);
    case VT_UI4: return Narrow(number, &out.ulVal);
    case VT_UI8: return Narrow(number, &out.ullVal);
    case VT_UINT: return Narrow(number, &out.uintVal);
    case VT_R8: return Narrow(number, &out.dblVal);
    case VT_BOOL:
      out.boolVal = IsZero(number) ? VARIANT_FALSE : VARIANT_TRUE;
      return S_OK;
    case VT_BSTR: return StoreNumberText(number, out);
    default: return DISP_E_TYPEMISMATCH;
  }
}

// The number a variant of a number type, VT_BOOL or VT_EMPTY holds.
std::optional<Number> ReadNumber(const VARIANT& value) {
  switch (value.vt) {
    case VT_EMPTY: return Number{std::int64_t{0}};
    case VT_I1: return Number{std::int64_t{value.cVal}};
    case VT_I2: return Number{std::int64_t{value.iVal}};
    case VT_I4: return Number{std::int64_t{value.lVal}};
    case VT_I8: return Number{std::int64_t{value.llVal}};
    case VT_INT: return Number{std::int64_t{value.intVal}};
    case VT_UI1: return Number{std::int64_t{value.bVal}};
    case VT_UI2: return Number{std::int64_t{value.uiVal}};
    case VT_UI4: return Number{std::int64_t{value.ulVal}};
    case VT_UI8: return Number{std::uint64_t{value.ullVal}};
    case VT_UINT: return Number{std::int64_t{value.uintVal}};
    case VT_R8: return Number{value.dblVal};
    case VT_BOOL: return Number{std::int64_t{value.boolVal}};
    default: return std::nullopt;
  }
}

HRESULT FromText(std::u16string_view text, VARTYPE vt, VARIANT& out) {
  if (vt == VT_BOOL) {
    const std::u16string_view word = zyvo::TrimSpaces(text);
    if (EqualsIgnoringCase(word, "true") || EqualsIgnoringCase(word, "false")) {
      out.boolVal = EqualsIgnoringCase(word, "true") ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    }
  }
  Number number;
  if (const HRESULT hr = zyvo::ParseNumber(text, &number); FAILED(hr)) return hr;
  return StoreNumber(number, vt, out);
}

// Converts value (not by reference) into the empty out, which is given type vt on success.
HRESULT Convert(const VARIANT& value, USHORT flags, VARTYPE vt, VARIANT& out) {
  HRESULT hr;
  if (vt == value.vt) return VariantCopy(&out, &value);
  if (vt == VT_EMPTY) return S_OK;
  if (value.vt == VT_BSTR) {
    hr = FromText(TextOf(value.bstrVal), vt, out);
  } else if (vt == VT_BSTR && value.vt == VT_EMPTY) {
    hr = StoreText(u"", out);
  } else if (vt == VT_BSTR && value.vt == VT_BOOL && (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL))) {
    hr = StoreText(value.boolVal ? u"True" : u"False", out);
  } else if (const std::optional<Number> number = ReadNumber(value)) {
    hr = StoreNumber(*number, vt, out);
  } else {
    hr = DISP_E_TYPEMISMATCH;
  }
  if (SUCCEEDED(hr)) out.vt = vt;
  return hr;
}

// The value a VT_BYREF variant points at, as a variant borrowing it; other
// variants as they are.
HRESULT Dereference(const VARIANT& value, VARIANT& out) {
  out = value;
  if (!(value.vt & VT_BYREF)) return S_OK;
  if (!value.byref) return E_INVALIDARG;
  const VARTYPE target = value.vt & ~VT_BYREF;
  if (target == VT_VARIANT) {
    // A referenced variant is never itself a variant by reference.
    const VARIANT& referenced = *value.pvarVal;
    if (!zyvo::IsKnownVariantType(referenced.vt) || referenced.vt == (VT_BYREF | VT_VARIANT)) return DISP_E_BADVARTYPE;
    return Dereference(referenced, out);
  }
  VariantInit(&out);
  out.vt = target;
  if (target & VT_ARRAY)
    out.parray = *value.pparray;
  else
    std::memcpy(&out.llVal, value.byref, zyvo::FindValueType(target)->size);
  return S_OK;
}

}  // namespace

ZYVO_API HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* source, USHORT flags, VARTYPE vt) {
  if (!dest || !source) return E_INVALIDARG;
  if (!zyvo::IsKnownVariantType(source->vt) || !zyvo::IsKnownVariantType(vt) || (vt & VT_BYREF))
    return DISP_E_BADVARTYPE;
  VARIANT value;
  if (const HRESULT hr = Dereference(*source, value); FAILED(hr)) return hr;

  VARIANT converted;
  VariantInit(&converted);
  HRESULT hr = zyvo::GuardedCall([&] { return Convert(value, flags, vt, converted); });
  if (FAILED(hr)) return hr;
  // Only now is the old value (which may be the source) let go.
  hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&converted);
    return hr;
  }
  *dest = converted;
  return S_OK;
}
