#!/usr/bin/env bash
# Runs vornel's whole paging dialogue in real X terminals under Xvfb, types
# with xdotool and takes a screenshot of the screen after every step, so that
# a person can see what each terminal showed. At the end of each run it
# checks the page file that the demo installation got.
#
# Usage: tools/terminal_checks.sh [TERMINAL...]
#   TERMINAL: xterm urxvt st mlterm kitty lxterminal foot (default: all)
# Environment:
#   VORNEL      the program to check (default build/release/vornel)
#   STEP_PAUSE  seconds to wait after each step before its screenshot (1)
#
# Screenshots: build/terminal-checks/<terminal>/<run>/NN-step.png, where a
# run is a colour theme (default, light, dark) or a special check (latin1:
# xterm without UTF-8 under LANG=C; alt-a: the bytes of Alt-a recorded with
# script). The summary is also written to build/terminal-checks/summary.txt.
# The exit status is 1 when a run's page file is not what the keys typed.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
readonly repo=$PWD
readonly session=$repo/tools/terminal_checks/session.sh
readonly out=$repo/build/terminal-checks
readonly pause=${STEP_PAUSE:-1}
readonly font_family="DejaVu Sans Mono"
readonly all_terminals=(xterm urxvt st mlterm kitty lxterminal foot)

vornel=${VORNEL:-build/release/vornel}
[ -x "$vornel" ] || {
  echo "terminal_checks: no program at $vornel (make build, or set VORNEL)" >&2
  exit 2
}
vornel=$(realpath "$vornel")
readonly vornel

xvfb_pid=""
terminal_pid=""
failures=0

# --- packages ---------------------------------------------------------------

packages_of() {
  case $1 in
    xterm) echo xterm ;;
    urxvt) echo rxvt-unicode ;;
    st) echo stterm ;;
    mlterm) echo mlterm ;;
    kitty) echo kitty libgl1-mesa-dri ;;
    lxterminal) echo lxterminal ;;
    foot) echo foot sway ;;
  esac
}

install_missing() {
  local missing=() p
  for p in "$@"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" != 0 ]; then
    echo "terminal_checks: missing packages; as root: apt-get install -y ${missing[*]}" >&2
    exit 2
  fi
  timeout 120 apt-get update -qq
  DEBIAN_FRONTEND=noninteractive timeout 900 apt-get install -y -qq "${missing[@]}"
}

# --- waiting and the X display ----------------------------------------------

