// The program as a desktop user meets it: icons on the tool bar and menus (sharp at pixel
// ratio 2), a help page with a title behind every topic number, F1 per window and mode, the
// guide shown while nothing is open, and --version / --help on the terminal.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>

#include "ShellFixture.h"
#include "digitize/ImageProfile.h"
#include "imaging/ImageView.h"
#include "platform/Icons.h"
#include "windows/GetDims.h"
#include "windows/HelpWindow.h"
#include "windows/WindowsStylesDialog.h"
#include "windows/fileExistsu.h"
#include "workspace/FirstRunGuide.h"
#include "workspace/MORVEX2_IDH.h"
#include "workspace/ProgramLook.h"
#include "workspace/SingleInstance.h"

namespace {

using DesktopTest = TShellFixture;

// Drawn at the size and ratio asked for, with something visible in it.
void ExpectSharpIcon(const QIcon& icon, const QString& what) {
  // A pixmap can come back as the right logical size and still be blank, so each ratio is checked
  // three ways: 24 x 24 device-independent pixels, 24 x ratio physical pixels (48 x 48 at ratio
  // 2), and at least one pixel with alpha above 128.
  ASSERT_FALSE(icon.isNull()) << what.toStdString();
  for (const qreal ratio : {1.0, 2.0}) {
    const QPixmap p = icon.pixmap(QSize(24, 24), ratio);
    ASSERT_FALSE(p.isNull()) << what.toStdString() << " at ratio " << ratio;
    EXPECT_EQ(p.deviceIndependentSize().toSize(), QSize(24, 24)) << what.toStdString();
    EXPECT_EQ(p.size(), QSize(24, 24) * ratio) << what.toStdString() << " at ratio " << ratio;
    const QImage img = p.toImage();
    bool inked = false;
    for (int y = 0; y < img.height() && !inked; ++y)
      for (int x = 0; x < img.width() && !inked; ++x) inked = qAlpha(img.pixel(x, y)) > 128;
    EXPECT_TRUE(inked) << what.toStdString() << " is empty at ratio " << ratio;
  }
}

// Every required name must be in the set, and every name in the set must draw, including names
// beyond the required twenty.
TEST_F(DesktopTest, EveryIconOfTheSetDrawsAtRatioOneAndTwo) {
  const QStringList names = ProgramIconNames();
  for (const char* needed :
       {"landmark", "edit",   "curve", "outline", "paint",   "measure",  "angle",
        "missing",  "labels", "fit",   "open",    "save",    "previous", "next",
        "exit",     "undo",   "redo",  "help",    "listing", "morvex2"})
    EXPECT_TRUE(names.contains(needed)) << needed;
  for (const QString& n : names) ExpectSharpIcon(OwnIcon(n), n);
  // An unknown name yields a null icon rather than a fallback picture.
  EXPECT_TRUE(ProgramIcon("no-such-icon").isNull());
  // Only the generic actions map to a desktop theme name; program-specific tools such as
  // "landmark" map to an empty string.
  EXPECT_EQ(ThemeIconName("open"), "document-open");
  EXPECT_EQ(ThemeIconName("landmark"), "");
}

// Each button keeps its old caption as its text and inside its tooltip. The accessible name equals
// the tooltip, and only the icon is drawn.
TEST_F(DesktopTest, EveryToolBarButtonHasAnIconAndKeepsItsCaptionInItsTooltip) {
  auto w = Start();
  const std::vector<std::pair<QToolButton*, const char*>> buttons = {
      {w->DigitizeLMmodeSB, "LM"}, {w->EditModeSB, "Edit"},   {w->DrawCVmodeSB, "Curve"},
      {w->OutlineSB, "Outline"},   {w->PaintModeSB, "Paint"}, {w->MeasureModeSB, "Length"},
      {w->AngleModeSB, "Angle"},   {w->MissingLMSB, "M"},     {w->LabelLMSB, "#"},
      {w->ZoomFitSB, "fit"},       {w->LeftSB, "<"},          {w->RightSB, ">"},
      {w->CloseSB, "Exit"}};
  for (const auto& [b, caption] : buttons) {
    ASSERT_NE(b, nullptr) << caption;
    // Tests and users that know the buttons by their captions still find them.
    EXPECT_EQ(b->text(), caption);
    EXPECT_TRUE(b->toolTip().contains(caption)) << b->toolTip().toStdString();
    EXPECT_EQ(b->accessibleName(), b->toolTip());
    EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly) << caption;
    ExpectSharpIcon(b->icon(), caption);
  }
  EXPECT_EQ(w->DigitizeLMmodeSB->toolTip(), "Digitize landmarks (LM)");
  EXPECT_EQ(w->ZoomFitSB->toolTip(), "Fit image to window (fit)");
  EXPECT_EQ(w->CloseSB->toolTip(), "Exit program");
  EXPECT_EQ(w->ZoomEdit->accessibleName(), "Zoom factor");
  // This loop checks the whole panel, including buttons not in the list above. Each visible button
  // needs an icon and either an accessible name or a tooltip.
  for (QToolButton* b : w->ToolPanel->findChildren<QToolButton*>()) {
    // Hidden buttons are skipped, and so is Qt's own overflow button of the tool bar, which the
    // program does not dress.
    if (!b->isVisibleTo(w->ToolPanel) || b->objectName() == "qt_toolbar_ext_button") continue;
    EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
    EXPECT_FALSE(b->accessibleName().isEmpty() && b->toolTip().isEmpty())
        << b->objectName().toStdString();
  }
  Stop(w);
}

