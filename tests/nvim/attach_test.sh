#!/bin/bash
# Which buffers the installed module gives osklet-lsp, with the set-ups
# of EDITORS_MD run as written (their Lua blocks): buffers loaded before
# setup(), the current one and a hidden one, and files opened after it
# with :edit. `require('osklet').setup()` gives the server to exactly the
# files that osklet-files' walk of the folder checks (upper case, other
# endings left out); the documented options give it to some of those and
# to no other. Each buffer given the server gets its diagnostics.
# usage: attach_test.sh NVIM CMAKE BUILD_DIR FIXTURE EDITORS_MD TOOL_DIR...
set -u
nvim=$1 cmake=$2 build=$3 fixture=$4 editors=$5
shift 5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/installed.sh"
PATH="$(IFS=:; echo "$*"):$PATH"
server=$(command -v osklet-lsp) || { echo "no osklet-lsp among: $*"; exit 1; }

tree=$work/tree
mkdir -p "$tree/src" "$tree/lib"
printf '%s\n' "loaded first.e" "upper first.E" src/current.e > "$work/before"
printf '%s\n' a.e b.E c.e.orig src/d.e src/F.E lib/e.e > "$work/after"
while IFS= read -r name; do
  cp "$fixture" "$tree/$name" || exit 1
done < <(cat "$work/before" "$work/after")
walked=$(cd "$tree" && osklet-files | cut -d: -f1 | uniq | LC_ALL=C sort)

# The documented Lua blocks that call setup: the plain one, then the one
# with options.
awk -v work="$work" '
  /^```lua$/ { text = ""; on = 1; next }
  on && /^```$/ {
    on = 0
    if (text ~ /setup\(\)/ && !plain) { plain = 1; print text > (work "/plain.lua") }
    if (text ~ /setup\(\{/ && !options) { options = 1; print text > (work "/options.lua") }
    next
  }
  on { text = text $0 "\n" }' "$editors"

status=0
for setup in plain options; do
  if [ ! -s "$work/$setup.lua" ]; then
    echo "$editors has no Lua block for the $setup set-up"
    status=1
    continue
  fi
  rm -f "$work/out"
  (cd "$tree" && env -u NVIM_LISTEN_ADDRESS \
     ATTACH_BEFORE="$work/before" ATTACH_AFTER="$work/after" \
     ATTACH_SETUP="$work/$setup.lua" ATTACH_SERVER="$server" \
     ATTACH_OUT="$work/out" \
     timeout 300 "$nvim" --headless -u NONE -i NONE \
       -c "luafile $here/attach_test.lua" -c 'cquit!' < /dev/null > "$work/log" 2>&1)
  result=$?
  if [ ! -f "$work/out" ] || grep -q '^error: ' "$work/out"; then
    echo "$setup: nvim (status $result) wrote no result:"
    cat "$work/out" "$work/log" 2> /dev/null
    status=1
    continue
  fi
  attached=$(LC_ALL=C sort "$work/out")
  if [ "$setup" = plain ]; then
    if [ "$attached" != "$walked" ]; then
      echo "setup() gave the server to other files than the walk checks" \
           "(< walked, > given the server):"
      diff <(echo "$walked") <(echo "$attached")
      status=1
    fi
  else
    outside=$(LC_ALL=C comm -13 <(echo "$walked") <(echo "$attached"))
    if [ -z "$attached" ] || [ -n "$outside" ]; then
      echo "the documented options gave the server to no file, or to" \
           "files the walk never checks: ${outside:-none}"
      status=1
    fi
  fi
done
exit $status
