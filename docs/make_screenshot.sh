#!/bin/sh
# Makes docs/cadrelle-window.png, the README's picture of the main window,
# from the headless display: the window test that drives it saves it.
#
#   docs/make_screenshot.sh [BUILD_DIR]
#
# BUILD_DIR (default build/asan, as scripts/test.sh makes it) must have the
# tests built.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/asan}" && pwd)
cd "$build/tests/app"
# A sanitizer build reports the font library's one-off allocations otherwise.
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
./test_main_window --gtest_filter=MainWindowHandling.ReadmeScreenshot > /dev/null
cp ReadmeScreenshot.png "$root/docs/cadrelle-window.png"
echo "$root/docs/cadrelle-window.png"
