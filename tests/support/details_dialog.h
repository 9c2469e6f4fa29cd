// A dialog of the tests of the dialog framework that uses the list view, the
// rich edit, the pop-up menu, the clipboard, the folder browser and
// resizing as an updates dialog does: a list of updates with check boxes,
// the selected update's details as rich text with a link, a Copy / Select
// All menu on the details, a Browse button, and anchors that let the list
// and the details grow with the dialog.
//
// Its template and menu are in each test's resource script, with the
// control identifiers below.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/utf.h"
#include "shell/shell_open.h"
#include "ui/dialog.h"
#include "ui/folder_browser.h"
#include "ui/menu.h"
#include "ui/window_styles.h"

namespace zyvo::ui::testing {

enum DetailsControl {
  kUpdates = 310, kDetails = 311, kDownload = 312, kBrowse = 313, kProducts = 314, kDetailsCancel = IDCANCEL
};
inline constexpr UINT kDetailsMenu = 400;
inline constexpr UINT kCopy = 40001, kSelectAll = 40005, kPrint = 40010;
inline constexpr UINT kBrowseFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;

struct Update {
  std::u16string product, title, description, link;
};

// The details of an update as a document of the rich edit's format, made as
// the updates dialog makes them: the texts are put in as they are.
inline std::u16string DetailsDocument(const Update& update) {
  return u"{\\rtf1 {\\colortbl; \\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
         u"{\\b Title : } " + update.product + u" - " + update.title + u" \\par "
         u"{\\b Details : } " + update.description + u" \\par "
         u"{\\b More Information : } " + update.link + u"}";
}

class DetailsDialog : public Dialog {
 public:
  DetailsDialog(HMODULE module, UINT templateId, std::vector<Update> updates)
      : module_(module), templateId_(templateId), updates_(std::move(updates)) {}

  std::vector<Notification> listChanges;  // the list's item-changed notifications
  std::vector<UINT> menuChoices;          // what each menu returned
  std::u16string preselectedFolder = u"/no/such/folder/Mivora/Installs";
  std::optional<std::u16string> chosenFolder;
  int browses = 0;

  int Run(HWND parent = nullptr) { return DoModal(module_, templateId_, parent); }
  bool Open() {
    if (!Create(module_, templateId_, nullptr)) return false;
    ShowWindow(true);
    return true;
  }

 protected:
  bool OnInitDialog() override {
    SetUpResizing(ResizeSetup{{{kUpdates, DLSZ_SIZE_X | DLSZ_SIZE_Y},
                               {kDetails, DLSZ_SIZE_X | DLSZ_MOVE_Y},
                               {kDownload, DLSZ_MOVE_Y},
                               {kBrowse, DLSZ_MOVE_Y},
                               {kProducts, DLSZ_MOVE_X},
                               {kDetailsCancel, DLSZ_MOVE_X | DLSZ_MOVE_Y}}});
    CenterWindow();
    RemoveWindowIcons();
    EnableItem(kDownload, false);
    SetListExtendedStyle(kUpdates, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    SetListColumn(kUpdates, u"Updates", ListTextWidth(kUpdates, u"Updates") + 15);
    SetRichEditEventMask(kDetails, RichEditEventMask(kDetails) | ENM_LINK | ENM_MOUSEEVENTS);
    SetRichEditAutoUrlDetect(kDetails, true);
    for (const char16_t* product : {u"Corvel 10.0", u"Brantel 2.1", u"Voyel 3.3"})
      InsertListItem(kProducts, ListItemCount(kProducts), product);
    Populate();
    return true;
  }

  void OnCommand(int id, int notification) override {
    if (notification != BN_CLICKED) return;
    if (id == kBrowse) {
      ++browses;
      chosenFolder = BrowseForFolder(handle(), u"Downloaded Installs Location", kBrowseFlags, preselectedFolder);
    } else if (id == kDetailsCancel) {
      DeleteAllListItems(kUpdates);
      EndDialog(IDCANCEL);
    }
  }

  void OnNotify(const Notification& notification) override {
    if (notification.controlId == kUpdates && notification.code == LVN_ITEMCHANGED) return ItemChanged(notification);
    if (notification.controlId != kDetails) return;
    if (notification.code == EN_MSGFILTER && notification.message == WM_RBUTTONDOWN) return ShowMenu();
    if (notification.code == EN_LINK && notification.message == WM_LBUTTONDOWN) OpenLink(notification.range);
  }

 private:
  void Populate() {
    DeleteAllListItems(kUpdates);
    if (updates_.empty()) {
      SetListExtendedStyle(kUpdates, LVS_EX_CHECKBOXES, 0);
      InsertListItem(kUpdates, 0, u"No updates available");
      return;
    }
    for (std::size_t i = 0; i < updates_.size(); ++i)
      InsertListItem(kUpdates, static_cast<int>(i), updates_[i].product + u" - " + updates_[i].title,
                     static_cast<std::intptr_t>(i + 1));
  }

  void ItemChanged(const Notification& notification) {
    listChanges.push_back(notification);
    int checked = 0;
    for (int item = 0; item < ListItemCount(kUpdates); ++item)
      if (ListItemStateImage(kUpdates, item) == kCheckedImage) ++checked;
    EnableItem(kDownload, checked > 0);
    SetItemText(kDetails, u"");
    const int selected = NextSelectedListItem(kUpdates);
    const std::intptr_t data = selected < 0 ? 0 : ListItemData(kUpdates, selected);
    if (data < 1 || static_cast<std::size_t>(data) > updates_.size()) return;
    SetRichEditSelection(kDetails, -1, -1);
    ReplaceRichEditSelection(kDetails, DetailsDocument(updates_[static_cast<std::size_t>(data - 1)]));
  }

  void ShowMenu() {
    if (ItemText(kDetails).empty()) return;
    const UINT command = ShowPopupMenu(handle(), module_, kDetailsMenu, 0);
    menuChoices.push_back(command);
    if (command == kCopy) CopyRichEditSelection(kDetails);
    if (command == kSelectAll) SetRichEditSelection(kDetails, 0, -1);
  }

  // The window's text has "\r\n" where the control counts one character.
  void OpenLink(TextRange range) {
    const std::u16string shown = ItemText(kDetails);
    std::u16string text;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const bool lineBreak = shown[i] == u'\r' && i + 1 < shown.size() && shown[i + 1] == u'\n';
      text += lineBreak ? u' ' : shown[i];
      if (lineBreak) ++i;
    }
    std::u16string link = text.substr(static_cast<std::size_t>(range.start),
                                      static_cast<std::size_t>(range.end - range.start));
    while (!link.empty() && link.back() == u' ') link.pop_back();
    while (!link.empty() && link.front() == u' ') link.erase(0, 1);
    shell::ShellOpen(Utf16ToUtf8(link));
  }

  HMODULE module_;
  UINT templateId_;
  std::vector<Update> updates_;
};

}  // namespace zyvo::ui::testing
