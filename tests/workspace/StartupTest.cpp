/*
 * Exercises the main window straight after Start() from the shell fixture: the hidden listing and
 * its header, the starting global state, the status-bar panels, the style read from the ini file,
 * the three ways of closing, the decimal menu items, the listing, help, About and web-site items,
 * the style chooser and the core hooks. Most tests end with Stop(w), while the closing tests close
 * the window themselves and only reset the pointer. Checks read process-wide globals such as
 * lmkLstF, DataList, CurrentMode and lmkAboutF, so each test depends on running start, act, stop
 * in that order. Tests that change process-wide settings, the active style or CoreHooks(), put
 * them back at the end.
 */
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>

#include "ShellFixture.h"
#include "model/Hooks.h"
#include "outline/MeasureTool.h"
#include "platform/Cursors.h"
#include "platform/Styles.h"
#include "windows/HelpWindow.h"
#include "windows/Lmkabout.h"
#include "windows/WindowsStylesDialog.h"

namespace {

using StartupTest = TShellFixture;

// The listing is made at start but kept hidden. Its text must begin with the program name and a
// space, and hold a version and date line, a rule and the contour-direction line. CopyYear is only
// checked for four characters, so the test does not depend on the year. After Stop the global is
// null, so stopping frees the listing.
TEST_F(StartupTest, FirstStartWritesTheListingHeaderAndTheOutlineDirection) {
  auto w = Start();
  ASSERT_NE(lmkLstF, nullptr);
  EXPECT_FALSE(lmkLstF->isVisible()) << "the listing is created hidden";
  const std::string text = ListingText();
  // rfind with start position 0 can only match at index 0, so this is a starts-with test.
  EXPECT_EQ(text.rfind("Morvex2 ", 0), 0u);
  EXPECT_NE(text.find("\nProgram version: 2.32, Date/time: "), std::string::npos);
  // Newlines on both sides make this match a whole line of exactly 74 dashes. A run of 75 would
  // have a dash, not a newline, after the 74th.
  EXPECT_NE(text.find("\n" + std::string(74, '-') + "\n"), std::string::npos);
  EXPECT_NE(text.find("\nOutline contours will be traced counter clockwise.\n"), std::string::npos);
  EXPECT_EQ(lmkLstF->ProgramName, "Morvex2");
  EXPECT_EQ(lmkLstF->ProgVersion, "2.32");
  EXPECT_EQ(lmkLstF->CopyYear.size(), 4u);
  EXPECT_EQ(lmkLstF->HelpContext(), 1);
  Stop(w);
  EXPECT_EQ(lmkLstF, nullptr);
}

// With no file open, the caption holds only the prefix, ending after the colon. Zoom 1.0 is shown
// as "1", and -1 marks no object under the mouse and no scale object.
TEST_F(StartupTest, StateAfterStart) {
  auto w = Start();
  EXPECT_EQ(TStyleManager::ActiveStyleName(), "Iceberg Classico");
  EXPECT_EQ(w->windowTitle().toStdString(), "Morvex2 ver. 2.32 64 bits: ");
  EXPECT_EQ(CaptionPrefix, "Morvex2 ver. 2.32 64 bits: ");
  ASSERT_NE(DataList, nullptr);
  EXPECT_EQ(DataList->Count(), 0);
  EXPECT_EQ(CurrentMode, NoneMode);
  EXPECT_EQ(SourceKind, 0);
  EXPECT_EQ(ZoomFactor, 1.0);
  EXPECT_EQ(w->ZoomEdit->text(), "1");
  EXPECT_EQ(OverObject, -1);
  EXPECT_EQ(w->MeasureTool().ScaleObj(), -1);
  EXPECT_TRUE(w->SaveMenu->isEnabled());
  EXPECT_TRUE(w->SaveSB->isEnabled());
  EXPECT_EQ(MorvexF, w.get());
  // Cursor slots 1 to 11 must each hold a loaded bitmap cursor rather than a stock Qt shape.
  for (int k = 1; k <= 11; ++k) EXPECT_EQ(Screen().Cursors(k).shape(), Qt::BitmapCursor);
  ASSERT_NE(w->ImageArea, nullptr);
  EXPECT_EQ(w->centralWidget()->objectName(), "lmkPMimage");
  Stop(w);
}

// Each panel must carry its own tool tip, and the panels must stand left to right in the listed
// order.
TEST_F(StartupTest, StatusBarHasSixPanelsWithTheirHints) {
  auto w = Start();
  const std::vector<std::pair<QLabel*, const char*>> panels = {
      {w->xyPanel, "xy coordinates"},
      {w->FileNamePanel, "File name & messages"},
      {w->nSpecPanel, "Number of specimens in file"},
      {w->nLMPanel, "Number of landmarks"},
      {w->TemplatePanel, "Template mode"},
      {w->ScalePanel, "Scale factor"}};
  const auto labels = w->statusBar()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  int x = -1;
  for (const auto& [panel, hint] : panels) {
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->toolTip().toStdString(), hint);
    // The window is shown before mapping, since the labels get their final positions only once the
    // layout runs.
    w->show();
    // Strictly greater edges prove the order. x starts at -1, so a first panel at 0 passes.
    EXPECT_GT(panel->mapTo(w.get(), QPoint(0, 0)).x(), x) << hint << " out of order";
    x = panel->mapTo(w.get(), QPoint(0, 0)).x();
  }
  // The Template item toggles: the first trigger shows " T", the second brings back a single
  // space.
  w->TemplateMenu->trigger();
  EXPECT_EQ(w->TemplatePanel->text(), " T");
  w->TemplateMenu->trigger();
  EXPECT_EQ(w->TemplatePanel->text(), " ");
  Stop(w);
}

