#!/bin/sh
# Installs what is missing, builds Cadrelle optimised and makes its Debian
# package, build/package/cadrelle_VERSION_ARCH.deb; install it with
#   apt-get install ./build/package/cadrelle_*.deb
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" package-tools
build="$root/build/package"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCADRELLE_TESTS=OFF -DCADRELLE_BENCHMARKS=OFF >/dev/null
cmake --build "$build"
rm -f "$build"/cadrelle_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/cadrelle_*.deb
