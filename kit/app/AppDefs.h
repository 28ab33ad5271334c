/*
 * Gives message codes fixed 32-bit values written as four characters, to be carried in a message's
 * what field. BApplication, for example, queues B_READY_TO_RUN when it starts running, and its
 * DispatchMessage switches on what to pick out that code and B_QUIT_REQUESTED.
 */
#pragma once
// Message codes that the kits themselves send and understand.

#include "SupportDefs.h"

// Values must stay distinct: the enum itself would accept a duplicate, but two equal codes could
// not be told apart on receipt.
enum : uint32 {
	B_QUIT_REQUESTED = four_char_code("_QRQ"),
	B_READY_TO_RUN = four_char_code("_RTR"),
	B_ARGV_RECEIVED = four_char_code("_ARG"),
	B_REFS_RECEIVED = four_char_code("_RRC"),
	B_SOME_APP_ACTIVATED = four_char_code("BRAW"),
	B_APP_ACTIVATED = four_char_code("_ACT"),
	B_SIMPLE_DATA = four_char_code("DATA"),
	B_MOUSE_DOWN = four_char_code("_MDN"),
	B_MOUSE_UP = four_char_code("_MUP"),
	B_MOUSE_MOVED = four_char_code("_MMV"),
	B_MOUSE_WHEEL_CHANGED = four_char_code("_MWC"),
	B_KEY_DOWN = four_char_code("_KYD"),
	B_KEY_UP = four_char_code("_KYU"),
	B_UNMAPPED_KEY_DOWN = four_char_code("_UKD"),
	B_MODIFIERS_CHANGED = four_char_code("_MCH"),
	B_WINDOW_ACTIVATED = four_char_code("_WAC"),
	B_WINDOW_MOVED = four_char_code("_WMV"),
	B_WINDOW_RESIZED = four_char_code("_WRS"),
	B_VIEW_MOVED = four_char_code("_VMV"),
	B_VIEW_RESIZED = four_char_code("_VRS"),
	B_CUT = four_char_code("CCUT"),
	B_COPY = four_char_code("COPY"),
	B_PASTE = four_char_code("PSTE"),
	B_SELECT_ALL = four_char_code("SALL"),
	B_CANCEL = four_char_code("_CNC"),
	B_NO_REPLY = four_char_code("NONE"),
};
