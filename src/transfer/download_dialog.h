// The DownloadDialog class: the library's progress dialog as a host's
// IDownloadCallback, with the download animation.
#pragma once

#include "progress/transfer_dialog_callback.h"

namespace mivora::transfer {

class CDownloadDialog final : public progress::TransferDialogCallback<CDownloadDialog, IDownloadDialog, IDownloadCallback,
                                                            progress::TransferAnimation::Download> {};

}  // namespace mivora::transfer
