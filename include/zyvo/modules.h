// The platform's library loader: loading a library, finding what it exports,
// giving it back, and the file a loaded module came from. A module handle is
// the dynamic loader's handle of the library (HMODULE); the program itself
// has one too.
#pragma once

#include "zyvo/types.h"

using FARPROC = void (*)();

// Loads the library at fileName with its dependencies, binding every symbol
// now and keeping its symbols to itself. Loading a loaded library again gives
// the same handle and one more reference. Null when it cannot be loaded.
ZYVO_API HMODULE LoadLibrary(LPCWSTR fileName);
// Gives back one reference; the library is unloaded with its last one.
// FALSE for a null or unknown handle.
ZYVO_API BOOL FreeLibrary(HMODULE module);
// The address of what the module exports under name, or null.
ZYVO_API FARPROC GetProcAddress(HMODULE module, const char* name);

// The full path of a loaded module's file (a null module: the program's),
// symbolic links resolved, with its terminating null in buffer (size
// characters). Returns the length without the null; 0 when the module is
// unknown; size (and a cut, terminated path) when the buffer is too small.
ZYVO_API DWORD GetModuleFileName(HMODULE module, LPWSTR buffer, DWORD size);

inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x00000002;
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x00000004;
// The handle of the loaded module that holds the code or data at address
// (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, the only form here): the library's,
// or the program's when the code is linked into the program. Nothing is
// loaded; without GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT the caller
// holds one more reference and gives it back with FreeLibrary. FALSE, with
// *module null, when no loaded module holds the address.
ZYVO_API BOOL GetModuleHandleEx(DWORD flags, const void* address, HMODULE* module);
