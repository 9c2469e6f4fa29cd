// The state of one control of a dialog window as the dialog framework keeps
// it: what the dialog set and what the user changed. Back ends show it and
// records report it; only the framework changes it.
#pragma once

#include <optional>
#include <string>

#include "resources/resource_tables.h"
#include "runtime/internal_api.h"
#include "ui/dialog_resizing.h"
#include "ui/list_view.h"
#include "ui/rich_edit.h"
#include "zyvo/types.h"

namespace zyvo::ui {

// What a control is, from its template's class name and style.
enum class ControlKind {
  Static,         // text; with SS_NOTIFY it reports clicks, made into a hyperlink it is a link
  Icon,           // static showing an icon resource (the template's text names it)
  Image,          // static showing a bitmap resource
  Edit,           // single- or multi-line text entry; ES_PASSWORD hides what is typed
  PushButton,
  DefaultButton,  // the push button that Enter presses
  CheckBox,
  RadioButton,
  GroupBox,
  ProgressBar,
  Animation,
  ListView,       // items with check boxes and selection (ui/list_view.h)
  RichEdit,       // read-only formatted text with links (ui/rich_edit.h)
  Other,          // any other class: kept and shown as the back end can
};

ZYVO_INTERNAL ControlKind KindOf(const resources::DialogControl& control);
// "static", "edit", "default-button", ... as records write them.
ZYVO_INTERNAL const char* KindName(ControlKind kind);

inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;
inline constexpr int BST_INDETERMINATE = 2;

// A static made into a hyperlink.
struct LinkOptions {
  enum class Action {
    NotifyDialog,  // a click reaches the dialog's OnNotify as NM_CLICK and opens nothing
    OpenAddress,   // a click hands address to the shell's "open"
  };
  Action action = Action::OpenAddress;
  std::u16string address;  // what OpenAddress opens; shown as the tooltip
  bool underlined = true;
  bool tooltip = true;
};

struct ProgressState {
  int low = 0;
  int high = 100;
  int step = 10;
  int position = 0;  // always within low..high
};

// The resource type under which a module carries its animation clips.
inline constexpr const char* kAnimationResourceType = "ANIMATION";

struct AnimationState {
  HMODULE module = nullptr;  // where the clip is a resource; null: nothing opened
  UINT clip = 0;             // identifier of the clip's resource
  bool playing = false;
  int fromFrame = 0;
  int toFrame = -1;  // -1: the last frame
  int repeat = -1;   // -1: without end
};

struct ZYVO_INTERNAL ControlState {
  const resources::DialogControl* source = nullptr;  // the template's control; lives as long as the template
  ControlKind kind = ControlKind::Other;
  std::u16string text;  // a rich edit's as a window hands it out (ui/rich_text.h)
  DialogRect rect;      // where it stands now: the template's, moved by the resize rules
  bool enabled = true;
  bool visible = true;
  int check = BST_UNCHECKED;
  ProgressState progress;
  AnimationState animation;
  std::optional<LinkOptions> link;
  ListViewState list;
  RichEditState rich;

  int id() const { return source->id; }
  std::uint32_t style() const { return source->style; }
  bool isPassword() const;
  bool isAutoCheckBox() const;
  bool isAutoRadioButton() const;
  // Whether a click does anything: buttons, check boxes, links and notifying statics.
  bool isClickable() const;
  // A rich edit's text follows its content.
  void RichTextChanged();
};

ZYVO_INTERNAL ControlState InitialState(const resources::DialogControl& control);

}  // namespace zyvo::ui
