#!/bin/sh
# Installs the Debian packages that scripts/packages/*.txt list, when missing.
# Usage: scripts/deps.sh [extra-list-name...]   (names of files in packages/)
set -eu
here=$(cd "$(dirname "$0")" && pwd)

wanted=""
for f in "$here"/packages/*.txt; do
  case "$(basename "$f")" in
    test-*.txt) ;;            # test-only lists are asked for by name
    *) wanted="$wanted $(grep -v '^#' "$f" | tr '\n' ' ')" ;;
  esac
done
for extra in "$@"; do
  wanted="$wanted $(grep -v '^#' "$here/packages/$extra.txt" | tr '\n' ' ')"
done

missing=""
for p in $wanted; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Cadrelle needs these Debian packages:$missing" >&2
  echo "Install them with: sudo apt-get install$missing" >&2
  exit 1
fi
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends $missing
