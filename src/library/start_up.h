// The library's start-up step, made once per process at the first call of an
// entry point: the C library's locale becomes the user locale, and the
// localized resource library of the component library is loaded when the UI
// language has one.
#pragma once

#include "zyvo/types.h"

namespace mivora::frame {

void EnsureStarted();

// The localized resource library loaded at start-up (a dlopen handle, held
// until the library is unloaded), or null: then the built-in resources serve.
HMODULE LocalizedResourceLibrary();

}  // namespace mivora::frame
