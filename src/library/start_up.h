// The library's start-up step, made once per process at the first call of an
// entry point: the C library's locale becomes the user locale, then the
// library's current resource module is made, with the localized resource
// library of the UI language when it has one.
#pragma once

namespace mivora::library {

void EnsureStarted();

}  // namespace mivora::library
