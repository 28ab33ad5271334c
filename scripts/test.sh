#!/bin/sh
# Installs what is missing, builds Cadrelle and runs every test: once with
# AddressSanitizer and UndefinedBehaviorSanitizer, then the thread and looper
# tests again with ThreadSanitizer, and checks that the optimised build has
# no warnings either. Warnings are errors here, and so is an include that
# reaches up a layer.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" test-tools
# No unit includes or links one above it (the layers are in the script); it
# takes well under a second, so it goes before the builds.
"$root/scripts/check-layers.sh"
# CADRELLE_JOBS lets several builds share one machine.
jobs=${CADRELLE_JOBS:-$(nproc)}

# The sanitizers' options are each test's own (cmake/CadrelleTargets.cmake),
# so that ctest run by hand behaves as it does here.

asan="$root/build/asan"
cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCADRELLE_WERROR=ON -DCADRELLE_SANITIZE=address,undefined >/dev/null
cmake --build "$asan" -j "$jobs"
ctest --test-dir "$asan" --output-on-failure -j "$jobs"

tsan="$root/build/tsan"
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCADRELLE_WERROR=ON -DCADRELLE_SANITIZE=thread -DCADRELLE_BENCHMARKS=OFF >/dev/null
cmake --build "$tsan" -j "$jobs"
ctest --test-dir "$tsan" --output-on-failure -j "$jobs" -L threads

# The optimiser sees warnings that the debug builds do not: the release build
# must be clean of them too.
release="$root/build/release-check"
cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCADRELLE_WERROR=ON -DCADRELLE_TESTS=OFF >/dev/null
cmake --build "$release" -j "$jobs"
