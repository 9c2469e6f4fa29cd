/*
 * Finds the help folder of a type library by cutting the file name off its help file path.
 */
#include "typelib/help_directory.h"

#include "zyvo/com_ptr.h"

namespace zyvo {

HRESULT TypeLibHelpDirectory(ITypeLib* library, std::u16string* directory) {
  directory->clear();
  if (!library) return E_INVALIDARG;
  Bstr helpFile;
  const HRESULT hr = library->GetDocumentation(-1, nullptr, nullptr, nullptr, helpFile.Out());
  if (FAILED(hr)) return hr;
  const std::u16string_view file = helpFile.View();
  const std::size_t separator = file.find_last_of(u"/\\");
  // A separator at position 0 is kept: "/a.chm" gives "/", while "/help/a.chm" gives "/help".
  if (separator != std::u16string_view::npos) *directory = file.substr(0, separator == 0 ? 1 : separator);
  return S_OK;
}

}  // namespace zyvo
