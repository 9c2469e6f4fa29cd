#include "ui/ui_record.h"

#include "ui/box_buttons.h"
#include "ui/json_text.h"

namespace zyvo::ui {
namespace {

std::string ControlLine(const ControlRecord& control) {
  JsonObject object;
  object.Add("id", control.id).Add("kind", KindName(control.kind)).Add("text", control.text);
  object.AddBool("enabled", control.enabled).AddBool("visible", control.visible);
  if (control.kind == ControlKind::CheckBox || control.kind == ControlKind::RadioButton)
    object.Add("check", control.check);
  if (control.kind == ControlKind::ProgressBar) {
    const ProgressState& bar = control.progress;
    object.Add("low", bar.low).Add("high", bar.high).Add("step", bar.step).Add("position", bar.position);
  }
  if (control.kind == ControlKind::Animation)
    object.Add("clip", control.animationClip).AddBool("playing", control.animationPlaying);
  if (control.link) {
    JsonObject link;
    link.Add("action", control.link->action == LinkOptions::Action::NotifyDialog ? "notify" : "open");
    link.Add("address", control.link->address);
    link.AddBool("underlined", control.link->underlined).AddBool("tooltip", control.link->tooltip);
    object.AddRaw("link", link.Text());
  }
  return object.Text();
}

}  // namespace

const ControlRecord* DialogRecord::control(int id) const {
  for (const ControlRecord& record : controls)
    if (record.id == id) return &record;
  return nullptr;
}

std::string RecordLine(const DialogRecord& dialog) {
  std::vector<std::string> controls;
  for (const ControlRecord& control : dialog.controls) controls.push_back(ControlLine(control));
  std::vector<std::string> actions;
  for (const ActionRecord& action : dialog.actions)
    actions.push_back(JsonObject().Add("line", action.line).Add("action", action.action).Add("outcome", action.outcome).Text());
  JsonObject object;
  object.Add("dialog", dialog.templateId).Add("caption", dialog.caption).AddBool("modal", dialog.modal);
  object.AddBool("shown", dialog.shown).AddBool("centred", dialog.centred).AddBool("topmost", dialog.topmost);
  object.AddBool("foreground", dialog.foreground);
  if (dialog.modal) object.Add("result", dialog.result);
  if (!dialog.ending.empty()) object.Add("unanswered", dialog.ending);
  object.Add("changes", dialog.changes).Add("scriptLine", dialog.scriptLine);
  object.AddRaw("controls", JsonArray(controls)).AddRaw("actions", JsonArray(actions));
  return object.Text();
}

std::string RecordLine(const MessageBoxRecord& box) {
  return JsonObject()
      .Add("messageBox", box.caption)
      .Add("text", box.text)
      .Add("flags", box.flags)
      .Add("owner", box.ownerTemplateId)
      .Add("answer", AnswerName(box.answer))
      .Add("scriptLine", box.scriptLine)
      .Text();
}

std::string BeepRecordLine(UINT type) { return JsonObject().Add("beep", static_cast<long long>(type)).Text(); }

std::string OpenRecordLine(const std::string& target) { return JsonObject().Add("open", target).Text(); }

std::string RecordLine(const ScriptProblem& problem) {
  return JsonObject().Add("problem", problem.message).Add("line", problem.line).Text();
}

}  // namespace zyvo::ui
