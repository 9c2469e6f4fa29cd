/*
 * Turns a control of a dialog template into the state that the framework keeps for it. The class
 * name is matched first and the style bits are read in its light, since the same bits mean
 * different things in different classes. InitialState combines that kind with the template's text,
 * place and flags. The predicates test the kind before the style for the same reason, and they
 * read the style through the pointer to the template's control.
 */
#include "ui/control_state.h"

#include <string_view>

#include "ui/window_styles.h"

namespace zyvo::ui {
namespace {

// Folds only A to Z, so the result does not depend on the locale. A null class name matches
// nothing, which makes KindOf answer Other.
bool SameClass(const char16_t* className, std::u16string_view wanted) {
  if (!className) return false;
  std::u16string_view name(className);
  if (name.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char16_t a = name[i], b = wanted[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

ControlKind ButtonKind(std::uint32_t style) {
  // The type is a number held in the masked bits, not a set of flags, so it is compared as a
  // whole.
  switch (style & BS_TYPEMASK) {
    case BS_DEFPUSHBUTTON: return ControlKind::DefaultButton;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: return ControlKind::CheckBox;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return ControlKind::RadioButton;
    case BS_GROUPBOX: return ControlKind::GroupBox;
    default: return ControlKind::PushButton;
  }
}

ControlKind StaticKind(std::uint32_t style) {
  switch (style & SS_TYPEMASK) {
    case SS_ICON: return ControlKind::Icon;
    case SS_BITMAP: return ControlKind::Image;
    default: return ControlKind::Static;
  }
}

}  // namespace

ControlKind KindOf(const resources::DialogControl& control) {
  const char16_t* name = control.className;
  if (SameClass(name, u"Button")) return ButtonKind(control.style);
  if (SameClass(name, u"Static")) return StaticKind(control.style);
  if (SameClass(name, u"Edit")) return ControlKind::Edit;
  if (SameClass(name, u"msctls_progress32")) return ControlKind::ProgressBar;
  if (SameClass(name, u"SysAnimate32")) return ControlKind::Animation;
  if (SameClass(name, u"SysListView32")) return ControlKind::ListView;
  if (SameClass(name, u"RichEdit20W") || SameClass(name, u"RICHEDIT50W")) return ControlKind::RichEdit;
  return ControlKind::Other;
}

const char* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::Static: return "static";
    case ControlKind::Icon: return "icon";
    case ControlKind::Image: return "image";
    case ControlKind::Edit: return "edit";
    case ControlKind::PushButton: return "button";
    case ControlKind::DefaultButton: return "default-button";
    case ControlKind::CheckBox: return "check-box";
    case ControlKind::RadioButton: return "radio-button";
    case ControlKind::GroupBox: return "group-box";
    case ControlKind::ProgressBar: return "progress-bar";
    case ControlKind::Animation: return "animation";
    case ControlKind::ListView: return "list-view";
    case ControlKind::RichEdit: return "rich-edit";
    case ControlKind::Other: return "other";
  }
  return "other";
}

ControlState InitialState(const resources::DialogControl& control) {
  ControlState state;
  // Kept as a pointer, not a copy: id() and style() read through it, so the template must outlive
  // the state.
  state.source = &control;
  state.kind = KindOf(control);
  state.text = control.text ? control.text : u"";
  state.rect = DialogRect{control.x, control.y, control.width, control.height};
  // The template's text is first converted to the rich edit's own form, then text is rebuilt from
  // that content. The order matters, because RichTextChanged overwrites the text that SetText was
  // given.
  if (state.kind == ControlKind::RichEdit) {
    state.rich.SetText(RichText{OwnTextOf(state.text), {}});
    state.RichTextChanged();
  }
  // From here on these two fields hold the truth; style() keeps giving the template's bits,
  // whatever is enabled or shown later.
  state.enabled = (control.style & WS_DISABLED) == 0;
  state.visible = (control.style & WS_VISIBLE) != 0;
  return state;
}

// Needed after a change to rich.content, or text goes on holding the old wording.
void ControlState::RichTextChanged() { text = WindowTextOf(rich.content.text); }

bool ControlState::isPassword() const { return kind == ControlKind::Edit && (style() & ES_PASSWORD) != 0; }

// BS_CHECKBOX and BS_3STATE also have the kind CheckBox but give false here, so the kind alone
// cannot tell them apart.
bool ControlState::isAutoCheckBox() const {
  const std::uint32_t type = style() & BS_TYPEMASK;
  return kind == ControlKind::CheckBox && (type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE);
}

bool ControlState::isAutoRadioButton() const {
  return kind == ControlKind::RadioButton && (style() & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

// Looks only at kind, link and style. Whether the control is enabled or visible is left to the
// caller.
bool ControlState::isClickable() const {
  switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: return true;
    case ControlKind::Static: return link.has_value() || (style() & SS_NOTIFY) != 0;
    default: return false;
  }
}

}  // namespace zyvo::ui
