// The UploadDialog class: the library's progress dialog as a host's
// IUploadCallback, with the upload animation.
#pragma once

#include "progress/transfer_dialog_callback.h"

namespace mivora::transfer {

class CUploadDialog final : public progress::TransferDialogCallback<CUploadDialog, IUploadDialog, IUploadCallback,
                                                          progress::TransferAnimation::Upload> {};

}  // namespace mivora::transfer
