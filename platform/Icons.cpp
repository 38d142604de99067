/*
 * Maps short action names to icons: the program's own SVG under ":/icons/", or a desktop theme
 * icon that falls back to that SVG when a theme name is listed. ProgramIconNames scans the
 * resource folder, so any SVG placed there joins the set.
 */
#include "platform/Icons.h"

#include <QDir>
#include <QFile>
#include <map>

namespace {

const std::map<QString, QString>& ThemeNames() {
  static const std::map<QString, QString> names = {
      {"open", "document-open"},   {"save", "document-save"},    {"undo", "edit-undo"},
      {"redo", "edit-redo"},       {"exit", "application-exit"}, {"help", "help-contents"},
      {"previous", "go-previous"}, {"next", "go-next"},          {"fit", "zoom-fit-best"},
      {"zoom-in", "zoom-in"},      {"zoom-out", "zoom-out"}};
  return names;
}

QString IconPath(const QString& name) {
  return ":/icons/" + name + ".svg";
}

}  // namespace

QIcon OwnIcon(const QString& name) {
  if (name.isEmpty() || !QFile::exists(IconPath(name))) return {};
  return QIcon(IconPath(name));
}

QString ThemeIconName(const QString& name) {
  const auto& t = ThemeNames();
  const auto it = t.find(name);
  return it == t.end() ? QString() : it->second;
}

QIcon ProgramIcon(const QString& name) {
  QIcon own = OwnIcon(name);
  // A name without its own SVG gives a null icon even if it has a theme name, so the resource
  // files alone decide which names exist.
  if (own.isNull()) return own;
  const QString theme = ThemeIconName(name);
  return theme.isEmpty() ? own : QIcon::fromTheme(theme, own);
}

QStringList ProgramIconNames() {
  QStringList names;
  for (const QString& f : QDir(":/icons").entryList({"*.svg"}, QDir::Files, QDir::Name))
    names << f.chopped(4);
  return names;
}
