/*
 * Puts a scripted back end in place of the process's current one, and brings that one back before
 * its own is destroyed.
 */
#include "ui/scripted_session.h"

#include "ui/scripted_backend.h"

namespace zyvo::ui {

ScriptedSession::ScriptedSession(std::string_view script, std::string recordFile)
    : backend_(std::make_unique<ScriptedBackend>(ParseUiScript(script), std::move(recordFile))),
      replaced_(ReplaceBackend(backend_.get())) {}

ScriptedSession::~ScriptedSession() { ReplaceBackend(replaced_); }

UiRecord ScriptedSession::record() const { return backend_->Record(); }

}  // namespace zyvo::ui
