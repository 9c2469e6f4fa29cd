#include "transfer/download_dialog.h"

#include "frame/class_table.h"

namespace mivora::frame {

HRESULT CreateDownloadDialog(IUnknown* outer, REFIID riid, void** ppv) {
  return transfer::CDownloadDialog::CreateInstance(outer, riid, ppv);
}

}  // namespace mivora::frame
