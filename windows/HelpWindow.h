#pragma once
// The program's help: our own HTML pages, shown in one help window at the topic numbers the
// windows give. resources/help/topics.txt maps each topic number to its page.

#include <QMainWindow>
#include <functional>
#include <map>
#include <vector>

class QTextBrowser;

class THelpF : public QMainWindow {
  Q_OBJECT
 public:
  explicit THelpF(QWidget* parent = nullptr);
  void ShowTopic(int topic);
  void ShowContents();
  QTextBrowser* Browser = nullptr;
  // The page of a topic; the contents page for an unknown number.
  static QString PageOf(int topic);
};

// The one help window, created on first use.
THelpF* HelpWindow();
void ShowHelpTopic(int topic);
void ShowHelpContents();
// Closes the help window when there is one.
void CloseHelpWindow();

// F1 in window opens the help topic that topic() answers at that moment (a window whose page
// depends on its state, like the main window in each mode, passes a function).
void SetHelpTopic(QWidget* window, std::function<int()> topic);
void SetHelpTopic(QWidget* window, int topic);
// The topic F1 opens in window, or -1 when it has none.
int HelpTopicOf(const QWidget* window);
// The topic numbers of resources/help/topics.txt with their pages.
const std::map<int, QString>& HelpTopics();
