#!/bin/bash
# Which buffers the installed module gives osklet-lsp, with the set-ups
# of EDITORS_MD run as written (their Lua blocks): buffers loaded before
# setup(), the current one and a hidden one, and files opened after it
# with :edit. `require('osklet').setup()` gives the server to exactly the
# files that osklet-files' walk of the folder checks (upper case, other
# endings left out); the documented options give it to some of those and
# to no other. Patterns are matched as Neovim's autocommands match them,
# whether a buffer was loaded before setup() or after: a pattern without
# a '/' against the file's name alone, one with a '/' against the name
# as typed or the full one. The files under early/ are loaded before,
# their namesakes under late/ after, and each pair is given the server
# alike. Each buffer given the server gets its diagnostics.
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
# Loaded before setup() under early/, after it under late/.
mirrored="cab.e dab.e sub/cob.e sub/dub.e"
for side in early late; do
  mkdir -p "$tree/$side/sub"
  printf "$side/%s\n" $mirrored > "$work/$side"
done
{ printf '%s\n' "loaded first.e" "upper first.E"; cat "$work/early"
  echo src/current.e; } > "$work/before"
{ printf '%s\n' a.e b.E c.e.orig src/d.e src/F.E lib/e.e; cat "$work/late"
} > "$work/after"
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
# Patterns without a '/', and with one but no '*' before it.
cat > "$work/names.lua" <<'EOF'
require('osklet').setup({ pattern = { 'c*.e', 'early/d*.e', 'late/d*.e' } })
EOF
names_given=$(printf '%s\n' src/current.e early/cab.e early/dab.e \
  early/sub/cob.e late/cab.e late/dab.e late/sub/cob.e | LC_ALL=C sort)

status=0
for setup in plain options names; do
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
  for name in $mirrored; do
    early=$(grep -cxF "early/$name" <<< "$attached")
    late=$(grep -cxF "late/$name" <<< "$attached")
    if [ "$early" != "$late" ]; then
      echo "$setup: early/$name, loaded before setup(), and late/$name," \
           "opened after it, are not given the server alike" \
           "(given: $early and $late)"
      status=1
    fi
  done
  if [ "$setup" = names ]; then
    if [ "$attached" != "$names_given" ]; then
      echo "patterns by name gave the server to other files" \
           "(< expected, > given the server):"
      diff <(echo "$names_given") <(echo "$attached")
      status=1
    fi
  elif [ "$setup" = plain ]; then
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
