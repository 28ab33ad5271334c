/*
 * Checks the message constants against a table that gives each one twice, as a number and as four
 * characters, so a changed code fails under its own name.
 */
#include <cstdio>

#include <gtest/gtest.h>

#include "MessageCodes.h"

TEST(MessageCodes, EachCodeHasItsFourCharacterValue)
{
	struct Case {
		const char* name;
		uint32 code;
		const char* chars;
		uint32 value;
	};
	const Case cases[] = {
		{"VIDEO_SELECTED", VIDEO_SELECTED, "vdeo", 0x7664656F},
		{"START_PROCESS", START_PROCESS, "stpr", 0x73747072},
		{"PREFIX_CHANGED", PREFIX_CHANGED, "prch", 0x70726368},
		{"SUFFIX_CHANGED", SUFFIX_CHANGED, "poch", 0x706F6368},
		{"INIT_NUM_CHANGED", INIT_NUM_CHANGED, "inch", 0x696E6368},
		{"EVERY_CHANGED", EVERY_CHANGED, "evch", 0x65766368},
		{"FILE_LIST_SELECTION_CHANGED", FILE_LIST_SELECTION_CHANGED, "slch", 0x736C6368},
		{"TOGGLE_OPTION", TOGGLE_OPTION, "tgop", 0x74676F70},
		{"SAVE_FILE_PANEL_FORMAT", SAVE_FILE_PANEL_FORMAT, "sfpf", 0x73667066},
		{"TOOL_TIP_START", TOOL_TIP_START, "ttGo", 0x7474476F},
		{"TOOL_TIP_STOP", TOOL_TIP_STOP, "ttSp", 0x74745370},
		{"B_SOME_APP_ACTIVATED", B_SOME_APP_ACTIVATED, "BRAW", 0x42524157},
	};
	for (const Case& c : cases) {
		// EXPECT lets the loop go on after a mismatch, so one run reports all the wrong codes.
		EXPECT_EQ(c.code, c.value) << c.name;
		char text[5];
		// The cast keeps the low byte of each shift, so the highest byte comes first: 0x7664656F
		// gives 0x76, 0x64, 0x65, 0x6F, "vdeo".
		std::snprintf(text, sizeof(text), "%c%c%c%c", char(c.code >> 24), char(c.code >> 16),
			char(c.code >> 8), char(c.code));
		EXPECT_STREQ(text, c.chars) << c.name;
	}
}
