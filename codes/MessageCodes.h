#pragma once
// The codes of the messages that the parts of Cadrelle exchange. Each is a
// four-character constant, its first character in the most significant byte.

#include <AppDefs.h>
#include <SupportDefs.h>

// To the main window.
inline constexpr uint32 VIDEO_SELECTED = four_char_code("vdeo");
inline constexpr uint32 START_PROCESS = four_char_code("stpr");
inline constexpr uint32 PREFIX_CHANGED = four_char_code("prch");
inline constexpr uint32 SUFFIX_CHANGED = four_char_code("poch");
inline constexpr uint32 INIT_NUM_CHANGED = four_char_code("inch");
inline constexpr uint32 EVERY_CHANGED = four_char_code("evch");
inline constexpr uint32 FILE_LIST_SELECTION_CHANGED = four_char_code("slch");
inline constexpr uint32 TOGGLE_OPTION = four_char_code("tgop");

// To the format selector, from the items of the format menu.
inline constexpr uint32 SAVE_FILE_PANEL_FORMAT = four_char_code("sfpf");

// To the application, which forwards them (and B_SOME_APP_ACTIVATED) to the
// tooltip window.
inline constexpr uint32 TOOL_TIP_START = four_char_code("ttGo");
inline constexpr uint32 TOOL_TIP_STOP = four_char_code("ttSp");
