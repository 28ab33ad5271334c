#!/bin/sh
# Installs what is missing, builds Cadrelle and starts it.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" run-tools
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCADRELLE_TESTS=OFF -DCADRELLE_BENCHMARKS=OFF >/dev/null
cmake --build "$build"
exec "$build/app/cadrelle" "$@"
