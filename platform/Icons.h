#pragma once
// The program's own icon set (resources/icons, drawn for this program as SVG so that it stays
// sharp at any device pixel ratio). Where the desktop's icon theme has a standard icon for the
// same action, that one is used so the program matches the desktop; ours is the fallback.

#include <QIcon>
#include <QString>
#include <QStringList>

// The icon of a name from the set ("landmark", "open", ...); a null icon for an unknown name.
QIcon ProgramIcon(const QString& name);
// Our own drawing alone, without the theme.
QIcon OwnIcon(const QString& name);
// The standard theme name that stands for one of ours, or empty when there is none.
QString ThemeIconName(const QString& name);
// Every name of the set.
QStringList ProgramIconNames();
