/*
 * Holds the program's one dialogs service in a static slot that Dialogs fills with the Qt service
 * on first use and SetDialogs swaps, so helpers and core hooks reach whichever service is in force
 * at call time. The shared message helpers are built on each service's primitives, and the filter
 * helpers turn "Name|pattern" pairs into Qt filter strings and recover the extension for a saved
 * name. TQtDialogs shows modal Qt dialogs parented to the active window. TScriptedDialogs records
 * each request, then takes the next queued answer and throws EScriptError when none fits;
 * TScriptedDialogsScope installs one and restores the previous service when it ends.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <stdexcept>

#include "model/Hooks.h"

namespace {

// Function-local static: empty until Dialogs or SetDialogs fills it.
std::unique_ptr<TDialogs>& Current() {
  static std::unique_ptr<TDialogs> d;
  return d;
}

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Information, and any value the switch does not list, falls through to the Information icon.
QMessageBox::Icon IconOf(TMsgKind kind) {
  switch (kind) {
    case TMsgKind::Error:
      return QMessageBox::Critical;
    case TMsgKind::Warning:
      return QMessageBox::Warning;
    case TMsgKind::Confirmation:
      return QMessageBox::Question;
    case TMsgKind::Information:
      break;
  }
  return QMessageBox::Information;
}

// Serves as the caption when none is given and as the suffix of scripted "message:" record kinds.
const char* KindName(TMsgKind kind) {
  switch (kind) {
    case TMsgKind::Error:
      return "Error";
    case TMsgKind::Warning:
      return "Warning";
    case TMsgKind::Confirmation:
      return "Confirm";
    case TMsgKind::Information:
      break;
  }
  return "Information";
}

// Returns the StandardButton that closed the box, which callers compare with the button they want.
int Ask(TMsgKind kind, const std::string& caption, const std::string& text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def) {
  QMessageBox box(IconOf(kind), Q(caption.empty() ? KindName(kind) : caption), Q(text), buttons,
                  DialogParent());
  box.setDefaultButton(def);
  return box.exec();
}

}  // namespace

// Null when no window of the program is active; the dialog then has no parent.
QWidget* DialogParent() {
  return QApplication::activeWindow();
}

void TDialogs::ShowError(const std::string& text) {
  // The sound plays before the box opens, since the box blocks until dismissed.
  Sound(TMsgKind::Error);
  Message(TMsgKind::Error, "Error", text);
}

// Plays the error sound but shows a warning box; true only when Yes is pressed.
bool TDialogs::AskYesNo(const std::string& text) {
  Sound(TMsgKind::Error);
  return YesNo(TMsgKind::Warning, "Warning", text);
}

void TDialogs::ShowWarning(const std::string& text) {
  Message(TMsgKind::Warning, "Morvex Warning", text);
}

void TDialogs::ShowMessage(const std::string& text) {
  Message(TMsgKind::Information, "Morvex2", text);
}

TDialogs& Dialogs() {
  // The Qt service is created on first use, so code that never calls SetDialogs gets it.
  auto& d = Current();
  if (!d) d = std::make_unique<TQtDialogs>();
  return *d;
}

std::unique_ptr<TDialogs> SetDialogs(std::unique_ptr<TDialogs> d) {
  // previous is null when no service was ever installed; passing it back to SetDialogs then
  // installs a fresh Qt service.
  auto previous = std::move(Current());
  Current() = d ? std::move(d) : std::make_unique<TQtDialogs>();
  return previous;
}

void ShowWarning(const std::string& text) {
  Dialogs().ShowWarning(text);
}

void Beep() {
  // Beep goes through the service, so a scripted service counts it instead of sounding.
  Dialogs().Sound(TMsgKind::Information);
}

void InstallCoreDialogHooks() {
  // The lambdas call Dialogs() each time, so they follow a service installed later by SetDialogs.
  CoreHooks().ShowError = [](const std::string& s) { Dialogs().ShowError(s); };
  CoreHooks().AskYesNo = [](const std::string& s) { return Dialogs().AskYesNo(s); };
}

namespace {

// "A|*.a|B|*.b" as its parts: names and patterns by turns.
std::vector<std::string> FilterParts(const std::string& filter) {
  // Splits at every '|': "A|*.a|B" gives {"A", "*.a", "B"}, an empty filter gives {""}, and a
  // trailing '|' adds an empty last part.
  std::vector<std::string> parts;
  std::string cur;
  for (char c : filter) {
    if (c == '|') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  return parts;
}

}  // namespace

std::string QtFilterFromPairs(const std::string& filter) {
  const std::vector<std::string> parts = FilterParts(filter);
  // A filter without '|' is returned unchanged, taken as already in Qt form.
  if (parts.size() == 1) return filter;
  std::string out;
  // Pairs are taken two parts at a time; an odd last name without a pattern is dropped.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (!out.empty()) out += ";;";
    std::string patterns = parts[i + 1];
    // Qt separates the patterns of one entry by spaces: "TXT|*.txt;*.log" becomes "TXT (*.txt
    // *.log)".
    for (char& c : patterns)
      if (c == ';') c = ' ';
    out += parts[i] + " (" + patterns + ")";
  }
  return out;
}

std::string WithDefaultExt(const std::string& name, const std::string& ext) {
  if (ext.empty() || name.empty()) return name;
  QFileInfo fi(Q(name));
  // QFileInfo's suffix is that of the file name only, so "scan" becomes "scan.txt" but "scan.tif"
  // stays.
  if (!fi.suffix().isEmpty()) return name;
  return name + "." + ext;
}

std::string FilterExt(const std::string& filter, int index) {
  const std::vector<std::string> parts = FilterParts(filter);
  // Entry index has its pattern at part 2*index+1: index 1 of "TXT|*.txt|CSV|*.csv" reads "*.csv".
  const std::size_t k = 2 * static_cast<std::size_t>(index) + 1;
  if (index < 0 || k >= parts.size()) return {};
  const std::string& pattern = parts[k];
  const std::size_t dot = pattern.find("*.");
  if (dot == std::string::npos) return {};
  // The text after the first "*." up to any ';': "*.txt;*.log" gives "txt", while "*.*" gives "*",
  // which the return turns into empty.
  std::string ext = pattern.substr(dot + 2);
  ext = ext.substr(0, ext.find(';'));
  return ext == "*" ? std::string() : ext;
}

// ---- the real service ----

void TQtDialogs::Message(TMsgKind kind, const std::string& caption, const std::string& text) {
  Ask(kind, caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool TQtDialogs::YesNo(TMsgKind kind, const std::string& caption, const std::string& text) {
  return Ask(kind, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
         QMessageBox::Yes;
}

bool TQtDialogs::OkCancel(TMsgKind kind, const std::string& caption, const std::string& text) {
  return Ask(kind, caption, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) ==
         QMessageBox::Ok;
}

std::optional<std::string> TQtDialogs::OpenFile(const TFileDialogOptions& o) {
  QString dir = Q(o.InitialDir);
  // Joining the folder and name makes the dialog start with that file preselected.
  if (!o.FileName.empty()) dir = QFileInfo(Q(o.InitialDir), Q(o.FileName)).filePath();
  const QString name =
      QFileDialog::getOpenFileName(DialogParent(), Q(o.Title), dir, Q(QtFilterFromPairs(o.Filter)));
  // An empty name is what the dialog returns on Cancel.
  if (name.isEmpty()) return std::nullopt;
  return name.toStdString();
}

std::optional<std::vector<std::string>> TDialogs::OpenFiles(const TFileDialogOptions& o) {
  // Falls back to the single-file dialog, wrapping its one name in a list.
  std::optional<std::string> one = OpenFile(o);
  if (!one) return std::nullopt;
  return std::vector<std::string>{*one};
}

std::optional<std::string> TDialogs::ChooseFolder(const TFileDialogOptions& o) {
  // With no folder dialog of its own, a service answers this through OpenFile, which is how the
  // scripted service takes a queued name for it.
  return OpenFile(o);
}

std::optional<std::string> TQtDialogs::ChooseFolder(const TFileDialogOptions& o) {
  const QString dir =
      QFileDialog::getExistingDirectory(DialogParent(), Q(o.Title), Q(o.InitialDir));
  if (dir.isEmpty()) return std::nullopt;
  return dir.toStdString();
}

std::optional<std::vector<std::string>> TQtDialogs::OpenFiles(const TFileDialogOptions& o) {
  const QStringList names = QFileDialog::getOpenFileNames(
      DialogParent(), Q(o.Title), Q(o.InitialDir), Q(QtFilterFromPairs(o.Filter)));
  // An empty list means the dialog was cancelled.
  if (names.isEmpty()) return std::nullopt;
  std::vector<std::string> out;
  for (const QString& n : names) out.push_back(n.toStdString());
  return out;
}

std::optional<std::string> TQtDialogs::SaveFile(const TFileDialogOptions& o) {
  QString dir = Q(o.InitialDir);
  if (!o.FileName.empty()) dir = QFileInfo(Q(o.InitialDir), Q(o.FileName)).filePath();
  QFileDialog::Options opts;
  // The overwrite question is suppressed unless the options ask for it.
  if (!o.OverwritePrompt) opts |= QFileDialog::DontConfirmOverwrite;
  const QString filters = Q(QtFilterFromPairs(o.Filter));
  QString selected;
  const QString name =
      QFileDialog::getSaveFileName(DialogParent(), Q(o.Title), dir, filters, &selected, opts);
  if (name.isEmpty()) return std::nullopt;
  // DefaultExt wins over the chosen filter.
  if (!o.DefaultExt.empty()) return WithDefaultExt(name.toStdString(), o.DefaultExt);
  // Without a default the type comes from the filter the user chose.
  const int index = static_cast<int>(filters.split(";;").indexOf(selected));
  return WithDefaultExt(name.toStdString(), FilterExt(o.Filter, index));
}

std::optional<QColor> TQtDialogs::ChooseColor(const QColor& initial, const std::string& caption) {
  const QColor c = QColorDialog::getColor(initial, DialogParent(), Q(caption));
  // The colour dialog returns an invalid colour on Cancel.
  if (!c.isValid()) return std::nullopt;
  return c;
}

bool TQtDialogs::Print(QPrinter& printer) {
  // The dialog writes the user's choices into printer itself.
  QPrintDialog dlg(&printer, DialogParent());
  return dlg.exec() == QDialog::Accepted;
}

bool TQtDialogs::PrintPreview(const std::string& title,
                              const std::function<void(QPrinter&)>& paint) {
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog dlg(&printer, DialogParent());
  dlg.setWindowTitle(Q(title));
  // The dialog emits paintRequested whenever it needs pages, for the preview and for printing, so
  // paint may run several times; it and printer outlive the dialog because exec returns before
  // this scope ends.
  QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                   [&paint](QPrinter* p) { paint(*p); });
  return dlg.exec() == QDialog::Accepted;
}

std::optional<int> TQtDialogs::InputNumber(const std::string& caption, const std::string& label,
                                           int value, int min, int max) {
  bool ok = false;
  // Step 1; ok is false on Cancel, and the dialog itself keeps the number within min..max.
  const int n = QInputDialog::getInt(DialogParent(), Q(caption), Q(label), value, min, max, 1, &ok);
  if (!ok) return std::nullopt;
  return n;
}

std::optional<std::string> TQtDialogs::InputText(const std::string& caption,
                                                 const std::string& label,
                                                 const std::string& value) {
  bool ok = false;
  const QString t =
      QInputDialog::getText(DialogParent(), Q(caption), Q(label), QLineEdit::Normal, Q(value), &ok);
  if (!ok) return std::nullopt;
  return t.toStdString();
}

TFileExistsChoice TQtDialogs::FileExists(const std::string& fullName) {
  // The stay-on-top flag keeps this question above other windows.
  QMessageBox box(QMessageBox::Warning, "File exists!", Q("File " + fullName + "\nexists!"),
                  QMessageBox::NoButton, DialogParent());
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  QPushButton* over = box.addButton("Overwrite", QMessageBox::AcceptRole);
  QPushButton* app = box.addButton("&Append", QMessageBox::ActionRole);
  box.addButton(QMessageBox::Cancel);
  box.exec();
  if (box.clickedButton() == over) return TFileExistsChoice::Overwrite;
  if (box.clickedButton() == app) return TFileExistsChoice::Append;
  // Cancel, or closing the box without a button, gives Cancel.
  return TFileExistsChoice::Cancel;
}

std::optional<int> TQtDialogs::ChooseItem(const std::string& caption, const std::string& label,
                                          const std::vector<std::string>& items) {
  QStringList list;
  for (const auto& i : items) list << Q(i);
  bool ok = false;
  const QString chosen =
      QInputDialog::getItem(DialogParent(), Q(caption), Q(label), list, 0, false, &ok);
  if (!ok) return std::nullopt;
  const auto at = list.indexOf(chosen);
  if (at < 0) return std::nullopt;
  return static_cast<int>(at);
}

void TQtDialogs::OpenDocument(const std::string& target) {
  QUrl url(Q(target));
  // A path like "C:/x.pdf" parses with the one-letter scheme "c", so such addresses and those
  // without scheme are taken as local files.
  if (url.scheme().isEmpty() || url.scheme().size() == 1) url = QUrl::fromLocalFile(Q(target));
  if (url.isLocalFile()) {
    // Without a configured viewer there is nothing to open it with; skip quietly.
    const QString mime =
        url.fileName().endsWith(".pdf", Qt::CaseInsensitive) ? "application/pdf" : QString();
    if (!mime.isEmpty()) {
      // Only local PDFs are checked: when xdg-mime is missing, fails to answer within 3 seconds or
      // names no default handler, nothing is opened.
      if (QStandardPaths::findExecutable("xdg-mime").isEmpty()) return;
      QProcess q;
      q.start("xdg-mime", {"query", "default", mime});
      if (!q.waitForFinished(3000) || q.readAllStandardOutput().trimmed().isEmpty()) return;
    }
  }
  // Web addresses and other local files go straight to the desktop's handler.
  QDesktopServices::openUrl(url);
}

void TQtDialogs::Sound(TMsgKind) {
  // Every kind sounds the same beep.
  QApplication::beep();
}

// ---- the scripted service ----

std::vector<std::string> TScriptedDialogs::Texts() const {
  // Only the Text of each record, in the order shown.
  std::vector<std::string> t;
  for (const auto& r : FRecords) t.push_back(r.Text);
  return t;
}

bool TScriptedDialogs::Shown(const std::string& part) const {
  // Substring match, so an empty part matches as soon as anything was recorded.
  for (const auto& r : FRecords)
    if (r.Text.find(part) != std::string::npos) return true;
  return false;
}

void TScriptedDialogs::Clear() {
  // FLastFile is kept; only queue, records, opened targets and sound count are reset.
  FAnswers.clear();
  FRecords.clear();
  FOpened.clear();
  FSounds = 0;
}

TScriptedDialogs::TAnswer TScriptedDialogs::Next(const std::string& what) {
  // Answers are used first in, first out; running out names the dialog in the error.
  if (FAnswers.empty()) throw EScriptError("scripted dialogs: no answer queued for " + what);
  TAnswer a = std::move(FAnswers.front());
  FAnswers.pop_front();
  return a;
}

namespace {
// Marked noreturn so callers need no return after it.
[[noreturn]] void WrongAnswer(const std::string& what) {
  throw EScriptError("scripted dialogs: the queued answer does not fit " + what);
}
}  // namespace

void TScriptedDialogs::Message(TMsgKind kind, const std::string& caption, const std::string& text) {
  // Messages only record and take no answer, so a test queues nothing for them.
  FRecords.push_back({std::string("message:") + KindName(kind), caption, text});
}

bool TScriptedDialogs::YesNo(TMsgKind, const std::string& caption, const std::string& text) {
  // The request is recorded before an answer is taken, so a failing script still leaves the
  // question in Records.
  FRecords.push_back({"yesno", caption, text});
  auto a = Next("yes/no \"" + text + "\"");
  if (auto* b = std::get_if<bool>(&a)) return *b;
  // A queued Cancel answers No.
  if (std::holds_alternative<TCancel>(a)) return false;
  WrongAnswer("yes/no \"" + text + "\"");
}

bool TScriptedDialogs::OkCancel(TMsgKind, const std::string& caption, const std::string& text) {
  FRecords.push_back({"okcancel", caption, text});
  auto a = Next("OK/Cancel \"" + text + "\"");
  if (auto* b = std::get_if<bool>(&a)) return *b;
  if (std::holds_alternative<TCancel>(a)) return false;
  WrongAnswer("OK/Cancel \"" + text + "\"");
}

std::optional<std::string> TScriptedDialogs::FileAnswer(const std::string& what,
                                                        const TFileDialogOptions& o, int* filter) {
  // Records the dialog kind, the title and the filter string, and keeps the options for
  // LastFileOptions.
  FRecords.push_back({what, o.Title, o.Filter});
  FLastFile = o;
  auto a = Next(what + " file dialog");
  // Reset first so that a plain name, or a failure, reports filter entry 0.
  if (filter) *filter = 0;
  if (std::holds_alternative<TCancel>(a)) return std::nullopt;
  if (auto* s = std::get_if<std::string>(&a)) return *s;
  if (auto* f = std::get_if<TFileInFilter>(&a)) {
    if (filter) *filter = f->Filter;
    return f->Name;
  }
  WrongAnswer(what + " file dialog");
}

std::optional<std::string> TScriptedDialogs::OpenFile(const TFileDialogOptions& o) {
  return FileAnswer("open", o);
}

std::optional<std::string> TScriptedDialogs::SaveFile(const TFileDialogOptions& o) {
  // Mirrors the Qt service: with filter "TXT|*.txt|CSV|*.csv" and no DefaultExt, QueueFile("out",
  // 1) returns "out.csv".
  int filter = 0;
  auto name = FileAnswer("save", o, &filter);
  if (!name) return name;
  if (!o.DefaultExt.empty()) return WithDefaultExt(*name, o.DefaultExt);
  return WithDefaultExt(*name, FilterExt(o.Filter, filter));
}

// The initial colour is ignored; the queued colour is returned as given.
std::optional<QColor> TScriptedDialogs::ChooseColor(const QColor&, const std::string& caption) {
  FRecords.push_back({"color", caption, ""});
  auto a = Next("colour dialog");
  if (std::holds_alternative<TCancel>(a)) return std::nullopt;
  if (auto* c = std::get_if<QColor>(&a)) return *c;
  WrongAnswer("colour dialog");
}

bool TScriptedDialogs::Print(QPrinter& printer) {
  FRecords.push_back({"print", "Print", ""});
  auto a = Next("print dialog");
  if (std::holds_alternative<TCancel>(a)) return false;
  if (auto* p = std::get_if<TPrintTo>(&a)) {
    // Prints to the queued PDF file instead of a device.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Q(p->PdfFile));
    return true;
  }
  WrongAnswer("print dialog");
}

bool TScriptedDialogs::PrintPreview(const std::string& title,
                                    const std::function<void(QPrinter&)>& paint) {
  FRecords.push_back({"printpreview", title, ""});
  auto a = Next("print preview \"" + title + "\"");
  if (std::holds_alternative<TCancel>(a)) return false;
  if (auto* p = std::get_if<TPrintTo>(&a)) {
    // paint runs once on a fresh high-resolution PDF printer, as if printing from the preview.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Q(p->PdfFile));
    paint(printer);
    return true;
  }
  WrongAnswer("print preview \"" + title + "\"");
}

std::optional<int> TScriptedDialogs::InputNumber(const std::string& caption,
                                                 const std::string& label, int, int min, int max) {
  FRecords.push_back({"number", caption, label});
  auto a = Next("number dialog");
  if (std::holds_alternative<TCancel>(a)) return std::nullopt;
  if (auto* n = std::get_if<int>(&a)) {
    // An out-of-range number gives nothing, like Cancel; the starting value is ignored.
    if (*n < min || *n > max) return std::nullopt;
    return *n;
  }
  WrongAnswer("number dialog");
}

std::optional<std::string> TScriptedDialogs::InputText(const std::string& caption,
                                                       const std::string& label,
                                                       const std::string&) {
  // The starting text is ignored; a queued string is returned as it stands.
  FRecords.push_back({"text", caption, label});
  auto a = Next("text dialog");
  if (std::holds_alternative<TCancel>(a)) return std::nullopt;
  if (auto* t = std::get_if<std::string>(&a)) return *t;
  WrongAnswer("text dialog");
}

TFileExistsChoice TScriptedDialogs::FileExists(const std::string& fullName) {
  FRecords.push_back({"fileexists", "File exists!", "File " + fullName});
  auto a = Next("file-exists dialog");
  // A queued TCancel gives the Cancel choice as well as a queued Cancel choice does.
  if (std::holds_alternative<TCancel>(a)) return TFileExistsChoice::Cancel;
  if (auto* c = std::get_if<TFileExistsChoice>(&a)) return *c;
  WrongAnswer("file-exists dialog");
}

std::optional<int> TScriptedDialogs::ChooseItem(const std::string& caption,
                                                const std::string& label,
                                                const std::vector<std::string>& items) {
  std::string text = label;
  // The label is recorded with the items below it, one per line, so Shown can find an item's text.
  for (const auto& i : items) text += "\n" + i;
  FRecords.push_back({"choose", caption, text});
  auto a = Next("choice \"" + caption + "\"");
  if (std::holds_alternative<TCancel>(a)) return std::nullopt;
  if (auto* n = std::get_if<int>(&a)) {
    // An index outside items gives nothing, like Cancel.
    if (*n < 0 || static_cast<std::size_t>(*n) >= items.size()) return std::nullopt;
    return *n;
  }
  WrongAnswer("choice \"" + caption + "\"");
}

void TScriptedDialogs::OpenDocument(const std::string& target) {
  // Only remembered for Opened; nothing is launched.
  FOpened.push_back(target);
}

void TScriptedDialogs::Sound(TMsgKind) {
  // Counted for Sounds; nothing is played.
  ++FSounds;
}

TScriptedDialogsScope::TScriptedDialogsScope() {
  auto s = std::make_unique<TScriptedDialogs>();
  // The raw pointer is taken before ownership moves into the service slot; it stays valid while
  // this scripted service remains installed.
  FScripted = s.get();
  FPrevious = SetDialogs(std::move(s));
}

TScriptedDialogsScope::~TScriptedDialogsScope() {
  // When no service was installed before, SetDialogs puts a fresh Qt service back.
  SetDialogs(std::move(FPrevious));
}