// A saved Style/Name is applied at start. An unknown name is reported by a dialog and the default
// style is used instead, with the listing still made.
TEST_F(StartupTest, SavedStyleIsUsedAndAnUnknownOneReported) {
  WriteIni("[Style]\r\nName=Fusion\r\n");
  auto w = Start();
  EXPECT_EQ(TStyleManager::ActiveStyleName(), "Fusion");
  Stop(w);
  // The workspace is reset before the second ini is written, so the second start sees only the
  // unknown name.
  ResetWorkspace();
  WriteIni("[Style]\r\nName=No Such Style\r\n");
  w = Start();
  EXPECT_TRUE(FDialogs->Shown("Style 'No Such Style' not found"));
  EXPECT_EQ(TStyleManager::ActiveStyleName(), "Iceberg Classico");
  ASSERT_NE(lmkLstF, nullptr);
  Stop(w);
  // Closing does not overwrite the stored name with the active style, so the unknown name is still
  // in the file.
  EXPECT_NE(IniText().find("Name=No Such Style"), std::string::npos)
      << "the style name is not written at close";
}

// Exit emits Closed once, hides the window, frees DataList and leaves the ini on disk. The window
// is already closed, so only the pointer is reset.
TEST_F(StartupTest, ExitClosesTheWindowAndEndsTheProgram) {
  auto w = Start();
  QSignalSpy closed(w.get(), &TMorvexF::Closed);
  w->show();
  w->eXit1->trigger();
  EXPECT_EQ(closed.count(), 1);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(DataList, nullptr);
  EXPECT_TRUE(std::filesystem::exists(IniPath()));
  w.reset();
}

// Closing the main window deletes the About window but only hides the listing, setting Reallyexit
// on it.
TEST_F(StartupTest, ClosingTheMainWindowClosesTheAboutWindowAndHidesTheListing) {
  auto w = Start();
  w->show();
  w->About1Click();
  w->ViewlistingMenuClick();
  ASSERT_TRUE(lmkAboutF && lmkAboutF->isVisible());
  w->close();
  // This runs pending deleteLater calls now. Without it the QPointer would stay set until the
  // event loop next ran.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(lmkAboutF.isNull());
  ASSERT_NE(lmkLstF, nullptr);
  EXPECT_FALSE(lmkLstF->isVisible());
  EXPECT_TRUE(lmkLstF->Reallyexit);
  w.reset();
}

TEST_F(StartupTest, CloseButtonClosesTheWindow) {
  auto w = Start();
  QSignalSpy closed(w.get(), &TMorvexF::Closed);
  w->show();
  w->CloseSB->click();
  EXPECT_EQ(closed.count(), 1);
  w.reset();
}

// The two items act as a pair: checking one unchecks the other, and OtherDecimalChar always
// returns the separator not in use.
TEST_F(StartupTest, DecimalMenuItemsSwitchTheSeparator) {
  auto w = Start();
  w->DecimalMenuComma->trigger();
  EXPECT_EQ(DecimalSeparator(), ',');
  EXPECT_EQ(OtherDecimalChar(), '.');
  EXPECT_FALSE(w->DecimalMenuPeriod->isChecked());
  w->DecimalMenuPeriod->trigger();
  EXPECT_EQ(DecimalSeparator(), '.');
  EXPECT_EQ(OtherDecimalChar(), ',');
  EXPECT_FALSE(w->DecimalMenuComma->isChecked());
  Stop(w);
}

