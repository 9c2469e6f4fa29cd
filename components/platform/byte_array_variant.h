// Protected values as they cross the interface: a VT_ARRAY | VT_UI1 variant
// holding a one-dimensional byte array.
#pragma once

#include <vector>

#include "zyvo/automation.h"

namespace zyvo::components {

// Fills an empty [out] variant. E_OUTOFMEMORY leaves it VT_EMPTY.
HRESULT BytesToVariant(const std::vector<unsigned char>& bytes, VARIANT* out);
// The bytes of such a variant (also through VT_BYREF). CREDPROT_E_DAMAGED for
// any other variant.
HRESULT VariantToBytes(const VARIANT& value, std::vector<unsigned char>* bytes);

}  // namespace zyvo::components
