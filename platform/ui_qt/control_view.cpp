/*
 * Turns a control's state into a placed widget and keeps the two in step. MakeControlView picks
 * the maker by kind, names and places the widget, then ShowAll sends the aspects one by one
 * through the virtual Show. A derived view handles its own aspects and calls ControlView::Show for
 * enabling and visibility, which are handled here for the views that do so.
 */
#include "ui_qt/control_view.h"

#include "ui_qt/qt_text.h"

namespace zyvo::ui::qt {

void ControlView::Show(const ControlState& state, ControlAspect what) {
  if (what == ControlAspect::Enabled && widget_->isEnabled() != state.enabled) widget_->setEnabled(state.enabled);
  // isHidden: whether the control itself is hidden, whether or not its dialog is shown.
  if (what == ControlAspect::Visibility && widget_->isHidden() == state.visible) widget_->setVisible(state.visible);
}

void ControlView::ShowAll(const ControlState& state) {
  // Visibility is last, so a control has its content and enabled state before it appears.
  for (ControlAspect what : {ControlAspect::Text, ControlAspect::Link, ControlAspect::Check, ControlAspect::Progress,
                             ControlAspect::Animation, ControlAspect::List, ControlAspect::RichText,
                             ControlAspect::Enabled, ControlAspect::Visibility})
    Show(state, what);
}

std::unique_ptr<ControlView> MakeControlView(const ControlState& state, const ControlSetting& setting) {
  std::unique_ptr<ControlView> view;
  // There is no default case: a new kind needs a maker here, since view is used right after the
  // switch.
  switch (state.kind) {
    case ControlKind::Static:
    case ControlKind::Other: view = MakeStaticView(state, setting); break;
    case ControlKind::Icon:
    case ControlKind::Image: view = MakePictureView(state, setting); break;
    case ControlKind::Edit: view = MakeEditView(state, setting); break;
    case ControlKind::PushButton:
    case ControlKind::DefaultButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: view = MakeButtonView(state, setting); break;
    case ControlKind::GroupBox: view = MakeGroupBoxView(state, setting); break;
    case ControlKind::ProgressBar: view = MakeProgressView(state, setting); break;
    case ControlKind::Animation: view = MakeAnimationView(state, setting); break;
    case ControlKind::ListView: view = MakeListView(state, setting); break;
    case ControlKind::RichEdit: view = MakeRichEditView(state, setting); break;
  }
  QWidget* widget = view->widget();
  const resources::DialogControl& source = *state.source;
  if (source.id != -1) widget->setObjectName(QStringLiteral("control-%1").arg(source.id));
  // Placed before the state is shown, because an uncentred animation then resizes its widget to
  // the clip; placing it later would undo that.
  widget->setGeometry(setting.units.ToRect(source.x, source.y, source.width, source.height));
  view->ShowAll(state);
  return view;
}

}  // namespace zyvo::ui::qt
