#pragma once
// How the main window presents itself on a desktop: icons on its tool bar and menus, F1 help
// for the mode it is in, and the first-run guide over the empty view.

#include "workspace/Lmkglob.h"

class TMorvexF;
class TFirstRunGuide;

// The help topic of the main window in a mode.
int HelpTopicOfMode(Tmode mode);
// Icons, help key and guide; called once the window's controls exist.
TFirstRunGuide* ApplyProgramLook(TMorvexF& main);
