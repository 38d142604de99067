/*
 * Builds a framed panel with a title, text and three buttons as a child of the main image view's
 * viewport, and keeps it visible only while no source is open and the view holds no image. The
 * constructor connects Open to the main window's open-file action, Example to OpenExample and Help
 * to a help topic. It then filters events on both the main window and the viewport. Caption
 * changes, resizes and shows lead to UpdateGuide, which hides the panel or resizes and centres it,
 * and QueueUpdate folds bursts of these events into one deferred call.
 */
#include "workspace/FirstRunGuide.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "imaging/ImageView.h"
#include "platform/Dialogs.h"
#include "platform/Icons.h"
#include "windows/HelpWindow.h"
#include "workspace/Lmkglob.h"
#include "workspace/MORVEX2_IDH.h"
#include "workspace/Morvexu2.h"

namespace {

// The caller releases the button into a layout, which then owns it; all three guide buttons share
// this icon size and minimum height.
std::unique_ptr<QPushButton> GuideButton(const char* name, const QString& text,
                                         const QString& icon) {
  auto b = std::make_unique<QPushButton>(ProgramIcon(icon), text);
  b->setObjectName(name);
  b->setAccessibleName(text);
  b->setIconSize(QSize(22, 22));
  b->setMinimumHeight(34);
  return b;
}

}  // namespace

// The parent is the viewport, so the guide is deleted with the view; each widget and the layout
// are released into Qt's ownership once added.
TFirstRunGuide::TFirstRunGuide(TMorvexF& main) : QFrame(main.lmkPMimage->viewport()), FMain(main) {
  setObjectName("FirstRunGuide");
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  auto layout = std::make_unique<QVBoxLayout>();
  layout->setContentsMargins(24, 18, 24, 18);
  layout->setSpacing(10);
  auto title = std::make_unique<QLabel>("<h2>Getting started</h2>");
  title->setObjectName("GuideTitle");
  layout->addWidget(title.release());
  auto text = std::make_unique<QLabel>(
      "Open an LMK data file to work through its specimens, or a single image to digitize it."
      "<br>Then pick a tool from the tool bar: landmarks, curves, outlines, lengths, angles.");
  text->setObjectName("GuideText");
  text->setWordWrap(true);
  layout->addWidget(text.release());
  auto open = GuideButton("GuideOpenButton", "Open a data file or image...", "open");
  OpenButton = open.get();
  connect(OpenButton, &QPushButton::clicked, FMain.OpenfileMenu, &QAction::trigger);
  layout->addWidget(open.release());
  auto example = GuideButton("GuideExampleButton", "Open the example data", "open-example");
  ExampleButton = example.get();
  // With no example file found, the button is disabled and its tooltip says why; OpenExample still
  // checks again before opening.
  ExampleButton->setEnabled(!ExampleDataFile().empty());
  if (!ExampleButton->isEnabled()) ExampleButton->setToolTip("The example data is not installed");
  connect(ExampleButton, &QPushButton::clicked, this, &TFirstRunGuide::OpenExample);
  layout->addWidget(example.release());
  auto help = GuideButton("GuideHelpButton", "First steps (help)", "help");
  HelpButton = help.get();
  connect(HelpButton, &QPushButton::clicked, this, [] { ShowHelpTopic(IDH_FIRST_STEPS); });
  layout->addWidget(help.release());
  auto where = std::make_unique<QLabel>(
      "Help is in the Help menu; F1 opens the page of the window or tool you are in.");
  where->setObjectName("GuideHelpText");
  where->setWordWrap(true);
  layout->addWidget(where.release());
  setLayout(layout.release());
  setMinimumWidth(400);
  setMaximumWidth(480);

  // The main window is watched for caption changes and the viewport for resizes and shows; the
  // final UpdateGuide sets the initial visibility.
  FMain.installEventFilter(this);
  FMain.lmkPMimage->viewport()->installEventFilter(this);
  UpdateGuide();
}

// Candidates are tried in order, and the first that is a regular file is returned as a canonical
// path.
std::string TFirstRunGuide::ExampleDataFile() {
  const QDir exe(QCoreApplication::applicationDirPath());
  const QStringList candidates = {
      exe.filePath("../share/morvex2/examples/specimens.lmk"),
#ifdef MORVEX_SOURCE_EXAMPLES
      QString(MORVEX_SOURCE_EXAMPLES) + "/specimens.lmk",
#endif
  };
  for (const QString& c : candidates)
    if (QFileInfo(c).isFile()) return QFileInfo(c).canonicalFilePath().toStdString();
  return {};
}

void TFirstRunGuide::OpenExample() {
  const std::string file = ExampleDataFile();
  if (file.empty()) return;
  try {
    FMain.OpenDataFile(file, true);
    // The specimen index is raised to at least 1 before edit mode is set; an error from opening is
    // shown, and in both cases UpdateGuide then decides whether to hide the guide.
    CurrentSpecimen = std::max(CurrentSpecimen, 1);
    FMain.SetMode(EditMode);
  } catch (const std::exception& e) {
    Dialogs().ShowError(e.what());
  }
  UpdateGuide();
}

void TFirstRunGuide::UpdateGuide() {
  FQueued = false;
  const bool nothingOpen = SourceKind == 0 && FMain.lmkPMimage->IsEmpty();
  if (!nothingOpen) {
    hide();
    return;
  }
  adjustSize();
  const QSize area = FMain.lmkPMimage->viewport()->size();
  // The size is the hint clipped to the viewport, then centred: a 480x300 panel in a 1000x700
  // viewport lands at (260, 200), while a viewport narrower than the hint gets a shrunk panel at x
  // 0.
  const QSize own = sizeHint().boundedTo(area);
  resize(own);
  move(std::max(0, (area.width() - own.width()) / 2),
       std::max(0, (area.height() - own.height()) / 2));
  show();
  raise();
}

void TFirstRunGuide::QueueUpdate() {
  // UpdateGuide clears FQueued first thing, so any number of events before the timer fires give a
  // single update.
  if (FQueued) return;
  FQueued = true;
  // Opening a file changes the caption first and the view later: look once it is done.
  QTimer::singleShot(0, this, &TFirstRunGuide::UpdateGuide);
}

bool TFirstRunGuide::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::WindowTitleChange:
      // A file being opened has set its caption: the guide must not stay over its first view.
      UpdateGuide();
      QueueUpdate();
      break;
    case QEvent::Resize:
    case QEvent::Show:
      QueueUpdate();
      break;
    default:
      break;
  }
  // Events are never consumed here; they continue to their target.
  return QFrame::eventFilter(watched, e);
}

TFirstRunGuide* InstallFirstRunGuide(TMorvexF& main) {
  auto guide = std::make_unique<TFirstRunGuide>(main);
  return guide.release();  // the view owns it
}