# Runs the command until it succeeds, at most the given seconds.
wait_for() {
  local seconds=$1 tries
  shift
  for ((tries = seconds * 5; tries > 0; tries--)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  return 1
}

start_xvfb() {
  local n
  for ((n = 77; n < 100; n++)); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  export DISPLAY=:$n
  Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_for 15 timeout 5 xdpyinfo || {
    echo "terminal_checks: Xvfb did not start on $DISPLAY (see $out/xvfb.log)" >&2
    exit 2
  }
}

stop_terminal() {
  [ -n "$terminal_pid" ] || return 0
  kill -- "-$terminal_pid" 2>/dev/null || kill "$terminal_pid" 2>/dev/null || true
  wait_for 5 bash -c "! kill -0 $terminal_pid" || kill -9 -- "-$terminal_pid" 2>/dev/null || true
  wait "$terminal_pid" 2>/dev/null || true
  terminal_pid=""
}

clean_up() {
  stop_terminal
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap clean_up EXIT

# --- one run ------------------------------------------------------------------

# The command line that starts a terminal in a theme, with the session
# script's arguments behind; printed one word a line. Empty when the terminal
# cannot be given that theme.
terminal_command() {
  local terminal=$1 theme=$2
  shift 2
  local fg="" bg=""
  case $theme in
    light) fg=black bg=white ;;
    dark) fg=gray90 bg=black ;;
  esac
  local -a cmd
  case $terminal in
    xterm)
      cmd=(xterm -fa "$font_family" -fs 11 -geometry 100x30+0+0)
      [ -z "$fg" ] || cmd+=(-fg "$fg" -bg "$bg" -cr "$fg")
      [ "$theme" != latin1 ] || cmd+=(+u8 -en ISO-8859-1)
      cmd+=(-e "$session" "$@")
      ;;
    urxvt)
      cmd=(urxvt -fn "xft:$font_family:size=11" -geometry 100x30+0+0)
      [ -z "$fg" ] || cmd+=(-fg "$fg" -bg "$bg" -cr "$fg")
      cmd+=(-e "$session" "$@")
      ;;
    st)
      # Its colours are compiled in.
      [ -z "$fg" ] || return 0
      cmd=(st -f "$font_family:size=11" -g 100x30+0+0 -e "$session" "$@")
      ;;
    mlterm)
      cmd=(mlterm -w 15 -g 100x30+0+0)
      [ -z "$fg" ] || cmd+=(-f "$fg" -b "$bg" -9 "$bg" -0 "$fg")
      cmd+=(-e "$session" "$@")
      ;;
    kitty)
      cmd=(kitty --config NONE -o font_family="$font_family" -o font_size=11
        -o initial_window_width=100c -o initial_window_height=30c
        -o remember_window_size=no -o shell_integration=disabled)
      case $theme in
        light) cmd+=(-o foreground=#000000 -o background=#ffffff -o cursor=#000000) ;;
        dark) cmd+=(-o foreground=#e5e5e5 -o background=#000000 -o cursor=#e5e5e5) ;;
      esac
      cmd+=("$session" "$@")
      ;;
    lxterminal)
      # Its colours come from its configuration file (see lxterminal_config).
      local line
      line=$(printf '%q ' "$session" "$@")
      cmd=(lxterminal --no-remote --geometry=100x30 "--command=$line")
      ;;
    foot)
      cmd=(foot --override=font="$font_family:size=11" --window-size-chars=100x30)
      case $theme in
        light) cmd+=(--override=colors.foreground=000000 --override=colors.background=ffffff) ;;
        dark) cmd+=(--override=colors.foreground=e5e5e5 --override=colors.background=000000) ;;
      esac
      cmd+=("$session" "$@")
      ;;
  esac
  printf '%s\n' "${cmd[@]}"
}

# lxterminal takes its colours only from its configuration file, read from
# $XDG_CONFIG_HOME, which each run has of its own.
lxterminal_config() {
  local theme=$1 dir=$2 colours=""
  case $theme in
    light) colours=$'fgcolor=#000000\nbgcolor=#ffffff' ;;
    dark) colours=$'fgcolor=#e5e5e5\nbgcolor=#000000' ;;
  esac
  mkdir -p "$dir/lxterminal"
  printf '[general]\nfontname=%s 11\nhidemenubar=true\nhidescrollbar=true\n%s\n' \
    "$font_family" "$colours" >"$dir/lxterminal/lxterminal.conf"
}

window_of_pid() {
  local id
  id=$(timeout 5 xdotool search --onlyvisible --pid "$1" 2>/dev/null | tail -n 1) || true
  [ -n "$id" ] && echo "$id"
}

# Per run: the run's folder, the window, the step counter.
run_dir=""
window=""
step=0

shot() {
  sleep "$pause"
  step=$((step + 1))
  timeout 20 import -window root "$(printf '%s/%02d-%s.png' "$run_dir" "$step" "$1")" ||
    echo "  screenshot of step $step ($1) failed"
}

# Three screenshots a third of a second apart, where the cursor is to be
# seen: a blinking cursor is off in some of them, a hidden one in all.
shot_cursor() {
  local i
  sleep "$pause"
  step=$((step + 1))
  for i in 1 2 3; do
    timeout 20 import -window root "$(printf '%s/%02d-%s-%d.png' "$run_dir" "$step" "$1" "$i")" ||
      echo "  screenshot of step $step ($1) failed"
    sleep 0.33
  done
}

# After Enter vornel ends, or waits at "Hit any key" after an error or a
# break: a key is pressed only then, so that none reaches the shell.
finish() {
  keys Return
  shot enter
  if ! wait_for 3 test -e "$run_dir/exit-status"; then
    keys space
    wait_for 10 test -e "$run_dir/exit-status" || echo "  vornel did not end after the key"
  fi
  shot_cursor after-end
}

