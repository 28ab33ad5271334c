#!/bin/sh
# Installs the Debian packages that scripts/packages/*.txt list, when missing.
# Usage: scripts/deps.sh [extra-list-name...]   (names of files in packages/)
set -eu
here=$(cd "$(dirname "$0")" && pwd)

# Each list's packages, one a line; several kits may need the same package,
# and it is named once.
wanted=$({
  for f in "$here"/packages/*.txt; do
    case "$(basename "$f")" in
      # Lists for one command or one kind of build are asked for by name.
      *-tools.txt | test-*.txt) ;;
      *) sed -e 's/#.*//' -e 's/[[:space:]]//g' "$f" ;;
    esac
  done
  for extra in "$@"; do
    sed -e 's/#.*//' -e 's/[[:space:]]//g' "$here/packages/$extra.txt"
  done
} | awk 'NF && !seen[$0]++')

missing=""
for p in $wanted; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  # The way to root that this machine has: sudo only where it is installed
  # and this user may use it (a minimal Debian has no sudo). The command
  # ends the line, so that it can be copied into a shell whole.
  command="apt-get install$missing"
  if command -v sudo >/dev/null 2>&1 &&
     { sudo -n true 2>/dev/null || id -nG | tr ' ' '\n' | grep -qx -e sudo -e admin; }; then
    how="Install them with: sudo $command"
  elif command -v su >/dev/null 2>&1; then
    how="Install them with root's password: su -c '$command'"
  else
    how="Install them as root: $command"
  fi
  echo "Cadrelle needs these Debian packages:$missing" >&2
  echo "$how" >&2
  exit 1
fi
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends $missing
