/*
 * Maps the Windows module functions onto the dynamic loader. An HMODULE is the dlopen handle
 * itself, merely cast, so the loader's reference count serves as the module's: a handle from
 * LoadLibrary is given back with FreeLibrary.
 */
#include "zyvo/modules.h"

#include <dlfcn.h>
#include <link.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "runtime/utf.h"

namespace {

void* Handle(HMODULE module) { return reinterpret_cast<void*>(module); }
HMODULE Module(void* handle) { return reinterpret_cast<HMODULE>(handle); }

}  // namespace

HMODULE LoadLibrary(LPCWSTR fileName) {
  if (!fileName) return nullptr;
  // RTLD_NOW makes an unresolved function fail the load here instead of at its first call;
  // RTLD_LOCAL keeps the library's symbols from resolving those of libraries loaded later.
  return Module(dlopen(zyvo::Utf16ToUtf8(fileName).c_str(), RTLD_NOW | RTLD_LOCAL));
}

BOOL FreeLibrary(HMODULE module) { return module && dlclose(Handle(module)) == 0 ? TRUE : FALSE; }

FARPROC GetProcAddress(HMODULE module, const char* name) {
  if (!module || !name) return nullptr;
  return reinterpret_cast<FARPROC>(dlsym(Handle(module), name));
}

DWORD GetModuleFileName(HMODULE module, LPWSTR buffer, DWORD size) {
  link_map* map = nullptr;
  if (module && (dlinfo(Handle(module), RTLD_DI_LINKMAP, &map) != 0 || !map)) return 0;
  // No module is the program; the program's own entry has no name.
  const std::string name = map && map->l_name && *map->l_name ? map->l_name : "/proc/self/exe";
  char resolved[PATH_MAX];
  if (!realpath(name.c_str(), resolved)) return 0;
  const std::u16string path = zyvo::Utf8ToUtf16(resolved);
  if (!buffer || size == 0) return 0;
  // Room for the null is kept: a 5-character path with size 4 copies 3 characters and returns 4,
  // the sign of truncation, while with size 6 it returns 5.
  const DWORD length = path.size() < size ? static_cast<DWORD>(path.size()) : size - 1;
  path.copy(buffer, length);
  buffer[length] = u'\0';
  return path.size() < size ? length : size;
}

BOOL GetModuleHandleEx(DWORD flags, const void* address, HMODULE* module) {
  if (!module) return FALSE;
  *module = nullptr;
  if (!(flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)) return FALSE;
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return FALSE;
  // RTLD_NOLOAD finds the library only if it is already loaded, yet still adds a reference, which
  // the caller owns.
  void* handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) handle = dlopen(nullptr, RTLD_LAZY);  // code linked into the program
  if (!handle) return FALSE;
  // Drops the reference just taken; the handle then stays valid only as long as something else
  // keeps the module loaded.
  if (flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) dlclose(handle);
  *module = Module(handle);
  return TRUE;
}
