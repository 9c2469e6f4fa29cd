// One-dimensional safe arrays. Each array is one heap block: the element type,
// the descriptor, then the elements. The element type sits in the four bytes
// just before the descriptor, where the platform keeps it for arrays marked
// FADF_HAVEVARTYPE.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "runtime/vartypes.h"
#include "zyvo/automation.h"

namespace {

// The leading DWORD places elementType at offset 4 and the descriptor at 8. Without it, a
// descriptor aligned to eight bytes would leave padding between the two, which the assertion below
// rejects.
struct ArrayBlock {
  DWORD unused;
  DWORD elementType;
  SAFEARRAY descriptor;
};
static_assert(offsetof(ArrayBlock, descriptor) - offsetof(ArrayBlock, elementType) == sizeof(DWORD));

// Where the elements start, aligned for any element type.
constexpr std::size_t kDataOffset =
    (sizeof(ArrayBlock) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
// The platform's limit on open locks of one array.
constexpr ULONG kMaxLocks = 0xFFFF;

// Steps back from the descriptor to the start of the block, so it holds only for arrays made by
// SafeArrayCreateVector.
ArrayBlock* BlockOf(SAFEARRAY* psa) {
  return reinterpret_cast<ArrayBlock*>(reinterpret_cast<char*>(psa) - offsetof(ArrayBlock, descriptor));
}

// The lookup result is used without a null test because SafeArrayCreateVector stores only types
// that FindValueType knows.
const zyvo::ValueType& ElementTypeOf(SAFEARRAY* psa) {
  return *zyvo::FindValueType(static_cast<VARTYPE>(BlockOf(psa)->elementType));
}

// The index counts from zero, not from the array's lower bound. It is widened before the
// multiplication so that the offset is not cut to 32 bits.
char* ElementAt(SAFEARRAY* psa, ULONG index) {
  return static_cast<char*>(psa->pvData) + static_cast<std::size_t>(index) * psa->cbElements;
}

// FADF_HAVEVARTYPE is set in each case, as the type is stored before every descriptor made here.
// The second flag tells what the elements own; references other than VT_DISPATCH count as
// FADF_UNKNOWN.
USHORT FeaturesOf(VARTYPE vt, const zyvo::ValueType& type) {
  switch (type.ownership) {
    case zyvo::Ownership::Nothing: return FADF_HAVEVARTYPE;
    case zyvo::Ownership::String: return FADF_HAVEVARTYPE | FADF_BSTR;
    case zyvo::Ownership::Reference: return FADF_HAVEVARTYPE | (vt == VT_DISPATCH ? FADF_DISPATCH : FADF_UNKNOWN);
    case zyvo::Ownership::Variant: return FADF_HAVEVARTYPE | FADF_VARIANT;
  }
  return FADF_HAVEVARTYPE;
}

// Adds step (+1 or -1) to the lock count unless it would leave 0..kMaxLocks.
HRESULT ChangeLocks(SAFEARRAY* psa, int step) {
  if (!psa) return E_INVALIDARG;
  std::atomic_ref<ULONG> locks(psa->cLocks);
  ULONG current = locks.load();
  do {
    // A failed exchange reloads current, so both limits are tested again against the value another
    // thread has just stored. A step of -1 works on the unsigned count by wrapping: 1 becomes 0.
    if ((step < 0 && current == 0) || (step > 0 && current == kMaxLocks)) return E_UNEXPECTED;
  } while (!locks.compare_exchange_weak(current, current + step));
  return S_OK;
}

// Copies the elements of from into the zeroed elements of to, an array of the
// same type and size. On failure the elements not yet copied stay zeroed.
HRESULT CopyElements(SAFEARRAY* from, SAFEARRAY* to) {
  const zyvo::ValueType& type = ElementTypeOf(from);
  const ULONG count = from->rgsabound[0].cElements;
  // Values that own nothing can be copied as raw bytes. For the others that would leave two arrays
  // owning the same string or object, so they go through CopyValue one by one.
  if (type.ownership == zyvo::Ownership::Nothing) {
    std::memcpy(to->pvData, from->pvData, std::size_t{count} * type.size);
    return S_OK;
  }
  for (ULONG i = 0; i < count; ++i)
    if (const HRESULT hr = zyvo::CopyValue(type, ElementAt(from, i), ElementAt(to, i)); FAILED(hr)) return hr;
  return S_OK;
}

}  // namespace

ZYVO_API SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
  const zyvo::ValueType* type = zyvo::FindValueType(vt);
  if (!type) return nullptr;
  // The last index must fit a LONG, and the sum is made in 64 bits so that it cannot overflow.
  // With a lower bound of 2147483647 one element is accepted and two are not.
  if (cElements > 0 && std::int64_t{lLbound} + cElements - 1 > std::numeric_limits<LONG>::max()) return nullptr;
  // Zeroed memory matters: CopyElements expects empty targets, and SafeArrayDestroy may run over
  // elements that were never filled.
  void* memory = std::calloc(1, kDataOffset + std::size_t{cElements} * type->size);
  if (!memory) return nullptr;
  auto* block = static_cast<ArrayBlock*>(memory);
  block->elementType = vt;
  SAFEARRAY& array = block->descriptor;
  array.cDims = 1;
  array.fFeatures = FeaturesOf(vt, *type);
  array.cbElements = type->size;
  array.cLocks = 0;
  array.pvData = static_cast<char*>(memory) + kDataOffset;
  array.rgsabound[0] = {cElements, lLbound};
  // The caller gets an address inside the block, so it must be given back through
  // SafeArrayDestroy, not free.
  return &array;
}

