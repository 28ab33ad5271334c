#pragma once
// The few pieces of JSON text that cadrelle-split writes: strings quoted and
// escaped, and seconds as decimals without trailing zeros.

#include <cstdio>
#include <string>

namespace json_text {

// text as a JSON string. Bytes that are not UTF-8 pass as they are: they are
// the file's own name.
inline std::string Quote(const std::string& text)
{
	std::string quoted = "\"";
	for (unsigned char c : text) {
		if (c == '"' || c == '\\') {
			quoted += '\\';
			quoted += char(c);
		} else if (c < 0x20) {
			char escape[8];
			snprintf(escape, sizeof escape, "\\u%04x", c);
			quoted += escape;
		} else {
			quoted += char(c);
		}
	}
	return quoted + "\"";
}

// Seconds to the microsecond, as short as they can be written: 12.5, 0.04.
inline std::string Seconds(double seconds)
{
	char text[64];
	snprintf(text, sizeof text, "%.6f", seconds);
	std::string result(text);
	while (!result.empty() && result.back() == '0')
		result.pop_back();
	if (!result.empty() && result.back() == '.')
		result.pop_back();
	return result == "-0" ? "0" : result;
}

} // namespace json_text
