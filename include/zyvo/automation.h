// Automation types of the platform runtime (libzyvoplatform): strings (BSTR),
// variants (VARIANT) and one-dimensional safe arrays (SAFEARRAY).
//
// Ownership follows the automation rules: whoever receives a BSTR, a VARIANT
// or a SAFEARRAY from an [out] parameter owns it and frees it (SysFreeString,
// VariantClear, SafeArrayDestroy). zyvo/com_ptr.h has owners (Bstr, Variant)
// that do this on their own.
//
// No function here throws. Allocation failure gives a null result or
// E_OUTOFMEMORY; functions returning HRESULT give E_INVALIDARG for a required
// pointer argument that is null.
#pragma once

#include "zyvo/types.h"

// ---------------------------------------------------------------- strings

// A string of UTF-16 characters. The 32-bit length in bytes (not counting the
// terminator) sits just before the first character and a null character
// follows the last one, so a BSTR can be read as a C string; it may also hold
// embedded nulls, which only the length prefix tells apart. A null BSTR is a
// valid, empty string everywhere.
using BSTR = OLECHAR*;

// A new string holding text up to its null; null when text is null or memory
// runs out.
ZYVO_API BSTR SysAllocString(const OLECHAR* text);
// A new string of length characters: copied from text (which may hold
// nulls), or left uninitialised (but terminated) when text is null.
// Null when memory runs out.
ZYVO_API BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// A new string of length bytes (an odd count is allowed): copied from bytes,
// or left uninitialised when bytes is null; a null character follows them.
// Null when memory runs out.
ZYVO_API BSTR SysAllocStringByteLen(const char* bytes, UINT length);
// Characters (bytes / 2) and bytes of a string; 0 for null.
ZYVO_API UINT SysStringLen(BSTR text);
ZYVO_API UINT SysStringByteLen(BSTR text);
// Frees a string; null is ignored.
ZYVO_API void SysFreeString(BSTR text);
// Replace *target with a new copy of text (up to its null; a null text leaves
// *target null). TRUE on success; FALSE, with *target unchanged, when target
// is null or memory runs out. text may point into *target.
ZYVO_API INT SysReAllocString(BSTR* target, const OLECHAR* text);
// Replace *target with a new string of length characters copied from text, or,
// when text is null, with the characters of *target that fit (the rest
// uninitialised). TRUE on success; FALSE, with *target unchanged, when target
// is null or memory runs out. text may point into *target.
ZYVO_API INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length);

// This runtime's own additions for hosts and programs that work in UTF-8.
// A new string from UTF-8 text of length bytes (invalid sequences become
// U+FFFD); null when memory runs out or text is null with a length.
ZYVO_API BSTR ZyvoSysAllocStringUtf8(const char* text, UINT length);
// The UTF-8 form of length characters of text (unpaired surrogates become
// U+FFFD): returns its size in bytes and writes it (without a null) to buffer
// only when capacity is at least that size. 0 when memory runs out.
ZYVO_API UINT ZyvoSysStringToUtf8(const OLECHAR* text, UINT length, char* buffer, UINT capacity);

// ---------------------------------------------------------------- variant types

using VARTYPE = USHORT;

// Type numbers of variants and safe array elements, as the platform numbers
// them. VT_ARRAY and VT_BYREF are modifiers added to an element type.
enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

// The dispatch interface is declared by whoever uses it; a variant only holds
// it, releasing it as the IUnknown it derives from.
struct IDispatch;
struct SAFEARRAY;
struct VARIANT;
using VARIANTARG = VARIANT;

// A tagged value. vt names the member of the union in use:
//   VT_EMPTY, VT_NULL   no value
//   VT_I1 cVal, VT_I2 iVal, VT_I4 lVal, VT_I8 llVal, VT_INT intVal,
//   VT_UI1 bVal, VT_UI2 uiVal, VT_UI4 ulVal, VT_UI8 ullVal, VT_UINT uintVal,
//   VT_R8 dblVal, VT_BOOL boolVal (VARIANT_TRUE or VARIANT_FALSE),
//   VT_ERROR scode                                      plain values
//   VT_BSTR bstrVal                                     owned string
//   VT_UNKNOWN punkVal, VT_DISPATCH pdispVal            one owned reference (may be null)
//   VT_ARRAY | t parray                                 owned safe array of t
//   VT_BYREF | t  p...Val / pvarVal / byref             borrowed pointer to a t
struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    DOUBLE dblVal;
    VARIANT_BOOL boolVal;
    HRESULT scode;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    signed char cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    BYTE* pbVal;
    SHORT* piVal;
    LONG* plVal;
    LONGLONG* pllVal;
    DOUBLE* pdblVal;
    VARIANT_BOOL* pboolVal;
    HRESULT* pscode;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    SAFEARRAY** pparray;
    VARIANT* pvarVal;
    signed char* pcVal;
    USHORT* puiVal;
    ULONG* pulVal;
    ULONGLONG* pullVal;
    INT* pintVal;
    UINT* puintVal;
    void* byref;
  };
};

