#!/usr/bin/env bash
# Sourced, not run: what the scripts that drive the real program on a virtual
# X server share, and what the benchmark scripts share. A script in scripts/
# reads it with
#   # shellcheck source-path=SCRIPTDIR source=common.sh
#   . "$here/common.sh"
# (from bench/, ../scripts/common.sh), so that shellcheck -x follows it.

common_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Exits with 77 (skipped) when one of the tools is not installed.
need_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "$tool is not installed (scripts/deps installs it): skipped"
      exit 77
    fi
  done
}

# Runs the calling script again, with the arguments given (its own, "$@"),
# on a virtual X server of its own (scripts/xvfb); there, the second time,
# it returns and the script goes on. The script's path marks the run inside,
# so that another script it starts still gets a server of its own.
own_x_server() {
  if [ "${BRISKLET_XVFB_SCRIPT-}" != "$0" ]; then
    export BRISKLET_XVFB_SCRIPT=$0
    exec "$common_scripts/xvfb" "$0" "$@"
  fi
}

# A copy of the program $1 in a temporary folder of its own, $folder, and a
# runtime folder of its own for Qt (XDG_RUNTIME_DIR): both are removed when
# the script exits, and the copy started from there as $pid is ended then if
# it still runs.
copy_program() {
  folder=$(mktemp -d)
  runtime=$(mktemp -d)
  pid=
  trap end_copy EXIT
  export XDG_RUNTIME_DIR=$runtime
  cp "$1" "$folder/"
}
end_copy() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$folder" "$runtime"
}

# Prints the id of the first visible window whose title matches the regular
# expression $1 as soon as it shows, waiting up to $2 seconds (default 20).
# Returns 1 when none showed in time, and 2 when the process $3, if given,
# ended before one did.
window_id() {
  local title=$1 until=$((SECONDS + ${2:-20})) pid=${3-} id
  while :; do
    id=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then return 2; fi
    [ $SECONDS -lt "$until" ] || return 1
    sleep 0.1
  done
}

# Waits up to $2 seconds (default 20) for every visible window whose title
# matches $1 to go; returns 1 when one is still there.
window_gone() {
  local until=$((SECONDS + ${2:-20}))
  while xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; do
    [ $SECONDS -lt "$until" ] || return 1
    sleep 0.01
  done
}

# Clicks «Пуск» (or «Стоп») in the main window $1, at the button's middle in
# the window's own coordinates: the layout is fixed, and without a window
# manager nothing moves the window.
click_start() {
  xdotool mousemove --window "$1" 300 92 click 1  # bbStart: 264, 80, 75 × 25
}

# Builds each of the programs named by their paths in the build folder $1
# ($2...) that is not there yet; a program's target has its file's name.
build_missing() {
  local build=$1 program targets=()
  shift
  for program in "$@"; do
    [ -x "$build/$program" ] || targets+=(--target "$(basename "$program")")
  done
  [ ${#targets[@]} -eq 0 ] || cmake --build "$build" "${targets[@]}" >/dev/null
}

# The median of the numbers on standard input, one a line: the middle one as
# it was written, or of an even count the mean of the middle two, to the
# last digit a double holds.
median() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else printf "%.17g\n", (v[NR / 2] + v[NR / 2 + 1]) / 2
  }'
}
