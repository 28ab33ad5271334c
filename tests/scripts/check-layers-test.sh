#!/bin/sh
# Plants one reach up at a time in a copy of the tree and expects
# scripts/check-layers.sh to refuse it, naming the file and the unit reached,
# and to refuse a unit the build adds that its table lacks; a downward
# include, a system header and an include in a comment pass.
# Usage: check-layers-test.sh ROOT
set -eu
root=$1
check="$root/scripts/check-layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

if ! out=$(sh "$check" "$root" 2>&1); then
	echo "FAIL: the tree itself does not pass:"
	echo "$out"
	failures=$((failures + 1))
fi

fresh_copy() {
	rm -rf "$work/tree"
	mkdir "$work/tree"
	cp "$root/CMakeLists.txt" "$work/tree/"
	for unit in kit codes util media tooltip views app tools; do
		cp -R "$root/$unit" "$work/tree/$unit"
	done
}

# file|line added at its end|what the complaint must say ("" when it passes)
cases=$(cat <<'EOF_CASES'
kit/media/MediaDefs.h|#include <Window.h>|kit/media/MediaDefs.h:
kit/media/MediaDefs.h|#include <Window.h>|from kit/interface, which kit/media may not use
kit/support/String.cpp|#include "OS.h"|from kit/kernel, which kit/support may not use
kit/graphics/Bitmap.cpp|#include <Looper.h>|from kit/app, which kit/graphics may not use
kit/translation/BitmapStream.cpp|#include <MediaFile.h>|from kit/media, which kit/translation may not use
tooltip/TToolTip.cpp|#include "CadrelleWindow.h"|from app, which tooltip may not use
views/FileView.cpp|#include "CadrelleWindow.h"|from app, which views may not use
tools/cadrelle-split/FrameWriter.cpp|#include <View.h>|from kit/interface, which tools may not use
media/FrameExport.cpp|#include "../views/FileView.h"|from views, which media may not use
util/OutputName.cpp|#  include   <Screen.h>|from kit/interface, which util may not use
kit/media/CMakeLists.txt|target_link_libraries(kit_media PRIVATE kit_interface)|names the target kit_interface from kit/interface
tools/cadrelle-split/CMakeLists.txt|target_link_libraries(cadrelle-split PRIVATE cadrelle_views)|names the target cadrelle_views from views
CMakeLists.txt|set(CADRELLE_UNITS kit/sound)|kit/sound is in CADRELLE_UNITS but not in the table
views/FileView.cpp|#include <Bitmap.h>|
app/main.cpp|#include <MessageCodes.h>|
kit/media/MediaDefs.h|// #include <Window.h>|
kit/media/MediaDefs.h|#include <string.h>|
kit/media/CMakeLists.txt|# kit_interface is not needed here|
EOF_CASES
)

printf '%s\n' "$cases" | {
	while IFS='|' read -r file line expected; do
		fresh_copy
		printf '%s\n' "$line" >> "$work/tree/$file"
		if out=$(sh "$check" "$work/tree" 2>&1); then passed=yes; else passed=no; fi
		if [ -z "$expected" ]; then
			if [ "$passed" = no ]; then
				echo "FAIL: '$line' in $file is refused:"
				echo "$out"
				failures=$((failures + 1))
			fi
		elif [ "$passed" = yes ]; then
			echo "FAIL: '$line' in $file passes"
			failures=$((failures + 1))
		elif ! printf '%s\n' "$out" | grep -qF -- "$expected"; then
			echo "FAIL: '$line' in $file is refused without '$expected':"
			echo "$out"
			failures=$((failures + 1))
		fi
	done
	[ "$failures" -eq 0 ] && echo "check-layers: every case as expected"
	[ "$failures" -eq 0 ]
}
