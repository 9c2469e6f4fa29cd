// Apartments: a per-thread count of CoInitialize(Ex) calls and the model the
// thread entered with. Nothing else depends on them; see component.h.
#include "zyvo/component.h"

namespace {

struct ThreadApartment {
  int entries = 0;
  bool apartmentThreaded = false;
};

thread_local ThreadApartment currentApartment;

}  // namespace

ZYVO_API HRESULT CoInitializeEx(LPVOID, DWORD dwCoInit) {
  const bool apartmentThreaded = (dwCoInit & COINIT_APARTMENTTHREADED) != 0;
  ThreadApartment& apartment = currentApartment;
  if (apartment.entries > 0 && apartment.apartmentThreaded != apartmentThreaded) return RPC_E_CHANGED_MODE;
  apartment.apartmentThreaded = apartmentThreaded;
  return apartment.entries++ == 0 ? S_OK : S_FALSE;
}

ZYVO_API HRESULT CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

ZYVO_API void CoUninitialize() {
  if (currentApartment.entries > 0) --currentApartment.entries;
}