ZYVO_API SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound) {
  if (cDims != 1 || !rgsabound) return nullptr;
  return SafeArrayCreateVector(vt, rgsabound[0].lLbound, rgsabound[0].cElements);
}

ZYVO_API HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
  if (!psa) return S_OK;
  // An open lock means that someone may still be using the pointer from SafeArrayAccessData, so
  // nothing is released.
  if (std::atomic_ref<ULONG>(psa->cLocks).load() != 0) return DISP_E_ARRAYISLOCKED;
  const zyvo::ValueType& type = ElementTypeOf(psa);
  if (type.ownership != zyvo::Ownership::Nothing)
    for (ULONG i = 0; i < psa->rgsabound[0].cElements; ++i) zyvo::ReleaseValue(type, ElementAt(psa, i));
  std::free(BlockOf(psa));
  return S_OK;
}

ZYVO_API HRESULT SafeArrayLock(SAFEARRAY* psa) { return ChangeLocks(psa, +1); }

ZYVO_API HRESULT SafeArrayUnlock(SAFEARRAY* psa) { return ChangeLocks(psa, -1); }

ZYVO_API HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
  if (!ppvData) return E_INVALIDARG;
  *ppvData = nullptr;
  // A null array is turned away here, before pvData is read. Each success holds a lock that
  // SafeArrayUnaccessData must return, or the array cannot be destroyed.
  if (const HRESULT hr = SafeArrayLock(psa); FAILED(hr)) return hr;
  *ppvData = psa->pvData;
  return S_OK;
}

ZYVO_API HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

ZYVO_API HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
  if (!psa || !plLbound) return E_INVALIDARG;
  if (nDim != 1) return DISP_E_BADINDEX;
  *plLbound = psa->rgsabound[0].lLbound;
  return S_OK;
}

ZYVO_API HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
  if (!psa || !plUbound) return E_INVALIDARG;
  if (nDim != 1) return DISP_E_BADINDEX;
  const SAFEARRAYBOUND& bound = psa->rgsabound[0];
  *plUbound = static_cast<LONG>(std::int64_t{bound.lLbound} + bound.cElements - 1);
  return S_OK;
}

ZYVO_API UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }

ZYVO_API UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

ZYVO_API HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
  if (!ppsaOut) return E_INVALIDARG;
  *ppsaOut = nullptr;
  // Copying no array succeeds and yields null.
  if (!psa) return S_OK;
  const auto vt = static_cast<VARTYPE>(BlockOf(psa)->elementType);
  // The copy starts with no locks, however many the source has.
  SAFEARRAY* copy = SafeArrayCreateVector(vt, psa->rgsabound[0].lLbound, psa->rgsabound[0].cElements);
  if (!copy) return E_OUTOFMEMORY;
  if (const HRESULT hr = CopyElements(psa, copy); FAILED(hr)) {
    // Elements already copied are released with the block; those not reached are still zero.
    SafeArrayDestroy(copy);
    return hr;
  }
  *ppsaOut = copy;
  return S_OK;
}

ZYVO_API HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt) {
  if (!psa || !pvt) return E_INVALIDARG;
  *pvt = static_cast<VARTYPE>(BlockOf(psa)->elementType);
  return S_OK;
}
