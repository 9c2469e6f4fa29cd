// OleRun: runs objects that answer IRunnableObject, accepts the others.
#include <gtest/gtest.h>

#include "zyvo/component.h"
#include "zyvo/unknown.h"

namespace {

// An object that records what it was asked; answers IRunnableObject only when
// told to, and then its Run gives the chosen result.
class RecordingObject final : public zyvo::InterfaceTable<RecordingObject, IRunnableObject> {
 public:
  RecordingObject(bool runnable, HRESULT runResult) : runnable_(runnable), runResult_(runResult) {}

  // The question is recorded before it is answered, so a refusal leaves a trace too. The refusal
  // has to come before the base call, because the interface table lists IRunnableObject and would
  // hand it out.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    const bool runnableAsked = IsEqualIID(riid, IID_IRunnableObject);
    askedForRunnable_ |= runnableAsked;
    if (runnableAsked && !runnable_) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    return InterfaceTable::QueryInterface(riid, ppv);
  }
  // The count starts at 1 for the test's own hold, and reaching zero deletes nothing. A final
  // value of 1 means that each reference taken was given back.
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override { return --references_; }  // lives on the test's stack

  HRESULT GetRunningClass(CLSID*) override { return E_NOTIMPL; }
  HRESULT Run(IBindCtx* context) override {
    ++runs_;
    runWithoutContext_ = context == nullptr;
    return runResult_;
  }
  BOOL IsRunning() override { return runs_ > 0; }
  HRESULT LockRunning(BOOL, BOOL) override { return E_NOTIMPL; }
  HRESULT SetContainedObject(BOOL) override { return E_NOTIMPL; }

  bool askedForRunnable_ = false;
  bool runWithoutContext_ = false;
  int runs_ = 0;
  ULONG references_ = 1;

 private:
  bool runnable_;
  HRESULT runResult_;
};

TEST(OleRun, RunsARunnableObjectAndPassesOnItsResult) {
  // S_FALSE shows that a success code is not flattened to S_OK, and E_FAIL that a failure is not
  // swallowed.
  for (HRESULT runResult : {S_OK, S_FALSE, E_FAIL}) {
    SCOPED_TRACE(runResult);
    RecordingObject object(true, runResult);
    EXPECT_EQ(OleRun(&object), runResult);
    EXPECT_EQ(object.runs_, 1);
    EXPECT_TRUE(object.runWithoutContext_);
    EXPECT_EQ(object.references_, 1u) << "the runnable interface is released";
  }
}

TEST(OleRun, AnObjectThatCannotRunIsAccepted) {
  // E_FAIL is what Run would return, so the S_OK below cannot have come from Run.
  RecordingObject object(false, E_FAIL);
  EXPECT_EQ(OleRun(&object), S_OK);
  // Shows that the object was accepted after it refused the interface, not without being asked.
  EXPECT_TRUE(object.askedForRunnable_);
  EXPECT_EQ(object.runs_, 0);
  EXPECT_EQ(object.references_, 1u);
}

TEST(OleRun, NullIsRefused) { EXPECT_EQ(OleRun(nullptr), E_INVALIDARG); }

}  // namespace
