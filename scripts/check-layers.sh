#!/bin/sh
# Fails when a unit reaches up: when a file includes a header of a unit that
# its own may not use, or a unit's CMakeLists.txt names a target of one.
# Usage: scripts/check-layers.sh [ROOT]   (the tree to check; this one by default)
#
# The table below is the layering, bottom-up. Each line names a unit (a folder
# of the tree) and every unit it may use; a unit may always use itself, and
# its subfolders belong to it. The build's own include paths follow from the
# same graph (a target sees the headers of the targets it links), so this
# check is what keeps a new include or a new link from bending it quietly.
set -eu
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# Kits that know no window: what the decoder, the writers and the command-line
# tool may stand on.
plain_kits="kit/support kit/kernel kit/app kit/storage kit/graphics kit/media kit/translation"
window_kits="kit/server kit/interface"

layers=$(cat <<EOF
kit/support:
kit/kernel:      kit/support
kit/app:         kit/support kit/kernel
kit/storage:     kit/support kit/kernel kit/app
kit/graphics:    kit/support
kit/server:      kit/support kit/kernel kit/app kit/storage kit/graphics
kit/interface:   kit/support kit/kernel kit/app kit/storage kit/graphics kit/server
kit/media:       kit/support kit/kernel kit/app kit/storage kit/graphics
kit/translation: kit/support kit/kernel kit/app kit/storage kit/graphics
codes:           kit/support kit/kernel kit/app
util:            $plain_kits codes
media:           $plain_kits codes util
tools:           $plain_kits codes util media
tooltip:         $plain_kits $window_kits codes util media
views:           $plain_kits $window_kits codes util media tooltip
app:             $plain_kits $window_kits codes util media tooltip views
EOF
)

units=$(printf '%s\n' "$layers" | sed 's/:.*//')

# A unit the build adds but the table does not know would go unchecked.
built=$(sed -n '/^set(CADRELLE_UNITS/,/)/p' CMakeLists.txt | sed -e 's/set(CADRELLE_UNITS//' -e 's/)//')
for unit in $built; do
  if ! printf '%s\n' "$units" | grep -qxF "$unit"; then
    echo "check-layers: $unit is in CADRELLE_UNITS but not in the table of scripts/check-layers.sh"
    exit 1
  fi
done
# shellcheck disable=SC2086
sources=$(find $units -type f \( -name '*.h' -o -name '*.c' -o -name '*.cpp' \) 2>/dev/null | sort)
# shellcheck disable=SC2086
lists=$(find $units -type f -name CMakeLists.txt 2>/dev/null | sort)

printf '%s\n' "$layers" | awk -v sources="$sources" -v lists="$lists" '
function unit_of(path,    u, best) {
  best = ""
  for (u in allowed_any)
    if (index(path, u "/") == 1 && length(u) > length(best))
      best = u
  return best
}
function dirname(path) {
  if (path !~ /\//)
    return "."
  sub(/\/[^\/]*$/, "", path)
  return path
}
function basename(path) {
  sub(/^.*\//, "", path)
  return path
}
# Folds "a/./b" and "a/x/../b" into "a/b".
function normal(path,    n, parts, out, depth, i) {
  n = split(path, parts, "/")
  depth = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "" || parts[i] == ".")
      continue
    if (parts[i] == ".." && depth > 0 && out[depth] != "..") {
      depth--
      continue
    }
    out[++depth] = parts[i]
  }
  path = ""
  for (i = 1; i <= depth; i++)
    path = path (i > 1 ? "/" : "") out[i]
  return path
}
function complain(where, what, target_unit, unit) {
  printf "check-layers: %s %s from %s, which %s may not use\n", where, what, target_unit, unit
  failures++
}
{
  unit = $1
  sub(/:$/, "", unit)
  allowed_any[unit] = 1
  for (i = 2; i <= NF; i++)
    allowed[unit, $i] = 1
}
END {
  n = split(sources, files, "\n")
  for (i = 1; i <= n; i++) {
    exists[files[i]] = 1
    if (files[i] ~ /\.h$/) {
      name = basename(files[i])
      if (name in header)
        header[name] = header[name] "\n" files[i]
      else
        header[name] = files[i]
    }
  }

  for (i = 1; i <= n; i++) {
    file = files[i]
    unit = unit_of(file)
    line_number = 0
    while ((getline line < file) > 0) {
      line_number++
      if (line !~ /^[ \t]*#[ \t]*include[ \t]*[<"]/)
        continue
      name = line
      sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", name)
      sub(/[>"].*$/, "", name)

      # As the compiler looks: beside the file first (for a quoted
      # name, and an angled one that is found there cannot be told
      # apart by this check), then by bare name on the include path.
      target = normal(dirname(file) "/" name)
      if (!(target in exists)) {
        target = ""
        if (name !~ /\// && (name in header)) {
          m = split(header[name], candidates, "\n")
          target = candidates[1]
          for (c = 1; c <= m; c++)
            if (unit_of(candidates[c]) == unit)
              target = candidates[c]
        }
      }
      if (target == "")
        continue
      target_unit = unit_of(target)
      if (target_unit != unit && !((unit, target_unit) in allowed))
        complain(file ":" line_number, "includes " name, target_unit, unit)
    }
    close(file)
  }

  # The targets each unit defines, then the ones each unit names.
  n = split(lists, cmake, "\n")
  for (i = 1; i <= n; i++) {
    unit = unit_of(cmake[i])
    while ((getline line < cmake[i]) > 0) {
      sub(/#.*/, "", line)
      if (match(line, /cadrelle_add_kit\([ \t]*[A-Za-z0-9_-]+/)) {
        name = substr(line, RSTART, RLENGTH)
        sub(/.*\([ \t]*/, "", name)
        owner["kit_" name] = unit
      }
      if (match(line, /add_(library|executable)\([ \t]*[A-Za-z0-9_-]+/)) {
        name = substr(line, RSTART, RLENGTH)
        sub(/.*\([ \t]*/, "", name)
        owner[name] = unit
      }
    }
    close(cmake[i])
  }
  for (i = 1; i <= n; i++) {
    unit = unit_of(cmake[i])
    line_number = 0
    while ((getline line < cmake[i]) > 0) {
      line_number++
      sub(/#.*/, "", line)
      gsub(/[()"$<>:,;]/, " ", line)
      words = split(line, word, /[ \t]+/)
      for (w = 1; w <= words; w++) {
        if (!(word[w] in owner))
          continue
        target_unit = owner[word[w]]
        if (target_unit != unit && !((unit, target_unit) in allowed))
          complain(cmake[i] ":" line_number, "names the target " word[w],
            target_unit, unit)
      }
    }
    close(cmake[i])
  }

  if (failures) {
    printf "check-layers: %d reach(es) up; the layers are in scripts/check-layers.sh and HACKING.md\n", failures
    exit 1
  }
}'
