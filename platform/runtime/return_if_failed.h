// Ends the calling function with the status of a step that failed.
#pragma once

#define RETURN_IF_FAILED(expression)  \
  do {                                \
    const HRESULT hr_ = (expression); \
    if (FAILED(hr_)) return hr_;      \
  } while (false)
