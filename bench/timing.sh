# Shell functions the compare scripts share; sourced, with $runs set.

# best COMMAND...: runs the command $runs times (output to /dev/null) and
# leaves the best wall time in seconds in $best, the largest resident size in
# KiB in $peak.
best() {
	best=
	peak=0
	i=0
	while [ $i -lt "$runs" ]; do
		/usr/bin/time -f "%e %M" -o time.txt "$@" > /dev/null
		read -r t m < time.txt
		best=$(awk -v a="${best:-$t}" -v b="$t" 'BEGIN { print (b < a ? b : a) }')
		[ "$m" -gt "$peak" ] && peak=$m
		i=$((i + 1))
	done
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
row() { printf '%-46s %10s %10s %7s %8s\n' "$@"; }
