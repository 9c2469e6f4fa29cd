// A loadable library that is no in-process server: it exports neither
// DllGetClassObject nor DllCanUnloadNow.
#include "zyvo/types.h"

ZYVO_API int PlainLibraryAnswer() { return 42; }
