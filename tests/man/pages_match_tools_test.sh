#!/bin/bash
# The pages, rendered as text the way the Windows package gets them, show
# the tools' own texts: each usage line, osklet's two messages, the class
# text of vantrel's example, and osklet-files' pointer to --help and its
# own message.
# usage: pages_match_tools_test.sh CMAKE GROFF RENDER_SCRIPT MAN_DIR OSKLET VANTREL
#        OSKLET_FILES
set -u
cmake=$1 groff=$2 render=$3 man_dir=$4 osklet=$5 vantrel=$6 osklet_files=$7
osklet_lsp=${8-}
if [ ! -x "$groff" ]; then
  echo "groff not found: install groff-base"
  exit 1
fi
source "$(dirname "${BASH_SOURCE[0]}")/../support/scratch.sh" pages

# Renders a page into $work/NAME.txt, then keeps its lines without the
# CRs and the indentation.
render() {
  "$cmake" -DGROFF="$groff" -DPAGE="$man_dir/$1.1" -DTEXT="$work/$1.txt" \
    -P "$render" || exit 1
  if grep -q $'[\b\e]' "$work/$1.txt"; then
    echo "$1.txt holds overstrikes or escape sequences"
    status=1
  fi
  tr -d '\r' < "$work/$1.txt" | sed 's/^ *//' > "$work/$1.lines"
}

# Each non-empty line on standard input must be a line of the page.
expect_lines() {
  local line
  while IFS= read -r line; do
    [ -z "$line" ] && continue
    if ! grep -qxF -- "$line" "$work/$1.lines"; then
      printf '%s.1 lacks the line: %s\n' "$1" "$line"
      status=1
    fi
  done
}

# Each line on standard input must stand in the page's running text, which
# may break it across lines.
expect_phrases() {
  local phrase text
  text=$(tr -s ' \n' '  ' < "$work/$1.lines")
  while IFS= read -r phrase; do
    if ! grep -qF -- "$phrase" <<< "$text"; then
      printf '%s.1 lacks the text: %s\n' "$1" "$phrase"
      status=1
    fi
  done
}

render osklet
render osklet-files
render vantrel

expect_lines osklet < <("$osklet" x)
expect_phrases osklet < <(printf 'a\tb  c\n' | "$osklet" | cut -d: -f4-)
expect_lines osklet-files < <("$osklet_files" --help | sed -n "1,3s/^ *//p")
expect_lines osklet-files < <("$osklet_files" -x 2>&1 | sed -n 2p)
expect_phrases osklet-files < <(printf '%s\0' - | "$osklet_files" --files0-from=- 2>&1 | cut -d: -f3- | sed 's/^ //')
expect_phrases osklet-files < <(printf '\0' | "$osklet_files" --files0-from=- 2>&1 | sed 's/^osklet-files: name 1 //')
expect_phrases osklet-files < <("$osklet_files" --files0-from=- <&- 2>&1 | cut -d: -f2 | sed 's/^ //')
if [ -n "$osklet_lsp" ]; then
  render osklet-lsp
  expect_lines osklet-lsp < <("$osklet_lsp" --help | sed -n "1,2s/^ *//p")
  expect_lines osklet-lsp < <("$osklet_lsp" -x 2>&1)
fi
expect_lines vantrel < <("$vantrel")
expect_lines vantrel < <("$vantrel" close_Command main_window Close_Window)

exit $status