TEST_F(DesktopTest, MenuItemsWithIconsDrawAtRatioOneAndTwo) {
  auto w = Start();
  int withIcons = 0;
  // Only actions that have an icon are drawn. The count then guards against icons quietly
  // disappearing from the menus.
  for (QAction* a : w->findChildren<QAction*>()) {
    if (a->icon().isNull()) continue;
    ++withIcons;
    ExpectSharpIcon(a->icon(), a->text());
  }
  EXPECT_GE(withIcons, 18);
  // These named menu items must each carry an icon, whatever the total count above.
  for (QAction* a :
       {w->OpenfileMenu, w->SaveMenu, w->eXit1, w->UndoMenu, w->RedoMenu, w->NextMenu,
        w->PreviousMenu, w->DigitizeLMModeMenu, w->EditModeMenu, w->DrawCVModeMenu,
        w->OutlineModeMenu, w->PaintmodeMenu, w->MeasuremodeMenu, w->AnglemodeMenu, w->Contents1})
    EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
  EXPECT_FALSE(w->windowIcon().isNull());
  Stop(w);
}

// A missing resource gives an empty string, so any later "contains" or title check on it fails
// instead of throwing.
QString PageText(const QString& page) {
  QFile f(":/help/" + page);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST_F(DesktopTest, EveryHelpTopicNumberOpensAPageOfItsOwnWithATitle) {
  // Each topic number the program knows must have a line in topics.txt. Its page must exist as a
  // resource and must load into the help browser with a non-empty title and more than 200
  // characters of text.
  for (const int topic : AllHelpTopics) {
    const auto it = HelpTopics().find(topic);
    ASSERT_NE(it, HelpTopics().end()) << "topic " << topic << " has no line in topics.txt";
    EXPECT_TRUE(QFile::exists(":/help/" + it->second)) << it->second.toStdString();
    // Only the contents topic may land on contents.html. Any other number reaching it would mean
    // the topic has no page of its own.
    if (topic != IDH_CONTENTS) {
      EXPECT_NE(THelpF::PageOf(topic), "contents.html") << topic;
    }
    ShowHelpTopic(topic);
    QTextBrowser* b = HelpWindow()->Browser;
    // The browser's source is compared as a qrc URL, which proves the page came from the embedded
    // resources.
    EXPECT_EQ(b->source().toString(), "qrc:/help/" + it->second) << topic;
    EXPECT_FALSE(b->documentTitle().trimmed().isEmpty()) << it->second.toStdString();
    EXPECT_GT(b->toPlainText().size(), 200) << it->second.toStdString();
  }
  // No line of topics.txt names a number the program does not know.
  for (const auto& [topic, page] : HelpTopics())
    EXPECT_NE(std::find(AllHelpTopics.begin(), AllHelpTopics.end(), topic), AllHelpTopics.end())
        << topic;
  CloseHelpWindow();
}

TEST_F(DesktopTest, EveryHelpPageHasATitleAndItsLinksLeadToPages) {
  // Pages are listed from the resource folder itself, so a page added there without a title or an
  // entry in the contents fails here.
  const QStringList pages = QDir(":/help").entryList({"*.html"});
  EXPECT_GE(pages.size(), 20);
  // The character class excludes both the quote and '#'. A link carrying a fragment therefore does
  // not match at all and is not checked, and in-page anchors are skipped as well.
  const QRegularExpression link("href=\"([^\"#]+)\"");
  const QRegularExpression title("<title>([^<]+)</title>");
  for (const QString& page : pages) {
    const QString text = PageText(page);
    EXPECT_TRUE(title.match(text).hasMatch()) << page.toStdString();
    for (auto m = link.globalMatch(text); m.hasNext();) {
      const QString target = m.next().captured(1);
      EXPECT_TRUE(QFile::exists(":/help/" + target))
          << page.toStdString() << " links to " << target.toStdString();
    }
    // Every page is reachable from the contents.
    if (page != "contents.html") {
      // Reachability is tested by the exact href text, so a page linked only through another page
      // does not count.
      EXPECT_TRUE(PageText("contents.html").contains("href=\"" + page + "\""))
          << page.toStdString();
    }
  }
}

TEST_F(DesktopTest, F1OpensThePageOfTheModeInUse) {
  auto w = Start();
  // With no mode chosen, the main window answers the main window's topic.
  EXPECT_EQ(HelpTopicOf(w.get()), IDH_MAIN_WINDOW);
  const std::vector<std::pair<Tmode, int>> modes = {{DigitizeLMmode, IDH_DIGITIZE_LANDMARKS},
                                                    {EditMode, IDH_EDIT_MODE},
                                                    {DrawCVmode, IDH_CURVES},
                                                    {OutlineMode, IDH_OUTLINE_MODE},
                                                    {PaintMode, IDH_PAINT_MODE},
                                                    {MeasureMode1, IDH_MEASURE_MODE},
                                                    {AngleMode2, IDH_ANGLE_MODE},
                                                    {ScaleMode1, IDH_SCALE},
                                                    {ProfileMode, IDH_PROFILE}};
  // The mode-to-topic mapping is checked directly, without any window, for all nine modes.
  for (const auto& [mode, topic] : modes) EXPECT_EQ(HelpTopicOfMode(mode), topic) << int(mode);

  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  // CurrentMode is global state. Setting it changes what the same window answers for F1, and it is
  // reset to NoneMode afterwards so later tests start without a mode.
  CurrentMode = DigitizeLMmode;
  EXPECT_EQ(HelpTopicOf(w.get()), IDH_DIGITIZE_LANDMARKS);
  // The key press reaches the shortcut only when the window is active, so activation comes before
  // the F1 click on the image viewport.
  QApplication::setActiveWindow(w.get());
  QTest::keyClick(w->lmkPMimage->viewport(), Qt::Key_F1);
  ASSERT_TRUE(HelpWindow()->isVisible());
  EXPECT_EQ(HelpWindow()->Browser->source().toString(), "qrc:/help/landmarks.html");
  CloseHelpWindow();
  CurrentMode = NoneMode;

  // The small dialogs have pages of their own.
  TAvailableStylesF chooser(ProgramIni(), w.get());
  EXPECT_EQ(HelpTopicOf(&chooser), IDH_STYLES);
  TGetDimsF dims;
  EXPECT_EQ(HelpTopicOf(&dims), IDH_SMALL_DIALOGS);
  TFileExistsF exists("/tmp/a.lmk");
  EXPECT_EQ(HelpTopicOf(&exists), IDH_SMALL_DIALOGS);
  TIEBitmap none;
  // The profile dialog is built with a source that returns an empty bitmap and a callback that
  // returns false. That is enough to ask it for its help topic.
  TImageProfileF profile([&none]() -> const TIEBitmap& { return none; }, [] { return false; });
  EXPECT_EQ(HelpTopicOf(&profile), IDH_PROFILE);
  // Whatever a window answers leads to a page of its own.
  for (const QWidget* window :
       {static_cast<const QWidget*>(w.get()), static_cast<const QWidget*>(&chooser),
        static_cast<const QWidget*>(&dims), static_cast<const QWidget*>(lmkLstF)})
    EXPECT_NE(HelpTopics().find(HelpTopicOf(window)), HelpTopics().end());

  // The listing answers its own help context.
  ASSERT_NE(lmkLstF, nullptr);
  EXPECT_EQ(HelpTopicOf(lmkLstF), IDH_LISTING_SETUP);
  Stop(w);
}

// The guide is looked up as a child of the image viewport, so a guide parented elsewhere would not
// be found.
TFirstRunGuide* Guide(TMorvexF& w) {
  return w.lmkPMimage->viewport()->findChild<TFirstRunGuide*>();
}

TEST_F(DesktopTest, GuideShowsWhileNothingIsOpenAndGoesWhenAFileOpens) {
  auto w = Start();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  // Events are processed once so that the guide's first show and layout have happened before its
  // visibility and geometry are read.
  QCoreApplication::processEvents();
  TFirstRunGuide* guide = Guide(*w);
  ASSERT_NE(guide, nullptr);
  EXPECT_TRUE(guide->isVisible());
  for (QPushButton* b : {guide->OpenButton, guide->ExampleButton, guide->HelpButton}) {
    EXPECT_FALSE(b->accessibleName().isEmpty());
    EXPECT_FALSE(b->icon().isNull());
    EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
  }
  // It sits inside the view, not over the tool bar or the status bar.
  EXPECT_TRUE(w->lmkPMimage->viewport()->rect().contains(guide->geometry()));

  const std::string lmk = std::string(MORVEX_EXAMPLES_DIR) + "/specimens.lmk";
  w->OpenDataFile(lmk, false);
  // The guide must be hidden immediately after the open call. After the event loop has run it must
  // still be hidden, so no queued event brings it back.
  EXPECT_FALSE(guide->isVisible()) << "the guide must not cover the first specimen";
  QCoreApplication::processEvents();
  EXPECT_FALSE(guide->isVisible());
  Stop(w);
}

TEST_F(DesktopTest, GuideButtonsOpenTheFileDialogTheExampleAndTheFirstStepsPage) {
  auto w = Start();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  QCoreApplication::processEvents();
  TFirstRunGuide* guide = Guide(*w);
  ASSERT_NE(guide, nullptr);

  guide->HelpButton->click();
  ASSERT_TRUE(HelpWindow()->isVisible());
  EXPECT_EQ(HelpWindow()->Browser->source().toString(), "qrc:/help/first-steps.html");
  CloseHelpWindow();

  // The queued cancel answers the file dialog the Open button shows. The dialog record proves it
  // was opened, and the guide stays because nothing was loaded.
  FDialogs->QueueCancel();
  guide->OpenButton->click();
  ASSERT_FALSE(FDialogs->Records().empty());
  EXPECT_EQ(FDialogs->Records().back().Kind, "open");
  EXPECT_TRUE(guide->isVisible()) << "nothing was opened";

  ASSERT_FALSE(TFirstRunGuide::ExampleDataFile().empty());
  guide->ExampleButton->click();
  ASSERT_NE(DataList, nullptr);
  // The example set has three specimens. Opening it lands on the first one in edit mode with an
  // image on screen.
  EXPECT_EQ(DataList->Count(), 3);
  EXPECT_EQ(CurrentSpecimen, 1);
  EXPECT_EQ(CurrentMode, EditMode);
  EXPECT_FALSE(w->lmkPMimage->IsEmpty());
  QCoreApplication::processEvents();
  EXPECT_FALSE(guide->isVisible());
  EXPECT_TRUE(w->windowTitle().endsWith("specimens.lmk"));
  Stop(w);
}

TEST_F(DesktopTest, AFileFromASecondStartOpensInTheRunningWindowAfterTheUnsavedDataQuestion) {
  auto w = Start();
  w->show();
  w->OpenDataFile(std::string(MORVEX_EXAMPLES_DIR) + "/specimens.lmk", false);
  // Marking the data as changed makes the second open ask the save question, which the queued "No"
  // answers.
  DataChanged = true;
  // The process id in the server name keeps test runs on one machine from reaching each other's
  // server.
  const QString name = QString("morvex2-test-%1").arg(QCoreApplication::applicationPid());
  auto* server = std::make_unique<TInstanceServer>(*w, name).release();  // the window owns it
  ASSERT_TRUE(server->Listening());
  // Sending to a name nobody listens on must fail and return false, not hang.
  EXPECT_FALSE(SendToRunningInstance(name + "-nobody", "x.lmk"));

  const std::filesystem::path dir = FData.filePath("second").toStdString();
  std::filesystem::create_directories(dir);
  // The images go beside other.lmk in a fresh folder, so the forwarded file opens from a path of
  // its own with its images found.
  for (const char* f : {"specimen1.png", "specimen2.png", "specimen3.png"})
    std::filesystem::copy_file(std::filesystem::path(MORVEX_EXAMPLES_DIR) / f, dir / f);
  std::filesystem::copy_file(std::filesystem::path(MORVEX_EXAMPLES_DIR) / "specimens.lmk",
                             dir / "other.lmk");
  FDialogs->QueueNo();
  ASSERT_TRUE(SendToRunningInstance(name, (dir / "other.lmk").string()));
  // The file arrives through the event loop, so the title is polled for up to 5 seconds rather
  // than checked at once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return w->windowTitle().endsWith("other.lmk"); }, 5000))
      << w->windowTitle().toStdString();
  EXPECT_TRUE(FDialogs->Shown("Data changed,\nsave to file?"));
  // No queued answer is left over, so the save question was asked exactly as often as answers were
  // queued.
  EXPECT_EQ(FDialogs->Pending(), 0u);
  ASSERT_NE(DataList, nullptr);
  EXPECT_EQ(DataList->Count(), 3);
  EXPECT_EQ(CurrentSpecimen, 1);
  Stop(w);
}

QString RunProgram(const QStringList& args, int& code) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Answers on the terminal: no display is needed, and none may be touched.
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  p.setProcessEnvironment(env);
  p.start(MORVEX2_EXE, args);
  // A run that hangs is killed after 30 seconds and reported as code -1 with no output.
  if (!p.waitForFinished(30000)) {
    p.kill();
    code = -1;
    return {};
  }
  // A crash also reports -1, so only a normal exit can pass the exit-code checks.
  code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

TEST(ProgramCommandLine, VersionAndHelpPrintAndExit) {
  int code = -1;
  // The whole stdout is compared, so even an extra line breaks the test.
  EXPECT_EQ(RunProgram({"--version"}, code), "Morvex2 2.32\n");
  EXPECT_EQ(code, 0);
  const QString help = RunProgram({"--help"}, code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(help.startsWith("Usage: Morvex2 [-E] [FILE]\n")) << help.toStdString();
  EXPECT_TRUE(help.contains("--version"));
  EXPECT_TRUE(help.contains("-E "));
  EXPECT_TRUE(help.contains("Example: Morvex2 specimens.lmk"));
}

}  // namespace
