// The boundary that no exception crosses: a class method, an entry point, a
// function of the platform's plain interface. The call's own result comes
// back; std::bad_alloc becomes the out-of-memory status and any other
// exception the unexpected one, so a caller across the boundary (a host, the
// runtime, another language) only ever sees a status.
//
//   HRESULT CStringList::Add(BSTR element) {
//     return zyvo::GuardedCall([&] { ...; return S_OK; });
//   }
#pragma once

#include <new>
#include <utility>

#include "zyvo/types.h"

namespace zyvo {

// With the statuses of the boundary's own kind (the registry's codes, say).
template <class Status, class Call>
Status GuardedCall(Call&& call, Status outOfMemory, Status unexpected) noexcept {
  try {
    return std::forward<Call>(call)();
  } catch (const std::bad_alloc&) {
    return outOfMemory;
  } catch (...) {
    return unexpected;
  }
}

// The component model's: E_OUTOFMEMORY and E_UNEXPECTED.
template <class Call>
HRESULT GuardedCall(Call&& call) noexcept {
  return GuardedCall<HRESULT>(std::forward<Call>(call), E_OUTOFMEMORY, E_UNEXPECTED);
}

}  // namespace zyvo