// Reopening the listing after closing it brings back the same object with the same text. Closing
// it stores its place under WinPos/lmkLstF.
TEST_F(StartupTest, ViewListingShowsTheSameTextAfterClosingIt) {
  auto w = Start();
  w->ViewlistingMenu->trigger();
  ASSERT_TRUE(lmkLstF->isVisible());
  lmkLstF->add("a measured line");
  const QString before = lmkLstF->Editor->toPlainText();
  // A raw pointer is kept to prove the reopen reuses the object rather than making a new one.
  TlmkLstF* same = lmkLstF;
  lmkLstF->close();
  EXPECT_FALSE(lmkLstF->isVisible());
  w->ViewlistingMenu->trigger();
  EXPECT_EQ(lmkLstF, same);
  EXPECT_TRUE(lmkLstF->isVisible());
  EXPECT_EQ(lmkLstF->Editor->toPlainText(), before);
  EXPECT_TRUE(IniFile->ValueExists("WinPos", "lmkLstF"));
  Stop(w);
}

// Contents loads a Qt resource page. About is modeless, a second trigger reuses it, and OK frees
// it. The web-site item only records the address with the fake dialogs.
TEST_F(StartupTest, HelpContentsAboutAndWebSite) {
  auto w = Start();
  w->Contents1->trigger();
  ASSERT_NE(HelpWindow(), nullptr);
  EXPECT_TRUE(HelpWindow()->isVisible());
  EXPECT_EQ(HelpWindow()->Browser->source().toString(), "qrc:/help/contents.html");
  EXPECT_TRUE(HelpWindow()->Browser->toPlainText().contains("Contents"));

  w->About1->trigger();
  ASSERT_FALSE(lmkAboutF.isNull());
  EXPECT_EQ(lmkAboutF->windowTitle(), "About Morvex");
  EXPECT_EQ(lmkAboutF->VersionLabel->text(), "Version 2.32");
  EXPECT_EQ(lmkAboutF->ProductName->text(), "Morvex2");
  EXPECT_EQ(lmkAboutF->objectName(), "lmkAboutF");
  EXPECT_FALSE(lmkAboutF->isModal());
  TlmkAboutF* first = lmkAboutF;
  w->About1->trigger();
  EXPECT_EQ(lmkAboutF.data(), first) << "one About window at a time";
  lmkAboutF->OKButton->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(lmkAboutF.isNull()) << "freed when closed";

  w->WebSiteMenu->trigger();
  ASSERT_EQ(FDialogs->Opened().size(), 1u);
  EXPECT_EQ(FDialogs->Opened()[0], TMorvexF::WebSite);
  Stop(w);
}

TEST_F(StartupTest, StyleChooserFromTheMenuWritesTheActiveStyle) {
  auto w = Start();
  w->show();
  // The chooser is modal, so trigger() blocks in its own event loop. This zero-delay timer runs
  // inside that loop, picks Fusion and clicks OK; without it the trigger would never return. An
  // ASSERT failing here leaves only the lambda.
  QTimer::singleShot(0, [] {
    auto* chooser = qobject_cast<TAvailableStylesF*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    chooser->AvailableStylesCombo->setCurrentText("Fusion");
    chooser->OKBitBtn->click();
  });
  w->WindowsStylesMenu->trigger();
  EXPECT_EQ(TStyleManager::ActiveStyleName(), "Fusion");
  // Choosing a style from the menu writes its name to the ini at once, not at close.
  EXPECT_EQ(IniFile->ReadString("Style", "Name", ""), "Fusion");
  EXPECT_TRUE(w->isEnabled());
  Stop(w);
  // The style is process-wide, so the default is put back for later tests.
  TStyleManager::SetStyle("Iceberg Classico");
}

TEST_F(StartupTest, CoreHooksReachTheDialogsTheLoopAndTheListingCursor) {
  auto w = Start();
  // After the hooks are installed, core ShowError and AskYesNo reach the fake dialogs. The queued
  // No answers the next question, and CursorPush and CursorPop switch between the hourglass and
  // the default cursor.
  InstallApplicationHooks();
  FDialogs->QueueNo();
  ShowError("core error");
  EXPECT_FALSE(AskYesNo("core question"));
  EXPECT_TRUE(FDialogs->Shown("core error"));
  CursorPush();
  EXPECT_EQ(Screen().Cursor(), crHourGlass);
  CursorPop();
  EXPECT_EQ(Screen().Cursor(), crDefault);
  EXPECT_NO_THROW(ProcessMessages());
  Stop(w);
  // The hooks are cleared so later tests do not call into a window that is gone.
  CoreHooks() = TCoreHooks{};
}

}  // namespace
