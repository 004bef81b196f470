#!/bin/bash
# contrib/pre-commit as the pre-commit hook of a scratch repository: a
# staged text with faults is refused with each fault named FILE:LINE:COL,
# a clean one is committed; the staged text counts, not the working copy;
# names with spaces and quotes, a commit from a subfolder, other files
# left alone, a hook that cannot run osklet-files refuses, a faulty file
# renamed is refused under its new name, what .oskletignore or a
# .gitignore excludes is let through, the switches in the source hold as
# they do for osklet-files (and only in real comments), and a staged
# UTF-16 text is refused with the words osklet-files has for it.
# usage: pre_commit_test.sh HOOK FAULTY_FIXTURE CLEAN_FIXTURE
#          OSKLET_FILES_DIR
set -u
hook=$1 faulty=$2 clean=$3 files_dir=$4
source "$(dirname "$0")/hook_repo.sh"
mkdir "$repo/src dir"
name="src dir/it's a café.e"

# commit DIR EXPECTED_STATUS: a commit run in DIR (of the repository);
# its output goes to $work/out.
commit() {
  (cd "$repo/$1" && git commit -q -m test) > "$work/out" 2>&1
  local result=$?
  if [ "$result" -ne "$2" ]; then
    fail "commit in '$1' ended with $result, not $2:"
    cat "$work/out"
  fi
}

# The faults of the fixture, LINE:COL:MESSAGE in the file beside it, as
# the file shown under $name gives them.
faults=$(sed "s|^|$name:|" "${faulty%.e}.expected") || exit 1

# Faulty staged text is refused, from the top and from a subfolder; the
# faulty .txt beside it is not looked at.
cp "$faulty" "$repo/$name"
cp "$faulty" "$repo/notes.txt"
git -C "$repo" add -A
for dir in . "src dir"; do
  commit "$dir" 1
  diff <(echo "$faults") "$work/out" ||
    fail "the refusal from '$dir' does not name the faults as shown"
done
[ "$(commits)" -eq 0 ] || fail "a refused commit was made"

# The staged text counts: clean in the index, faulty in the working copy.
cp "$clean" "$repo/$name"
git -C "$repo" add -A
cp "$faulty" "$repo/$name"
commit "src dir" 0
[ "$(commits)" -eq 1 ] || fail "the clean staged text was not committed"
[ -s "$work/out" ] && fail "the clean commit printed: $(cat "$work/out")"

# And faulty in the index, clean in the working copy.
git -C "$repo" add -A
cp "$clean" "$repo/$name"
commit . 1
diff <(echo "$faults") "$work/out" ||
  fail "the changed file's refusal does not name its faults as shown"

# Without osklet-files the hook cannot check, and refuses.
(cd "$repo" && PATH=/usr/bin:/bin git commit -q -m test) > "$work/out" 2>&1 &&
  fail "a commit went through without osklet-files"
grep -qF "pre-commit: cannot tell which staged files to check" "$work/out" ||
  fail "no word that the text could not be checked: $(cat "$work/out")"
[ "$(commits)" -eq 1 ] || fail "a commit was made without a check"

# A faulty file renamed with git mv: the new name is what the commit
# adds, and its staged text has the faults.
git -C "$repo" commit -q --no-verify -m "faulty, past the hook" || exit 1
git -C "$repo" mv "$name" "src dir/renamed.e" || exit 1
commit . 1
diff <(sed "s|^|src dir/renamed.e:|" "${faulty%.e}.expected") "$work/out" ||
  fail "the renamed file's refusal does not name its faults as shown"
[ "$(commits)" -eq 2 ] || fail "the renamed faulty file was committed"

# What .oskletignore names, and a file that a .gitignore excludes but was
# added all the same, pass; the faulty file beside them is still refused.
mkdir "$repo/gen" || exit 1
cp "$faulty" "$repo/gen/table.e"
cp "$faulty" "$repo/generated.e"
printf 'gen/\n' > "$repo/.oskletignore"
printf 'generated.e\n' > "$repo/.gitignore"
git -C "$repo" add -f gen/table.e generated.e .oskletignore .gitignore
commit . 1
diff <(sed "s|^|src dir/renamed.e:|" "${faulty%.e}.expected") "$work/out" ||
  fail "the refusal beside the ignored files does not name just its faults"
git -C "$repo" mv "src dir/renamed.e" "gen/renamed.e" || exit 1
commit . 0
[ -s "$work/out" ] && fail "the ignored files were refused: $(cat "$work/out")"
[ "$(commits)" -eq 3 ] || fail "the ignored files were not committed"

# A text whose faults are all switched off goes in: a line's own switch,
# and lines between "off" and "on".
printf '%s\n' 'class SWITCHED' 'feature' \
       $'\tusage: STRING = "a  b"\t-- osklet: ignore-line' '-- osklet: off' \
       $'\ttable: ARRAY [INTEGER] = <<1,  2,\t3>>' '-- osklet: on' \
       $'\tdone: BOOLEAN' 'end' > "$repo/switched.e"
git -C "$repo" add switched.e || exit 1
commit . 0
[ "$(commits)" -eq 4 ] || fail "the text with its faults switched off stayed out"
[ -s "$work/out" ] && fail "the switched-off faults were told: $(cat "$work/out")"

# The same words inside a manifest string and a verbatim string switch
# nothing: the fault beside the one and the fault after the other refuse.
printf '%s\n' 'class STRINGS' 'feature' \
       $'\tnote_text: STRING = "x  -- osklet: ignore-line"' \
       $'\thelp: STRING = "[' '-- osklet: off' $'\t]"' \
       $'\tsize  : INTEGER' 'end' > "$repo/strings.e"
git -C "$repo" add strings.e || exit 1
commit . 1
diff <(printf '%s\n' 'strings.e:3:25:double spaces' \
                     'strings.e:7:7:double spaces') "$work/out" ||
  fail "the switches in strings did not leave their faults to be told"
[ "$(commits)" -eq 4 ] || fail "the faults after switches in strings went in"
git -C "$repo" rm -q --cached strings.e || exit 1

# A UTF-16 text, little- or big-endian, is told as osklet-files tells it,
# and refuses the commit; the faulty file beside it is still named. So is
# a long one, which osklet-files refuses before git has written it all.
cp "$faulty" "$repo/beside.e"
git -C "$repo" add beside.e || exit 1
for mark in '\377\376' '\376\377' long; do
  case $mark in
    long) { printf '\377\376' && head -c 1048576 /dev/zero; } ;;
    *) printf "${mark}a\\0\\t\\0b\\0" ;;
  esac > "$repo/wide.e" || exit 1
  git -C "$repo" add wide.e || exit 1
  commit . 1
  words=$(cd "$repo" && "$files_dir/osklet-files" wide.e 2>&1 > /dev/null)
  [[ $words == "osklet-files: wide.e: "?* ]] ||
    fail "osklet-files does not refuse the UTF-16 text: $words"
  diff <(sed "s|^|beside.e:|" "${faulty%.e}.expected"
         echo "pre-commit: ${words#osklet-files: }") "$work/out" ||
    fail "the UTF-16 text is not refused with osklet-files' words alone" \
         "($words), or the faulty file beside it is not named"
done
[ "$(commits)" -eq 4 ] || fail "a UTF-16 text was committed"
exit $status
