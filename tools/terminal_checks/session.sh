#!/usr/bin/env bash
# What runs inside the terminal under check: sets a steady bar cursor, runs
# vornel in the demo installation (in "record" mode under script(1), which
# logs the bytes that reach the program and the bytes it writes), writes its
# exit status to <log-dir>/exit-status, and leaves an interactive shell so
# that the last screenshot shows the cursor style the terminal got back.
#
# Usage: session.sh DEMO-DIR VORNEL plain|record LOG-DIR
set -u
demo=$1 vornel=$2 mode=$3 log_dir=$4

cd "$demo" || exit 1
printf '\e[6 q'
printf 'check: the cursor is a steady bar now; vornel starts.\n'
if [ "$mode" = record ]; then
  script -q -I "$log_dir/input.log" -O "$log_dir/output.log" -c "$(printf '%q' "$vornel")"
  status=$?
else
  "$vornel"
  status=$?
fi
echo "$status" >"$log_dir/exit-status"
printf 'check: vornel ended with status %s; the cursor should be a steady bar again.\n' "$status"
PS1='$ ' exec bash --norc --noprofile -i
