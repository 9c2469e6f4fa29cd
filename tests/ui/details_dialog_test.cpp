// A dialog with a check-box list, a rich edit with links, a pop-up menu, the
// clipboard, the folder browser and resizing, driven by scripts.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "details_dialog.h"
#include "test_dialogs.h"
#include "ui/clipboard.h"
#include "ui/scripted_session.h"
#include "temp_profile.h"
#include "ui/rich_text.h"

namespace zyvo::ui::testing {
namespace {

constexpr UINT kDetailsDialog = 302;

// The two entries differ on purpose: the second has a line break inside its description and a link
// without a scheme, which the rich edit tests rely on.
const std::vector<Update> kTwoUpdates = {
    {u"Corvel 10.0", u"Service Pack 1", u"Fixes printing.", u"https://updates.example.test/sp1"},
    {u"Brantel 2.1", u"Patch 7", u"One line\r\nand another.", u"www.example.test/p7"},
};

DetailsDialog TwoUpdates() { return DetailsDialog(TestResources(), kDetailsDialog, kTwoUpdates); }

// Returns a copy, so a test can bind a reference to it and keep reading after the session's record
// has moved on.
DialogRecord OnlyDialog(const UiRecord& record) {
  EXPECT_EQ(record.dialogs.size(), 1u);
  return record.dialogs.front();
}

TEST(ScriptedListView, InitialisationGivesCheckBoxesAColumnAndTheItemsWithTheirData) {
  ScriptedSession session("dialog 302\n escape\nend\n");
  DetailsDialog dialog = TwoUpdates();
  EXPECT_EQ(dialog.Run(), IDCANCEL);
  // The dialog's Cancel deleted the items; the record of the time before
  // is what the dialog showed.
  const DialogRecord& shown = OnlyDialog(session.record());
  EXPECT_FALSE(shown.icons);
  EXPECT_TRUE(shown.control(kUpdates)->list.items.empty());
  EXPECT_TRUE(shown.control(kUpdates)->list.checkBoxes());
  ASSERT_TRUE(shown.control(kUpdates)->list.column.has_value());
  EXPECT_EQ(shown.control(kUpdates)->list.column->title, u"Updates");
  // "Updates" has 7 characters, so the width is 7 * 5 + 15 = 50 pixels.
  EXPECT_EQ(shown.control(kUpdates)->list.column->width, 7 * 5 + 15);  // 5 pixels a character without fonts
  EXPECT_TRUE(dialog.listChanges.empty());                            // inserting and deleting notify nothing
}

TEST(ScriptedListView, CheckingAnItemEnablesDownloadAndEachChangeIsNotified) {
  // The check command toggles: item 1 is checked, then item 0, and the last command clears item 1
  // again. Download stays enabled because item 0 is still checked.
  ScriptedSession session(R"(
dialog 302
  check 254 0      # no such list: refused
  check 310 1
  check 310 0
  check 310 1      # unchecked again
  escape
end
)");
  DetailsDialog dialog = TwoUpdates();
  EXPECT_EQ(dialog.Run(), IDCANCEL);
  const DialogRecord& shown = OnlyDialog(session.record());
  ASSERT_EQ(shown.actions.size(), 5u);
  EXPECT_EQ(shown.actions[0].outcome, "no such control");
  for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(shown.actions[i].outcome, "delivered") << i;
  EXPECT_TRUE(shown.control(kDownload)->enabled);  // item 0 stays checked

  // Five commands lead to three changes: the refused check and the escape notify nothing.
  ASSERT_EQ(dialog.listChanges.size(), 3u);
  // The macro shifts the image number into the state-image bits of an item's state, the form in
  // which a list view reports a check box.
  const UINT unchecked = INDEXTOSTATEIMAGEMASK(kUncheckedImage), checked = INDEXTOSTATEIMAGEMASK(kCheckedImage);
  const int items[] = {1, 0, 1};
  // Read by column: item 1 goes from unchecked to checked, item 0 does the same, then item 1 goes
  // back.
  const UINT before[] = {unchecked, unchecked, checked}, after[] = {checked, checked, unchecked};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(dialog.listChanges[i].item, items[i]) << i;
    EXPECT_EQ(dialog.listChanges[i].oldState, before[i]) << i;
    EXPECT_EQ(dialog.listChanges[i].newState, after[i]) << i;
  }
}

TEST(ScriptedListView, WithoutUpdatesTheOneLineHasNoCheckBoxAndCannotBeChecked) {
  ScriptedSession session("dialog 302\n check 310 0\n select 310 0\n escape\nend\n");
  // With no updates the list still holds one line, which can be selected but not checked.
  DetailsDialog dialog(TestResources(), kDetailsDialog, {});
  // Cancel deletes the items: keep what the list held before.
  EXPECT_EQ(dialog.Run(), IDCANCEL);
  const DialogRecord& shown = OnlyDialog(session.record());
  EXPECT_EQ(shown.actions[0].outcome, "no check boxes");
  EXPECT_EQ(shown.actions[1].outcome, "delivered");
  EXPECT_FALSE(shown.control(kDownload)->enabled);
  EXPECT_EQ(shown.control(kDetails)->text, u"");  // the line has no details
  ASSERT_EQ(dialog.listChanges.size(), 1u);
  // An unchecked box would show its state image here, so 0 means that the line has no check box.
  // The refused check left no change behind; the only one comes from the selection.
  EXPECT_EQ(dialog.listChanges[0].oldState, 0u);
  EXPECT_EQ(dialog.listChanges[0].newState, LVIS_SELECTED);
}

TEST(ScriptedListView, SelectionMovesInASingleSelectionListAndAddsUpInAMultipleOne) {
  // The script ends without an escape. The dialog's own Cancel handling, which deletes the items,
  // then does not run, and the lists can still be examined afterwards.
  ScriptedSession session("dialog 302\n select 310 0\n select 310 1\n select 314 2\n select 314 7\nend\n");
  DetailsDialog dialog = TwoUpdates();
  EXPECT_EQ(dialog.Run(), IDCANCEL);  // the script ran out
  const DialogRecord& shown = OnlyDialog(session.record());
  EXPECT_EQ(shown.actions[3].outcome, "no such item");
  const std::vector<ListItem>& updates = shown.control(kUpdates)->list.items;
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_FALSE(updates[0].selected);
  EXPECT_TRUE(updates[1].selected);
  // The item at index 1 carries the data 2, so the data must not be used directly as an index.
  EXPECT_EQ(updates[1].data, 2);
  EXPECT_EQ(updates[1].text, u"Brantel 2.1 - Patch 7");
  EXPECT_TRUE(shown.control(kProducts)->list.items[2].selected);
  EXPECT_FALSE(shown.control(kProducts)->list.checkBoxes());
  EXPECT_EQ(shown.control(kProducts)->list.items[2].stateImage, kNoStateImage);
  // Selecting 0, then 1: 0 selected; 0 deselected, 1 selected.
  ASSERT_EQ(dialog.listChanges.size(), 3u);
  EXPECT_EQ(dialog.listChanges[1].item, 0);
  // Only the selection bit is compared, because the state also carries the check-box image.
  EXPECT_EQ(dialog.listChanges[1].newState & LVIS_SELECTED, 0u);
  EXPECT_EQ(dialog.listChanges[2].item, 1);
  EXPECT_EQ(dialog.listChanges[2].newState & LVIS_SELECTED, LVIS_SELECTED);
}

TEST(ScriptedListView, AnItemDeletedBeforeTheUserSelectsItCannotBeSelected) {
  ScriptedSession session("dialog 302\n select 310 0\nend\n");
  DetailsDialog dialog = TwoUpdates();
  ASSERT_TRUE(dialog.Open());  // modeless: the selection waits for the pump
  dialog.DeleteAllListItems(kUpdates);
  // A true result proves that the selection was still waiting when the items were deleted, so the
  // refusal below comes from carrying it out too late.
  EXPECT_TRUE(DispatchOnePendingMessage());
  EXPECT_EQ(OnlyDialog(session.record()).actions[0].outcome, "no such item");
  EXPECT_TRUE(dialog.listChanges.empty());
  // On an empty list the accessors answer with false, -1 and an empty text.
  EXPECT_FALSE(dialog.SelectListItem(kUpdates, 0, true));
  EXPECT_EQ(dialog.NextSelectedListItem(kUpdates), -1);
  EXPECT_EQ(dialog.ListItemText(kUpdates, 0), u"");
}

TEST(ScriptedRichEdit, SelectingAnUpdateShowsItsDetailsWithBoldLabelsAndALink) {
  ScriptedSession session("dialog 302\n select 310 1\nend\n");
  DetailsDialog dialog = TwoUpdates();
  dialog.Run();
  const DialogRecord shown = OnlyDialog(session.record());
  const ControlRecord& details = *shown.control(kDetails);
  // The description's own line break is no paragraph of the document.
  EXPECT_EQ(details.text, u"Title :  Brantel 2.1 - Patch 7 \r\nDetails :  One lineand another. \r\n"
                          u"More Information :  www.example.test/p7");
  // The link counts in the control's own text, where each "\r\n" above is
  // one character.
  const std::u16string own = OwnTextOf(details.text);
  ASSERT_EQ(details.rich.links.size(), 1u);
  const int start = static_cast<int>(own.find(u"www."));
  // The end of a range is exclusive, so a link at the end of the text ends at the text's length.
  EXPECT_EQ(details.rich.links[0], (TextRange{start, static_cast<int>(own.size())}));
  // Two line breaks precede the link. Each takes one more character in the recorded text than in
  // the control's own, hence the difference of 2.
  EXPECT_EQ(details.text.find(u"www."), static_cast<std::size_t>(start) + 2);
  // One bold range for each label: Title, Details and More Information.
  EXPECT_EQ(details.rich.content.bold.size(), 3u);
  EXPECT_EQ(details.rich.selection,
            (TextRange{details.rich.length(), details.rich.length()}));  // after what was put in
  EXPECT_EQ(details.rich.eventMask, ENM_LINK | ENM_MOUSEEVENTS);
  EXPECT_TRUE(details.rich.autoUrlDetect);
}

TEST(ScriptedRichEdit, ClickingTheLinkOpensItsTextAndOnlyLinksCanBeClicked) {
  // Links are numbered from 1, and leaving the number out means the first. Selecting another
  // update replaces the details, so the last click reaches a different link than the one before.
  ScriptedSession session(R"(
dialog 302
  click-link 311        # no details yet: no link
  select 310 1
  click-link 311 2      # there is one link only
  click-link 310        # a list
  click-link 311
  select 310 0
  click-link 311 1
end
)");
  DetailsDialog dialog = TwoUpdates();
  dialog.Run();
  const UiRecord record = session.record();
  const DialogRecord& shown = OnlyDialog(record);
  const char* outcomes[] = {"no such link", "delivered", "no such link", "not a rich edit",
                            "delivered",    "delivered", "delivered"};
  ASSERT_EQ(shown.actions.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(shown.actions[i].outcome, outcomes[i]) << i;
  // Only the two delivered clicks open anything. What is opened is the link's text as displayed,
  // so the first one still has no scheme.
  ASSERT_EQ(record.opens.size(), 2u);
  EXPECT_EQ(record.opens[0], "www.example.test/p7");
  EXPECT_EQ(record.opens[1], "https://updates.example.test/sp1");
}

TEST(ScriptedMenu, SelectAllThenCopyPutsTheWholeTextOnTheClipboard) {
  // Select All has to come before Copy, which takes the current selection. The first right-click
  // finds no text and brings up no menu, so five clicks give four menus.
  ScriptedSession session(R"(
dialog 302
  right-click 311       # empty details: no menu
  select 310 0
  right-click 311
  choose 40005          # Select All
  right-click 311
  choose 40001          # Copy
  right-click 311
  choose none
  right-click 311
  choose 40010          # grayed: the menu is dismissed
end
)");
  DetailsDialog dialog = TwoUpdates();
  dialog.Run();
  const UiRecord record = session.record();
  // A dismissed menu gives 0, whether the script said "none" or named a command that cannot be
  // chosen.
  EXPECT_EQ(dialog.menuChoices, (std::vector<UINT>{kSelectAll, kCopy, 0, 0}));
  ASSERT_EQ(record.menus.size(), 4u);
  const MenuRecord& menu = record.menus[0];
  EXPECT_EQ(menu.menuId, kDetailsMenu);
  EXPECT_EQ(menu.ownerTemplateId, kDetailsDialog);
  EXPECT_EQ(menu.items, (std::vector<std::u16string>{u"&Copy\tCtrl+C", u"-", u"Select &All\tCtrl+A", u"Print"}));
  EXPECT_EQ(menu.scriptLine, 6);
  EXPECT_EQ(record.menus[3].command, 0u);
  // Choosing none is a regular answer. Only the grayed command counts as a problem, reported with
  // its script line, 12.
  ASSERT_EQ(record.problems.size(), 1u);
  EXPECT_EQ(record.problems[0].line, 12);
  EXPECT_EQ(record.problems[0].message, "the menu has no command 40010 to choose");

  const std::u16string whole = OnlyDialog(record).control(kDetails)->text;  // a copy
  ASSERT_EQ(record.clipboard.size(), 1u);
  // The clipboard receives the text with its breaks as "\r\n", although the control counts each
  // one as a single character.
  EXPECT_EQ(record.clipboard[0], whole);
  EXPECT_NE(whole.find(u"\r\n"), std::u16string::npos);
  EXPECT_EQ(ClipboardText(), whole);
}

TEST(ScriptedMenu, ChoicesOutsideBlocksAnswerLaterMenusAndUnansweredMenusAreDismissed) {
  ScriptedSession session("choose 40005\ndialog 302\n select 310 0\n right-click 311\n right-click 311\nend\n");
  DetailsDialog dialog = TwoUpdates();
  dialog.Run();
  EXPECT_EQ(dialog.menuChoices, (std::vector<UINT>{kSelectAll, 0}));
  const UiRecord record = session.record();
  EXPECT_EQ(record.menus[0].scriptLine, 1);
  EXPECT_EQ(record.menus[1].scriptLine, 0);
  // Putting in the details leaves the selection at the end of the text, so a start of 0 shows that
  // Select All took effect.
  EXPECT_EQ(OnlyDialog(record).control(kDetails)->rich.selection.start, 0);
}

TEST(ScriptedFolderBrowser, TheChosenFolderTheCancelAndNoReplyAreRecordedWithTheRequest) {
  ScriptedSession session(R"(
dialog 302
  click 313
  folder "/home/ann/Installs"
  click 313
  folder cancel
  click 313
end
)");
  DetailsDialog dialog = TwoUpdates();
  dialog.Run();
  EXPECT_EQ(dialog.browses, 3);
  // The first browse did return a folder, so this shows that a later one without a choice leaves
  // no folder set.
  EXPECT_FALSE(dialog.chosenFolder.has_value());
  const UiRecord record = session.record();
  ASSERT_EQ(record.folderBrowsers.size(), 3u);
  const FolderBrowseRecord& first = record.folderBrowsers[0];
  EXPECT_EQ(first.title, u"Downloaded Installs Location");
  EXPECT_EQ(first.flags, 0x51u);
  EXPECT_EQ(first.initialFolder, u"/no/such/folder/Mivora/Installs");  // passed on as asked
  EXPECT_EQ(first.ownerTemplateId, kDetailsDialog);
  EXPECT_EQ(first.chosen, u"/home/ann/Installs");
  EXPECT_EQ(first.scriptLine, 4);
  EXPECT_FALSE(record.folderBrowsers[1].chosen.has_value());
  EXPECT_EQ(record.folderBrowsers[1].scriptLine, 6);
  // To the dialog a missing reply looks like a cancel; just the script line tells them apart, 6
  // for the cancel and 0 here.
  EXPECT_FALSE(record.folderBrowsers[2].chosen.has_value());
  EXPECT_EQ(record.folderBrowsers[2].scriptLine, 0);
}

TEST(ScriptedResizing, ControlsFollowTheirAnchorsAndTheDialogKeepsItsMinimumSize) {
  // Each block serves one dialog, in order, so the dialogs below must run in the same sequence as
  // the blocks.
  ScriptedSession session(
      "dialog 302\n resize 400 200\nend\n"
      "dialog 302\n resize 100 90\nend\n"
      "dialog 300\n resize 400 300\nend\n");
  struct Expected {
    DialogSize size;
    DialogRect updates, details, download, products, cancel;
  };
  // The second row asks for 100 by 90 and is held at the minimum of 300 by 160. Against it, the
  // first row is 100 wider and 40 higher: the update list grows by both (220 by 60 to 320 by 100),
  // the details widen and move down, Download only moves down, the products only move right and
  // Cancel moves both ways.
  const Expected expected[] = {
      {{400, 200}, {5, 16, 320, 100}, {5, 120, 390, 54}, {5, 180, 60, 14}, {330, 16, 65, 60}, {335, 180, 60, 14}},
      {{300, 160}, {5, 16, 220, 60}, {5, 80, 290, 54}, {5, 140, 60, 14}, {230, 16, 65, 60}, {235, 140, 60, 14}},
  };
  for (const Expected& e : expected) {
    DetailsDialog dialog = TwoUpdates();
    dialog.Run();
    // The session goes on across the loop, so the newest dialog is the last entry.
    const DialogRecord shown = session.record().dialogs.back();
    EXPECT_EQ(shown.actions[0].outcome, "delivered");
    EXPECT_EQ(shown.size, e.size);
    EXPECT_EQ(shown.control(kUpdates)->rect, e.updates);
    EXPECT_EQ(shown.control(kDetails)->rect, e.details);
    EXPECT_EQ(shown.control(kDownload)->rect, e.download);
    EXPECT_EQ(shown.control(kProducts)->rect, e.products);
    EXPECT_EQ(shown.control(kDetailsCancel)->rect, e.cancel);
    ASSERT_TRUE(shown.resizing.has_value());
    EXPECT_TRUE(shown.resizing->sizeGrip);
  }
  SignInDialog fixed;
  // This dialog takes the third block. Its resize is refused with an outcome of its own instead of
  // being ignored.
  fixed.Run();
  EXPECT_EQ(session.record().dialogs.back().actions[0].outcome, "not resizable");
}

TEST(ScriptedRecordFile, TheNewControlsMenusClipboardAndBrowserHaveTheirLines) {
  zyvo::testing::TempProfile profile;
  const std::string file = profile.root() + "/record.jsonl";
  {
    ScriptedSession session(
        "dialog 302\n check 310 0\n select 310 0\n right-click 311\n choose 40005\n right-click 311\n choose 40001\n"
        " click 313\n folder \"/srv/x\"\n resize 320 170\n escape\nend\n",
        file);
    DetailsDialog dialog = TwoUpdates();
    dialog.Run();
  }
  std::ifstream in(file);
  std::stringstream lines;
  lines << in.rdbuf();
  const std::string text = lines.str();
  // The parts are raw strings, so \t and \r\n are the escapes as written in the JSON, not control
  // characters. Positions count a line break as one: the first label covers 0 to 8, the second
  // starts at 39, and the 32 characters of the link run from 87 to 119. The event mask 67239936 is
  // ENM_LINK (0x04000000) plus ENM_MOUSEEVENTS (0x00020000). The item list is empty because escape
  // runs the Cancel that deletes the items.
  for (const char* part : {
           R"({"menu":400,"owner":302,"items":["&Copy\tCtrl+C","-","Select &All\tCtrl+A","Print"],"command":40005,"scriptLine":5})",
           R"({"clipboard":"Title :  Corvel 10.0 - Service Pack 1 \r\nDetails :  Fixes printing. \r\nMore Information :  https://updates.example.test/sp1"})",
           R"({"browse":"Downloaded Installs Location","flags":81,"folder":"/no/such/folder/Mivora/Installs","owner":302,"chosen":"/srv/x","scriptLine":9})",
           R"("icons":false,"size":[320,170],"sizeGrip":true,"minimumIsInitial":true,"resizeRules":[[310,3],[311,9],[312,8],[313,8],[314,4],[2,12]])",
           R"("checkBoxes":true,"extendedStyle":36,"column":{"title":"Updates","width":50},"items":[],"rect":[5,16,240,70])",
           R"("links":[{"start":87,"end":119,"text":"https://updates.example.test/sp1"}],"bold":[[0,8],[39,49],[67,86]],"selection":[0,119],"eventMask":67239936,"autoUrlDetect":true)",
       })
    EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
}

}  // namespace
}  // namespace zyvo::ui::testing
