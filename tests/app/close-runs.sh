#!/bin/bash
# Closes the program's window many times each way a window goes on a desktop,
# under a window manager on a private Xvfb, and counts the ends:
#   close    the manager's close (wmctrl -c: what its title bar's button does)
#   destroy  another client destroys the window (xdotool windowclose)
#   xkill    another client cuts the program's connection (xkill -id)
#   server   the X server goes away
# The first three must end the program with status 0, the last with 1.
#
#   tests/app/close-runs.sh [-n RUNS] [-p PROGRAM] [MANAGER...]
#
# MANAGER is openbox (the default) or icewm; both when "all". The ways of
# one manager run side by side, each on its own display. Needs Xvfb, the
# managers, xdotool, xkill (x11-utils), xmessage and wmctrl (all in
# scripts/packages/test-tools.txt).
set -u
runs=100
root=$(cd "$(dirname "$0")/../.." && pwd)
program="$root/build/release/app/cadrelle"
while getopts n:p: option; do
	case $option in
		n) runs=$OPTARG ;;
		p) program=$OPTARG ;;
		*) exit 2 ;;
	esac
done
shift $((OPTIND - 1))
managers=${*:-openbox}
[ "$managers" = all ] && managers="openbox icewm"
[ -x "$program" ] || { echo "close-runs: no program at $program (build it first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Waits until COMMAND says yes, at most SECONDS.
wait_for() {
	local seconds=$1; shift
	local until=$((SECONDS + seconds))
	while [ $SECONDS -le $until ]; do
		"$@" && return 0
		sleep 0.05
	done
	return 1
}

has_manager() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# A manager says it runs before it handles requests to map windows; one
# mapped in between may stay unmapped. Ready is when it frames a window.
probe_framed() {
	local id
	id=$(xdotool search --onlyvisible --name '^close-runs probe$' 2>/dev/null | head -1)
	[ -n "$id" ] && ! xwininfo -id "$id" -tree 2>/dev/null | grep -q 'Parent window id: .*(the root window)'
}

manager_ready() {
	local try probe
	for try in 1 2 3 4 5 6 7 8 9 10; do
		xmessage -title 'close-runs probe' -name 'close-runs probe' probe 2>/dev/null &
		probe=$!
		if wait_for 1 probe_framed; then
			kill "$probe" 2>/dev/null; wait "$probe" 2>/dev/null
			return 0
		fi
		kill "$probe" 2>/dev/null; wait "$probe" 2>/dev/null
	done
	return 1
}

window_of_program() {
	window=$(xdotool search --onlyvisible --name '^Cadrelle$' 2>/dev/null | head -1)
	[ -n "$window" ]
}

# One run: prints the program's exit status, "hung" or "nostart: why".
one_run() {
	local manager=$1 how=$2 display=$3
	local server wm app status
	export DISPLAY=$display
	Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp -noreset 2>/dev/null &
	server=$!
	if ! wait_for 10 xdpyinfo >/dev/null 2>&1; then
		echo "nostart: Xvfb"; kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; return
	fi
	case $manager in
		openbox) openbox --sm-disable >/dev/null 2>&1 & ;;
		icewm) icewm >/dev/null 2>&1 & ;;
	esac
	wm=$!
	if ! wait_for 20 has_manager || ! manager_ready; then
		echo "nostart: $manager"
	else
		"$program" >"$work/out.$display" 2>&1 &
		app=$!
		if ! wait_for 20 window_of_program; then
			echo "nostart: no window"
			kill -9 "$app" 2>/dev/null; wait "$app" 2>/dev/null
		else
			# A person acts on a window that has been up a moment.
			sleep 0.3
			case $how in
				close) wmctrl -i -c "$window" ;;
				destroy) xdotool windowclose "$window" ;;
				xkill) xkill -id "$window" >/dev/null ;;
				server) kill "$server"; wait "$server" 2>/dev/null ;;
			esac
			if wait_for 20 eval '! kill -0 $app 2>/dev/null'; then
				wait "$app"; status=$?
				echo "$status"
			else
				echo hung
				kill -9 "$app" 2>/dev/null; wait "$app" 2>/dev/null
			fi
		fi
	fi
	kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null
	kill "$server" 2>/dev/null; wait "$server" 2>/dev/null
}

free_display() {
	local n=$1
	while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
	echo ":$n"
}

failed=0
number=150
for manager in $managers; do
	for how in close destroy xkill server; do
		display=$(free_display $number)
		number=$((${display#:} + 1))
		(
			for i in $(seq 1 "$runs"); do one_run "$manager" "$how" "$display"; done \
				>"$work/$manager.$how"
		) &
	done
	wait
	for how in close destroy xkill server; do
		expected=0
		[ "$how" = server ] && expected=1
		got=$(grep -cx "$expected" "$work/$manager.$how")
		others=$(grep -vx "$expected" "$work/$manager.$how" | sort | uniq -c | tr -s ' ' | tr '\n' ',')
		printf '%-8s %-8s %3d of %d ended with %d%s\n' "$manager" "$how" "$got" "$runs" \
			"$expected" "${others:+; otherwise:$others}"
		[ "$got" = "$runs" ] || failed=1
	done
done
exit $failed
