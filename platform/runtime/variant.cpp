// Variant lifetime: initialising, clearing and copying, over the value types
// of vartypes.h.
#include <cstring>

#include "runtime/vartypes.h"
#include "zyvo/automation.h"

using zyvo::FindValueType;
using zyvo::IsKnownVariantType;

// All bytes zero, the value's double included: zero bits are 0.0 in the IEEE
// format of every target.
// cppcheck-suppress memsetClassFloat
ZYVO_API void VariantInit(VARIANTARG* value) { std::memset(value, 0, sizeof *value); }

ZYVO_API HRESULT VariantClear(VARIANTARG* value) {
  if (!value) return E_INVALIDARG;
  if (!IsKnownVariantType(value->vt)) return DISP_E_BADVARTYPE;
  if (!(value->vt & VT_BYREF)) {  // a borrowed pointer owns nothing
    if (value->vt & VT_ARRAY) {
      if (const HRESULT hr = SafeArrayDestroy(value->parray); FAILED(hr)) return hr;
    } else if (const zyvo::ValueType* type = FindValueType(value->vt)) {
      zyvo::ReleaseValue(*type, &value->llVal);
    }
  }
  VariantInit(value);
  return S_OK;
}

ZYVO_API HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* source) {
  if (!dest || !source) return E_INVALIDARG;
  if (dest == source) return S_OK;
  if (!IsKnownVariantType(source->vt)) return DISP_E_BADVARTYPE;
  if (const HRESULT hr = VariantClear(dest); FAILED(hr)) return hr;

  HRESULT hr = S_OK;
  if (source->vt & VT_BYREF) {
    *dest = *source;
  } else if (source->vt & VT_ARRAY) {
    hr = SafeArrayCopy(source->parray, &dest->parray);
  } else if (const zyvo::ValueType* type = FindValueType(source->vt)) {
    hr = zyvo::CopyValue(*type, &source->llVal, &dest->llVal);
  }
  if (FAILED(hr)) {
    VariantInit(dest);
    return hr;
  }
  dest->vt = source->vt;
  return S_OK;
}
