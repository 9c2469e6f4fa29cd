// The ready-made client callbacks DownloadDialog and UploadDialog: a host
// passes one wherever an IDownloadCallback or IUploadCallback is expected and
// gets the library's own progress dialog with a headline of its choice.
//
// Start opens the dialog (with the label set last), Update refreshes it and
// reports Cancel, Finish closes it. Update or Finish without a Start does
// nothing (Update leaves bContinue true). Setting the label while a dialog is
// open changes the next dialog only.
#pragma once

#include "MivoraFileHelper.h"
#include "frame/com_object.h"
#include "progress/progress_sink.h"
#include "zyvo/guarded_call.h"

namespace mivora::progress {

template <class Class, class LabelInterface, class CallbackInterface, TransferAnimation kAnimation>
class TransferDialogCallback : public frame::ComObject<Class, LabelInterface, CallbackInterface>,
                               public CWinInetCallback {
 public:
  TransferDialogCallback() : CWinInetCallback(kAnimation, FlagLocksOf<Class>()) {}

  HRESULT put_Label(BSTR newVal) override {
    return zyvo::GuardedCall([&] {
      SetLabel(std::u16string(zyvo::BstrView(newVal)));
      return S_OK;
    });
  }
  HRESULT Start(BSTR url, BSTR file, LONG bytes) override {
    return zyvo::GuardedCall([&] {
      CWinInetCallback::Start(std::u16string(zyvo::BstrView(url)), std::u16string(zyvo::BstrView(file)), bytes);
      return S_OK;
    });
  }
  HRESULT Finish(VARIANT_BOOL success) override {
    return zyvo::GuardedCall([&] {
      CWinInetCallback::Finish(success == VARIANT_TRUE);
      return S_OK;
    });
  }
  HRESULT Update(LONG bytesDone, LONG secondsToGo, LONG bytesPerSecond, VARIANT_BOOL* bContinue) override {
    return zyvo::GuardedCall([&] {
      bool continueTransfer = true;
      CWinInetCallback::Update(bytesDone, secondsToGo, bytesPerSecond, continueTransfer);
      if (bContinue) *bContinue = continueTransfer ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    });
  }

 protected:
  ~TransferDialogCallback() = default;
};

}  // namespace mivora::progress
