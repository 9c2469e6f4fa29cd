/*
 * Turns the records of a scripted run into JSON text for the record file, one object per call.
 * Each kind of line has a key of its own ("dialog", "messageBox", "beep", "open", "menu",
 * "browse", "clipboard", "problem") by which a reader tells them apart. Plain values go in through
 * Add; nested objects and arrays are rendered to text first and go in through AddRaw. The
 * functions keep no state between calls and write no file themselves: they read their argument and
 * return a string.
 */
#include "ui/ui_record.h"

#include "runtime/utf.h"
#include "ui/box_buttons.h"
#include "ui/json_text.h"

namespace zyvo::ui {
namespace {

// The result is JSON already and belongs in AddRaw: Pair(3, 7) gives "[3,7]". The order of the
// arguments carries the meaning, as start and end, width and height, or control and anchors.
std::string Pair(int first, int second) {
  return "[" + std::to_string(first) + "," + std::to_string(second) + "]";
}

// Order x, y, width, height: the last two are extents, not the right and bottom edges.
std::string Rect(const DialogRect& rect) {
  return "[" + std::to_string(rect.x) + "," + std::to_string(rect.y) + "," + std::to_string(rect.width) + "," +
         std::to_string(rect.height) + "]";
}

// Writes into the caller's object, so these keys stand beside the control's own and must not
// repeat one of them.
void AddList(JsonObject& object, const ListViewState& list) {
  object.AddBool("checkBoxes", list.checkBoxes()).Add("extendedStyle", static_cast<long long>(list.extendedStyle));
  // Without a column the key is missing altogether, which differs from a column with an empty
  // title.
  if (list.column)
    object.AddRaw("column", JsonObject().Add("title", list.column->title).Add("width", list.column->width).Text());
  std::vector<std::string> items;
  for (const ListItem& item : list.items)
    items.push_back(JsonObject()
                        .Add("text", item.text)
                        .Add("data", static_cast<long long>(item.data))
                        .Add("stateImage", item.stateImage)
                        .AddBool("selected", item.selected)
                        .Text());
  object.AddRaw("items", JsonArray(items));
}

void AddRichEdit(JsonObject& object, const RichEditState& rich) {
  std::vector<std::string> links;
  // The end is exclusive: start 4 and end 10 cut out the six characters 4 to 9. The ranges must
  // belong to this very text, because substr throws when start lies beyond its end.
  for (const TextRange& link : rich.links)
    links.push_back(JsonObject()
                        .Add("start", link.start)
                        .Add("end", link.end)
                        .Add("text", std::u16string_view(rich.content.text).substr(link.start, link.end - link.start))
                        .Text());
  std::vector<std::string> bold;
  // Bold runs are offsets only; unlike links they do not repeat their text.
  for (const TextRange& run : rich.content.bold) bold.push_back(Pair(run.start, run.end));
  object.AddRaw("links", JsonArray(links)).AddRaw("bold", JsonArray(bold));
  object.AddRaw("selection", Pair(rich.selection.start, rich.selection.end));
  object.Add("eventMask", static_cast<long long>(rich.eventMask)).AddBool("autoUrlDetect", rich.autoUrlDetect);
}

// Common keys come first, then those of the control's kind, so a reader needs "kind" to know which
// others to expect.
std::string ControlLine(const ControlRecord& control, bool withRect) {
  JsonObject object;
  object.Add("id", control.id).Add("kind", KindName(control.kind)).Add("text", control.text);
  object.AddBool("enabled", control.enabled).AddBool("visible", control.visible);
  // Other kinds hold just the default BST_UNCHECKED, which would read like a real state if it were
  // written.
  if (control.kind == ControlKind::CheckBox || control.kind == ControlKind::RadioButton)
    object.Add("check", control.check);
  if (control.kind == ControlKind::ProgressBar) {
    const ProgressState& bar = control.progress;
    object.Add("low", bar.low).Add("high", bar.high).Add("step", bar.step).Add("position", bar.position);
  }
  if (control.kind == ControlKind::Animation)
    object.Add("clip", control.animationClip).AddBool("playing", control.animationPlaying);
  // Depends on the optional being set and not on the kind, so it is written for whatever control
  // carries link options.
  if (control.link) {
    JsonObject link;
    link.Add("action", control.link->action == LinkOptions::Action::NotifyDialog ? "notify" : "open");
    link.Add("address", control.link->address);
    link.AddBool("underlined", control.link->underlined).AddBool("tooltip", control.link->tooltip);
    object.AddRaw("link", link.Text());
  }
  if (control.kind == ControlKind::ListView) AddList(object, control.list);
  if (control.kind == ControlKind::RichEdit) AddRichEdit(object, control.rich);
  if (withRect) object.AddRaw("rect", Rect(control.rect));
  return object.Text();
}

}  // namespace

// The first control with the identifier wins; a later one with the same identifier is not found.
// The pointer leads into the controls vector, so it is good only until that vector changes or the
// record goes away. Null when there is no such control.
const ControlRecord* DialogRecord::control(int id) const {
  for (const ControlRecord& record : controls)
    if (record.id == id) return &record;
  return nullptr;
}

// Controls and actions are rendered up front because JsonArray takes elements that are JSON text
// already. The open flag is left out, as it means something only while the process runs.
std::string RecordLine(const DialogRecord& dialog) {
  std::vector<std::string> controls;
  for (const ControlRecord& control : dialog.controls) controls.push_back(ControlLine(control, dialog.resizable));
  std::vector<std::string> actions;
  for (const ActionRecord& action : dialog.actions)
    actions.push_back(
        JsonObject().Add("line", action.line).Add("action", action.action).Add("outcome", action.outcome).Text());
  JsonObject object;
  object.Add("dialog", dialog.templateId).Add("caption", dialog.caption).AddBool("modal", dialog.modal);
  object.AddBool("shown", dialog.shown).AddBool("centred", dialog.centred).AddBool("topmost", dialog.topmost);
  object.AddBool("foreground", dialog.foreground).AddBool("icons", dialog.icons);
  // The same flag decides about the size here and about each control's rect above. A resizable
  // dialog without a resize setup gets its size but no rules.
  if (dialog.resizable) {
    object.AddRaw("size", Pair(dialog.size.width, dialog.size.height));
    if (dialog.resizing) {
      std::vector<std::string> rules;
      for (const ResizeRule& rule : dialog.resizing->rules) rules.push_back(Pair(rule.controlId, rule.anchors));
      object.AddBool("sizeGrip", dialog.resizing->sizeGrip)
          .AddBool("minimumIsInitial", dialog.resizing->minimumIsInitial)
          .AddRaw("resizeRules", JsonArray(rules));
    }
  }
  // A modeless dialog has no result; its field would only show the default 0.
  if (dialog.modal) object.Add("result", dialog.result);
  // The key is present only when nobody answered the dialog, and its value is the reason.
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

// The wide signed type holds every UINT value, so 0xFFFFFFFF is written as 4294967295 and not as
// -1.
std::string BeepRecordLine(UINT type) { return JsonObject().Add("beep", static_cast<long long>(type)).Text(); }

std::string OpenRecordLine(const std::string& target) { return JsonObject().Add("open", target).Text(); }

std::string RecordLine(const MenuRecord& menu) {
  std::vector<std::string> items;
  // JsonArray does not quote its elements, so each text is converted to UTF-8 and quoted here.
  for (const std::u16string& item : menu.items) items.push_back(JsonQuoted(Utf16ToUtf8(item)));
  return JsonObject()
      .Add("menu", menu.menuId)
      .Add("owner", menu.ownerTemplateId)
      .AddRaw("items", JsonArray(items))
      .Add("command", menu.command)
      .Add("scriptLine", menu.scriptLine)
      .Text();
}

std::string RecordLine(const FolderBrowseRecord& browse) {
  JsonObject object;
  object.Add("browse", browse.title).Add("flags", browse.flags).Add("folder", browse.initialFolder);
  object.Add("owner", browse.ownerTemplateId);
  // Tests whether there is a choice, not whether it is empty. A line has either "chosen" or
  // "cancelled", never both.
  if (browse.chosen)
    object.Add("chosen", *browse.chosen);
  else
    object.AddBool("cancelled", true);
  return object.Add("scriptLine", browse.scriptLine).Text();
}

std::string ClipboardRecordLine(std::u16string_view text) { return JsonObject().Add("clipboard", text).Text(); }

std::string RecordLine(const ScriptProblem& problem) {
  return JsonObject().Add("problem", problem.message).Add("line", problem.line).Text();
}

}  // namespace zyvo::ui
