// Running objects (see component.h).
#include "zyvo/component.h"

ZYVO_API HRESULT OleRun(IUnknown* pUnknown) {
  if (!pUnknown) return E_INVALIDARG;
  IRunnableObject* runnable = nullptr;
  if (FAILED(pUnknown->QueryInterface(IID_IRunnableObject, reinterpret_cast<void**>(&runnable))) || !runnable)
    return S_OK;
  const HRESULT result = runnable->Run(nullptr);
  runnable->Release();
  return result;
}
