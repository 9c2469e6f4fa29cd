// A test's way to be the user: while a ScriptedSession lives, the scripted
// back end with the given script is the back end of the process
// (ui/scripted_backend.h), and record() tells what happened so far. When it
// goes, the back end it replaced comes back. Make it while no window exists.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/internal_api.h"
#include "ui/ui_record.h"

namespace zyvo::ui {

class Backend;
class ScriptedBackend;

class ZYVO_INTERNAL ScriptedSession {
 public:
  // script: the text of a script (ui/README.md); its problems are in
  // record().problems. recordFile, when not empty, gets the record lines too.
  explicit ScriptedSession(std::string_view script, std::string recordFile = "");
  ~ScriptedSession();
  ScriptedSession(const ScriptedSession&) = delete;
  ScriptedSession& operator=(const ScriptedSession&) = delete;

  UiRecord record() const;

 private:
  std::unique_ptr<ScriptedBackend> backend_;
  Backend* replaced_;
};

}  // namespace zyvo::ui
