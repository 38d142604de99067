/*
 * Fixed help topic numbers, one per window or subject, all gathered in AllHelpTopics so they can
 * be checked together. The values are not contiguous, running 1, 8, 9, 14, 20 to 23, 30 to 45 and
 * then 503. Code must not index an array by topic number.
 */
#pragma once
// Help topic numbers the windows open; resources/help/topics.txt maps them to pages.

#include <array>

constexpr int IDH_LISTING_SETUP = 1;
constexpr int IDH_IMAGE_TOOLS = 8;
constexpr int IDH_SPECIMEN_INFO = 9;
constexpr int IDH_MULTIMEDIA = 14;
constexpr int IDH_CONTENTS = 20;
constexpr int IDH_FIRST_STEPS = 21;
constexpr int IDH_MAIN_WINDOW = 22;
constexpr int IDH_FILES = 23;
constexpr int IDH_DIGITIZE_LANDMARKS = 30;
constexpr int IDH_EDIT_MODE = 31;
constexpr int IDH_CURVES = 32;
constexpr int IDH_RESAMPLE_CURVE = 33;
constexpr int IDH_OUTLINE_MODE = 34;
constexpr int IDH_OUTLINE_EXPORT = 35;
constexpr int IDH_PAINT_MODE = 36;
constexpr int IDH_MEASURE_MODE = 37;
constexpr int IDH_ANGLE_MODE = 38;
constexpr int IDH_SCALE = 39;
constexpr int IDH_PROFILE = 40;
constexpr int IDH_SCANNER = 41;
constexpr int IDH_SETTINGS = 42;
constexpr int IDH_STYLES = 43;
constexpr int IDH_SMALL_DIALOGS = 44;
constexpr int IDH_COMMAND_LINE = 45;
// A new constant must also go into AllHelpTopics, with its size raised from 25. If the size
// exceeds the initializers, std::array fills the rest with zeros, and no error is raised.
constexpr int IDH_REPORT_LISTING = 503;

// Every number above: each must lead to a page of its own.
constexpr std::array<int, 25> AllHelpTopics = {
    IDH_LISTING_SETUP,      IDH_IMAGE_TOOLS,    IDH_SPECIMEN_INFO, IDH_MULTIMEDIA,
    IDH_CONTENTS,           IDH_FIRST_STEPS,    IDH_MAIN_WINDOW,   IDH_FILES,
    IDH_DIGITIZE_LANDMARKS, IDH_EDIT_MODE,      IDH_CURVES,        IDH_RESAMPLE_CURVE,
    IDH_OUTLINE_MODE,       IDH_OUTLINE_EXPORT, IDH_PAINT_MODE,    IDH_MEASURE_MODE,
    IDH_ANGLE_MODE,         IDH_SCALE,          IDH_PROFILE,       IDH_SCANNER,
    IDH_SETTINGS,           IDH_STYLES,         IDH_SMALL_DIALOGS, IDH_COMMAND_LINE,
    IDH_REPORT_LISTING};
