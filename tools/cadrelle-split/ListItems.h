#pragma once
// The items of a list given on the command line ("a,b,c"), in the order
// written. An empty list, or a comma at either end or beside another, gives
// an empty item, which the caller refuses as it refuses any bad item.

#include <string>
#include <vector>

inline std::vector<std::string> list_items(const char* list)
{
	std::vector<std::string> items;
	const std::string text(list ? list : "");
	size_t start = 0;
	for (;;) {
		size_t comma = text.find(',', start);
		items.push_back(text.substr(start,
			comma == std::string::npos ? std::string::npos : comma - start));
		if (comma == std::string::npos)
			return items;
		start = comma + 1;
	}
}
