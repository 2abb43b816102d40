#!/usr/bin/env bash
# Sourced, not run: what the scripts that run the Windows build under Wine
# share. A script in scripts/ reads it with
#   # shellcheck source-path=SCRIPTDIR source=wine.sh
#   . "$here/wine.sh"
# What was learned running Qt programs under Wine headless (see
# windows/smoke/run): a Wine prefix of the script's own, no debug output,
# no offer to download Mono or Gecko (which would wait for an answer), no
# menu entries in the user's home for what an installer puts into the
# Start menu; Wine hands no QT_* variable to a program, WINEQT_X reaches it
# as QT_X; every program is given a time limit.

# Installs what is missing of the Debian packages named, through apt-get (as
# root or through sudo). --i386 first adds the i386 architecture, which the
# 32-bit NSIS installer's wine32:i386 needs.
wine_packages() {
  local i386=
  if [ "${1-}" = --i386 ]; then
    i386=1
    shift
  fi
  local sudo=() missing=() p
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  if [ -n "$i386" ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "Adding the i386 architecture"
    "${sudo[@]}" dpkg --add-architecture i386
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  fi
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}

# The packages every Wine run here needs: Wine for 64-bit programs, the
# virtual X server and the tools that type into it, set its keyboard layout
# and read its clipboard.
# shellcheck disable=SC2034 # used by the scripts that source this
wine_run_packages=(wine wine64 xvfb xauth xdotool x11-xkb-utils xclip unzip)

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
export WINEQT_FORCE_STDERR_LOGGING=1

# A fresh Wine prefix in the folder $1, made ready, as WINEPREFIX; the
# caller ends its Wine with wine_end.
wine_prefix() {
  export WINEPREFIX=$1
  local started=$SECONDS
  env -u DISPLAY timeout 300 wineboot -i > "$WINEPREFIX.boot.log" 2>&1 ||
    { cat "$WINEPREFIX.boot.log" >&2; return 1; }
  timeout 120 wineserver -w
  echo "Wine prefix ready after $((SECONDS - started)) s"
}

# Ends every process of this script's own Wine prefix.
wine_end() {
  if [ -n "${WINEPREFIX-}" ]; then wineserver -k 2>/dev/null || true; fi
}

# A Windows program under Wine, ended if it runs for more than $WINE_LIMIT
# seconds (default 300): a message box, say, would wait for an answer.
wine_run() { timeout "${WINE_LIMIT:-300}" wine "$@"; }
