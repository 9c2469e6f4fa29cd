/*
 * Copies bytes into a safe array held by a variant, and back out again. The data is copied between
 * SafeArrayAccessData and SafeArrayUnaccessData, so neither side keeps a pointer into the other's
 * memory.
 */
#include "byte_array_variant.h"

#include <cstring>

#include "zyvo/platform_components.h"

namespace zyvo::components {

HRESULT BytesToVariant(const std::vector<unsigned char>& bytes, VARIANT* out) {
  VariantInit(out);
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  if (!array) return E_OUTOFMEMORY;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) {
    // out does not hold the array yet, so it has to be freed here.
    SafeArrayDestroy(array);
    return E_OUTOFMEMORY;
  }
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  SafeArrayUnaccessData(array);
  out->vt = VT_ARRAY | VT_UI1;
  // From here the variant owns the array, and VariantClear frees it.
  out->parray = array;
  return S_OK;
}

HRESULT VariantToBytes(const VARIANT& value, std::vector<unsigned char>* bytes) {
  SAFEARRAY* array = nullptr;
  if (value.vt == (VT_ARRAY | VT_UI1)) array = value.parray;
  else if (value.vt == (VT_BYREF | VT_ARRAY | VT_UI1) && value.pparray) array = *value.pparray;
  VARTYPE type = VT_EMPTY;
  if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &type)) || type != VT_UI1)
    return CREDPROT_E_DAMAGED;
  LONG first = 0, last = -1;
  SafeArrayGetLBound(array, 1, &first);
  SafeArrayGetUBound(array, 1, &last);
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) return CREDPROT_E_DAMAGED;
  const auto* begin = static_cast<const unsigned char*>(data);
  // Both bounds are inclusive: 0 to 15 gives 16 bytes, 0 to -1 none. LONGLONG keeps the
  // subtraction from overflowing.
  bytes->assign(begin, begin + (static_cast<LONGLONG>(last) - first + 1));
  SafeArrayUnaccessData(array);
  return S_OK;
}

}  // namespace zyvo::components
