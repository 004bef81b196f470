#!/bin/sh
# One Wine session for a test run.
#   wine_session.sh start PREFIX HOME   makes the Wine prefix if it is not
#                                       there yet, and starts a wine server
#                                       for it that stays up between the
#                                       tests
#   wine_session.sh stop PREFIX HOME    ends that server and all it runs
# HOME is the home folder of Wine and all it starts (wine_support.cc):
# Wine writes menus and file types there.
set -eu
if [ $# -ne 3 ]; then
  echo "usage: wine_session.sh start|stop PREFIX HOME" >&2
  exit 2
fi
. "$(dirname "$0")/../support/own_home.sh"
own_home "$3"
# What stays running (the server, Wine's own services) must not hold on to
# the test runner's output, or the runner waits for it.
log="$2.log"
export WINEPREFIX="$2" WINEARCH=win32 WINEDEBUG=-all
# No .NET or HTML engine to offer: the prefix is for console programs.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The tests' locale (wine_support.cc): Unix names in UTF-8.
export LANG=C.UTF-8
unset LC_ALL LC_CTYPE

case "$1" in
  start)
    # A server left over from a run that was cut short goes first.
    if [ -d "$WINEPREFIX" ]; then
      wineserver -k 2>/dev/null || true
      wineserver -w
    fi
    if [ ! -e "$WINEPREFIX/.ready" ]; then
      rm -rf "$WINEPREFIX"
      mkdir -p "$WINEPREFIX"
      wineserver -p60 </dev/null >>"$log" 2>&1
      wineboot -i </dev/null >>"$log" 2>&1
      touch "$WINEPREFIX/.ready"
    else
      wineserver -p60 </dev/null >>"$log" 2>&1
      # Brings up Wine's services, which the first program would start.
      wineboot </dev/null >>"$log" 2>&1
    fi
    ;;
  stop)
    [ ! -d "$WINEPREFIX" ] || wineserver -k 2>/dev/null || true
    ;;
  *)
    echo "wine_session.sh: no command $1" >&2
    exit 2
    ;;
esac