keys() { timeout 20 xdotool key --delay 80 "$@"; }
text() { timeout 60 xdotool type --delay 80 -- "$1"; }

# The paging with every editing key; the page file must end up holding the
# line that the comments follow.
drive_paging() {
  shot start
  text 9
  keys Return
  shot wrong-node
  text 3
  keys Return
  shot right-node
  text "Hello wrld of vornel junk"
  shot_cursor typed-overwrite-cursor
  local width height
  eval "$(timeout 5 xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
  width=$WIDTH height=$HEIGHT
  timeout 10 xdotool windowsize "$window" 420 260
  shot shrunk
  timeout 10 xdotool windowsize "$window" "$width" "$height"
  shot grown
  keys ctrl+Left # to the start of "junk"
  shot ctrl-left
  keys ctrl+End # "Hello wrld of vornel "
  shot ctrl-end
  keys Home Right Right Right Right Right Right Right Insert # on the r of "wrld"
  shot_cursor home-insert-cursor
  text o # "Hello world of vornel "
  shot inserted
  keys End BackSpace # "Hello world of vornel"
  shot end-backspace
  text '!!'
  keys Left Delete # "Hello world of vornel!"
  shot_cursor left-delete-overwrite-cursor
  finish
}
readonly paging_line="Hello world of vornel!"

# é and ½ typed in a terminal without UTF-8.
drive_latin1() {
  shot start
  text 3
  keys Return
  shot right-node
  text "caf"
  text "é ½"
  shot typed
  finish
}
readonly latin1_line=$'caf\x82 \xab'

# Alt-a between two letters, with the bytes that reach vornel recorded.
drive_alt() {
  shot start
  text 3
  keys Return
  shot right-node
  text a
  keys alt+a
  text b
  shot alt-a
  finish
}

# What the run's page file is measured against; empty for the Alt-a check,
# where what vornel makes of the key is the question.
expected_line() {
  case $1 in
    latin1) printf '%s' "$latin1_line" ;;
    alt-a) ;;
    *) printf '%s' "$paging_line" ;;
  esac
}

# The bytes a run of script(1) logged, without the lines it puts around them.
logged_bytes() {
  sed -e '1{/^Script started on /d}' -e '${/^Script done on /d}' "$1" | head -c -1
}

# What a run left: the page file against what was typed and, for a recorded
# run, the bytes that reached vornel and the bells it wrote.
report() {
  local terminal=$1 run=$2 page=$run_dir/demo/NODES/PAGE.003 want
  want=$(expected_line "$run")
  echo "== $terminal $run: screenshots in ${run_dir#"$repo"/}/"
  if [ -f "$page" ]; then
    echo "page file NODES/PAGE.003:"
    od -A x -t x1z -v "$page"
    if [ -n "$want" ]; then
      if printf 'The Sysop says: %s\r\n' "$want" | cmp -s - "$page"; then
        echo "page file: as typed"
      else
        echo "page file: DIFFERS from the typed line, which is:"
        printf 'The Sysop says: %s\r\n' "$want" | od -A x -t x1z -v
        failures=$((failures + 1))
      fi
    fi
  else
    echo "page file: NONE written"
    [ -z "$want" ] || failures=$((failures + 1))
  fi
  if [ -f "$run_dir/input.log" ]; then
    echo "bytes that reached vornel:"
    logged_bytes "$run_dir/input.log" | od -A x -t x1z -v
    echo "bells vornel wrote: $(logged_bytes "$run_dir/output.log" | tr -cd '\a' | wc -c)"
  fi
}

# foot draws only on Wayland: it runs in a sway whose output is a window on
# the X display, so that xdotool types into it and import sees it. sway
# refuses to run as root, so both run as nobody, in a run folder of theirs.
sway_command() {
  local config=$run_dir/sway.cfg runtime=$run_dir/runtime start=$run_dir/start-foot.sh
  mkdir -p "$runtime"
  chmod 700 "$runtime"
  {
    echo '#!/usr/bin/env bash'
    printf '%q ' exec "$@"
    echo
  } >"$start"
  chmod +x "$start"
  printf 'xwayland disable\ndefault_border none\noutput * bg #202020 solid_color\nexec %s\n' \
    "$start" >"$config"
  chown -R nobody "$run_dir"
  chmod o+rx "$out" "$out/foot"
  printf '%s\n' runuser -u nobody -- env HOME="$run_dir/home" XDG_RUNTIME_DIR="$runtime" \
    WLR_BACKENDS=x11 WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway -c "$config"
}