// Makes a variant VT_EMPTY without looking at what it held: for new storage.
ZYVO_API void VariantInit(VARIANTARG* value);
// Frees what the variant owns (string, reference, array; nothing for VT_BYREF)
// and leaves it VT_EMPTY. DISP_E_BADVARTYPE for a type this runtime does not
// know and DISP_E_ARRAYISLOCKED for a locked array, both leaving it unchanged.
ZYVO_API HRESULT VariantClear(VARIANTARG* value);
// Clears dest (as VariantClear, whose failures it returns) and makes it a deep
// copy of source: a new string, one more reference, a copied array; a VT_BYREF
// pointer is copied as it is. dest must hold a valid variant (VariantInit new
// storage first). dest equal to source does nothing. DISP_E_BADVARTYPE for a
// source type this runtime does not know; E_OUTOFMEMORY leaves dest VT_EMPTY.
ZYVO_API HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* source);

// Conversion flags. Only VARIANT_ALPHABOOL and VARIANT_LOCALBOOL change
// anything here: objects have no value property to read, and conversions
// never depend on the locale.
inline constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
inline constexpr USHORT VARIANT_ALPHABOOL = 0x02;
inline constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x04;
inline constexpr USHORT VARIANT_LOCALBOOL = 0x10;

// Converts source to type vt into dest (dest may be source: converted in
// place). Conversions, with a VT_BYREF source read through its pointer:
// - to the same type: a deep copy (VariantCopy); to VT_EMPTY: always.
// - between the numbers (VT_I1, I2, I4, I8, INT, UI1, UI2, UI4, UI8, UINT, R8)
//   and VT_BOOL: reals round half to even; a value outside the target's
//   range (NaN included) gives DISP_E_OVERFLOW. A boolean is the number -1 or
//   0; a number is true when not zero.
// - numbers to VT_BSTR as decimal text: "-12", "0.5", "1E+20" (15 significant
//   digits); VT_BOOL to VT_BSTR as "-1"/"0", or "True"/"False" with
//   VARIANT_ALPHABOOL or VARIANT_LOCALBOOL.
// - VT_BSTR to numbers: decimal text with optional sign, fraction and
//   exponent, spaces around it allowed, "." as the decimal point whatever the
//   C locale; anything else (empty text too) gives DISP_E_TYPEMISMATCH.
//   VT_BSTR to VT_BOOL: "True" or "False" in any case, or a number.
// - VT_EMPTY to numbers: 0; to VT_BOOL: false; to VT_BSTR: an empty string.
// - anything else (VT_NULL, objects, errors, arrays to another type):
//   DISP_E_TYPEMISMATCH.
// DISP_E_BADVARTYPE when vt or the source type is unknown or vt has VT_BYREF;
// E_INVALIDARG for a by-reference source with a null pointer. On any failure
// dest is left unchanged; on success its old value is cleared once the new
// one is made (which is what lets dest be the source).
ZYVO_API HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* source, USHORT flags, VARTYPE vt);

// ---------------------------------------------------------------- safe arrays

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

// Features of an array (fFeatures).
inline constexpr USHORT FADF_HAVEVARTYPE = 0x0080;  // the element type is kept with the array
inline constexpr USHORT FADF_BSTR = 0x0100;         // elements are owned strings
inline constexpr USHORT FADF_UNKNOWN = 0x0200;      // elements are owned IUnknown references
inline constexpr USHORT FADF_DISPATCH = 0x0400;     // elements are owned IDispatch references
inline constexpr USHORT FADF_VARIANT = 0x0800;      // elements are variants

// An array of cElements elements of cbElements bytes each, at pvData,
// indexed from lLbound. Only one dimension exists in this runtime. Arrays are
// made only by SafeArrayCreate, SafeArrayCreateVector and SafeArrayCopy; the
// other functions accept no other descriptors.
struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;  // how many SafeArrayAccessData / SafeArrayLock calls are open
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
};

// A new array of cElements zeroed elements of type vt (empty strings, null
// references, VT_EMPTY variants), indexed from lLbound. Element types:
// VT_I1, I2, I4, I8, INT, UI1, UI2, UI4, UI8, UINT, R8, BOOL, ERROR, BSTR,
// UNKNOWN, DISPATCH, VARIANT. Null for another type, for a last index beyond
// the LONG range, or when memory runs out.
ZYVO_API SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
// The same from bounds; null unless cDims is 1.
ZYVO_API SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound);
// Frees the array and what its elements own. Null is ignored.
// DISP_E_ARRAYISLOCKED, freeing nothing, while the array is locked.
ZYVO_API HRESULT SafeArrayDestroy(SAFEARRAY* psa);
// Locks the array (it cannot be destroyed until as many unlocks followed).
// E_UNEXPECTED when unlocking an unlocked array or when the count would
// overflow.
ZYVO_API HRESULT SafeArrayLock(SAFEARRAY* psa);
ZYVO_API HRESULT SafeArrayUnlock(SAFEARRAY* psa);
// Locks the array and gives the address of its first element (which stays
// valid until SafeArrayUnaccessData); SafeArrayUnaccessData unlocks it.
ZYVO_API HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
ZYVO_API HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
// First and last index of dimension nDim (1 is the only one; DISP_E_BADINDEX
// for others). An empty array's last index is one below its first.
ZYVO_API HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
ZYVO_API HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
// Number of dimensions and element size in bytes; 0 for null.
ZYVO_API UINT SafeArrayGetDim(SAFEARRAY* psa);
ZYVO_API UINT SafeArrayGetElemsize(SAFEARRAY* psa);
// A new, unlocked, deep copy (strings copied, references added, variants
// copied). A null psa gives a null copy and S_OK. On failure (E_OUTOFMEMORY,
// or what copying a variant element failed with) *ppsaOut is null.
ZYVO_API HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);
// The element type of the array.
ZYVO_API HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
