/*
 * Both functions identify the loaded library by the address of their own code, so the answer does
 * not depend on the library's file name.
 */
#include "frame/library_file.h"

#include "component/class_entries.h"
#include "zyvo/modules.h"

namespace mivora::frame {

std::u16string LibraryFilePath() { return zyvo::LibraryFileOf(reinterpret_cast<const void*>(&LibraryFilePath)); }

HMODULE OwnModuleHandle() {
  HMODULE self = nullptr;
  GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                    reinterpret_cast<const void*>(&OwnModuleHandle), &self);
  return self;
}

}  // namespace mivora::frame