# sway's window has no name or class: it is the one window on the display.
window_of_sway() {
  local root id
  root=$(($(timeout 5 xwininfo -root | awk '/Window id:/ { print $4 }')))
  id=$(timeout 5 xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null | grep -vx "$root" |
    tail -n 1) || true
  [ -n "$id" ] && echo "$id"
}

check_run() {
  local terminal=$1 run=$2 mode=plain theme=$2
  case $run in
    latin1) mode=record ;;
    alt-a) mode=record theme=default ;;
  esac
  run_dir=$out/$terminal/$run
  rm -rf "$run_dir"
  mkdir -p "$run_dir/home/.config"
  cp -R examples/demo "$run_dir/demo"
  rm -f "$run_dir/demo/NODES/.keep"

  local -a cmd
  mapfile -t cmd < <(terminal_command "$terminal" "$theme" "$run_dir/demo" "$vornel" "$mode" "$run_dir")
  [ ${#cmd[@]} -gt 0 ] || return 0
  [ "$terminal" != lxterminal ] || lxterminal_config "$theme" "$run_dir/home/.config"
  local find_window=window_of_pid
  if [ "$terminal" = foot ]; then
    mapfile -t cmd < <(sway_command "${cmd[@]}")
    find_window=window_of_sway
  fi

  local lang=C.UTF-8
  [ "$run" != latin1 ] || lang=C
  echo "-- $terminal $run"
  HOME=$run_dir/home XDG_CONFIG_HOME=$run_dir/home/.config LANG=$lang LC_ALL=$lang \
    LIBGL_ALWAYS_SOFTWARE=1 setsid "${cmd[@]}" >"$run_dir/terminal.log" 2>&1 &
  terminal_pid=$!
  step=0
  window=""
  if wait_for 30 "$find_window" "$terminal_pid"; then
    window=$("$find_window" "$terminal_pid")
    timeout 5 xdotool windowfocus --sync "$window" || true
    timeout 5 xdotool mousemove --window "$window" 40 40 || true
    sleep 1
    case $run in
      latin1) drive_latin1 ;;
      alt-a) drive_alt ;;
      *) drive_paging ;;
    esac
    report "$terminal" "$run" >"$run_dir/report.txt"
  else
    {
      echo "== $terminal $run: no window within 30 s; its output:"
      sed 's/^/   /' "$run_dir/terminal.log"
    } >"$run_dir/report.txt"
    failures=$((failures + 1))
  fi
  tee -a "$out/summary.txt" <"$run_dir/report.txt"
  stop_terminal
}

runs_of() {
  case $1 in
    xterm) echo default light dark latin1 alt-a ;;
    mlterm) echo default light dark alt-a ;;
    st) echo default ;;
    *) echo default light dark ;;
  esac
}

main() {
  local terminals=("$@") t run
  [ $# -gt 0 ] || terminals=("${all_terminals[@]}")
  for t in "${terminals[@]}"; do
    [[ " ${all_terminals[*]} " == *" $t "* ]] || {
      echo "terminal_checks: unknown terminal $t (one of: ${all_terminals[*]})" >&2
      exit 2
    }
  done
  local -a packages=(xvfb xdotool imagemagick x11-utils fonts-dejavu-core)
  for t in "${terminals[@]}"; do read -ra more <<<"$(packages_of "$t")" && packages+=("${more[@]}"); done
  install_missing "${packages[@]}"

  mkdir -p "$out"
  : >"$out/summary.txt"
  start_xvfb
  echo "vornel: $vornel; display $DISPLAY"
  for t in "${terminals[@]}"; do
    for run in $(runs_of "$t"); do check_run "$t" "$run"; done
  done
  echo "summary: $out/summary.txt; runs whose page file is wrong or missing: $failures"
  [ "$failures" -eq 0 ]
}

main "$@"
