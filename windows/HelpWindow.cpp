/*
 * Help pages built into the resources are shown in one shared browser window and looked up by
 * topic number. HelpTopics reads the table of topics and pages once, and PageOf turns a number
 * into a page. HelpWindow creates the window on demand; GHelp forgets it when it deletes itself on
 * close. Each window gets at most one F1 shortcut, and its topic function is asked only when the
 * key is pressed.
 */
#include "windows/HelpWindow.h"

#include <QFile>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QToolBar>
#include <memory>

#include "platform/Icons.h"

namespace {

// QPointer turns null when the help window deletes itself, so the next HelpWindow call builds a
// new one.
QPointer<THelpF> GHelp;

// The topic function of each window that has one; the shortcut carries it.
const char* const KHelpShortcut = "morvexHelpKey";

class THelpShortcut : public QShortcut {
 public:
  THelpShortcut(QWidget* w, std::function<int()> topic)
      : QShortcut(QKeySequence(Qt::Key_F1), w), Topic(std::move(topic)) {
    setObjectName(KHelpShortcut);
    // WindowShortcut makes F1 work from any child of the window it is attached to.
    setContext(Qt::WindowShortcut);
    connect(this, &QShortcut::activated, this, [this] { ShowHelpTopic(Topic()); });
  }
  std::function<int()> Topic;
};

}  // namespace

const std::map<int, QString>& HelpTopics() {
  // The table is built on the first call only. A missing or unreadable file leaves the map empty,
  // and every topic then falls back to the contents page.
  static const std::map<int, QString> topics = [] {
    std::map<int, QString> m;
    QFile f(":/help/topics.txt");
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
      while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const auto parts = line.split(' ', Qt::SkipEmptyParts);
        bool ok = false;
        const int n = parts.value(0).toInt(&ok);
        // A line such as "12 dims.html" maps 12 to dims.html. Lines without a number or without a
        // page are skipped, and a repeated number keeps its last page.
        if (ok && parts.size() >= 2) m[n] = parts[1];
      }
    }
    return m;
  }();
  return topics;
}

THelpF::THelpF(QWidget* parent) : QMainWindow(parent) {
  setObjectName("HelpF");
  setWindowTitle("Morvex2 Help");
  resize(640, 520);
  auto browser = std::make_unique<QTextBrowser>();
  browser->setObjectName("Browser");
  browser->setSearchPaths({":/help"});
  browser->setOpenExternalLinks(false);
  Browser = browser.get();
  setCentralWidget(browser.release());
  QToolBar* bar = addToolBar("Navigation");
  bar->addAction(ProgramIcon("help"), "Contents", this, &THelpF::ShowContents);
  bar->addAction(ProgramIcon("previous"), "Back", Browser, &QTextBrowser::backward);
  bar->addAction(ProgramIcon("next"), "Forward", Browser, &QTextBrowser::forward);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setWindowIcon(ProgramIcon("help"));
}

QString THelpF::PageOf(int topic) {
  const auto& t = HelpTopics();
  auto it = t.find(topic);
  // A page listed in the table but absent from the resources also falls back to the contents page.
  if (it != t.end() && QFile::exists(":/help/" + it->second)) return it->second;
  return "contents.html";
}

void THelpF::ShowTopic(int topic) {
  Browser->setSource(QUrl("qrc:/help/" + PageOf(topic)));
  show();
  raise();
}

void THelpF::ShowContents() {
  // Topic 20 goes through the table like any other topic, so the same fallback applies to it.
  ShowTopic(20);
}

THelpF* HelpWindow() {
  if (!GHelp) {
    auto w = std::make_unique<THelpF>();
    w->setAttribute(Qt::WA_DeleteOnClose);
    GHelp = w.release();  // frees itself when closed
  }
  return GHelp;
}

void ShowHelpTopic(int topic) {
  HelpWindow()->ShowTopic(topic);
}
void ShowHelpContents() {
  HelpWindow()->ShowContents();
}

void CloseHelpWindow() {
  if (GHelp) GHelp->close();
}

void SetHelpTopic(QWidget* window, std::function<int()> topic) {
  // The existing shortcut is reused, so each window keeps a single F1 shortcut instead of two
  // competing ones on the same key.
  if (auto* old = window->findChild<THelpShortcut*>(KHelpShortcut, Qt::FindDirectChildrenOnly)) {
    old->Topic = std::move(topic);
    return;
  }
  auto key = std::make_unique<THelpShortcut>(window, std::move(topic));
  key.release();  // the window owns it
}

void SetHelpTopic(QWidget* window, int topic) {
  SetHelpTopic(window, [topic] { return topic; });
}

int HelpTopicOf(const QWidget* window) {
  const auto* key = window->findChild<THelpShortcut*>(KHelpShortcut, Qt::FindDirectChildrenOnly);
  // The topic function is called here, so the answer reflects the window's current state.
  return key ? key->Topic() : -1;
}
