"""The three report formats carry the diagnostics of osklet-files' lines,
in their order, for random trees at several -j: the same bytes for every
-j, the same exit status and standard error as the lines, columns that
turn back into the lines' byte columns, and SARIF uris that decode to the
shown names; and a write that fails ends the run as for the lines.

usage: reports_agree_test.py OSKLET_FILES"""

import os
import random
import shutil
import subprocess
import sys
import tempfile

import reports

NAMES = ["a.e", "a b.e", "100%.e", "#1.e", "colon:1:2:x.e",
         "\u00e9t\u00e9.e", b"bad\xff\xe2\x82.e", "Z.e", "sub", "d.e"]
PIECES = [b"\t", b" ", b" ", b"  ", b"-", b"\r", b"\n", b"\n", b"a", b"Z",
          "\u00e9".encode(), "\u20ac".encode(), "\U0001F600".encode(),
          b"\xff", b"\xe2\x82", b"\xed\xa0\x80", b"\x00"]
# Now and then a switch that turns lines off.
SWITCHES = [b" -- osklet: ignore-line", b"\n-- osklet: off\n",
            b"\n-- osklet: on\n"]


def random_text(rng):
    text = b"".join(rng.choice(SWITCHES) if rng.randrange(60) == 0
                    else rng.choice(PIECES)
                    for _ in range(rng.randrange(400)))
    if rng.randrange(4) == 0:
        text = reports.BOM + text
    if rng.randrange(20) == 0:
        text += b"\x1aa\tb"  # a Ctrl-Z ends the file before a fault
    return text


def make_tree(root, rng):
    os.mkdir(os.path.join(root, "sub"))
    folders = [root.encode(), os.path.join(root, "sub").encode()]
    for _ in range(60):
        parent = rng.choice(folders)
        name = rng.choice(NAMES)
        name = name if isinstance(name, bytes) else name.encode()
        if rng.randrange(3) == 0:
            name = str(rng.randrange(5)).encode() + name
        path = os.path.join(parent, name)
        if os.path.lexists(path):
            continue
        if rng.randrange(5) == 0 and not name.endswith(b".e"):
            os.mkdir(path)
            folders.append(path)
        else:
            with open(path, "wb") as f:
                f.write(random_text(rng))


def main():
    tool = os.path.abspath(sys.argv[1])
    for seed in (1, 2, 3):
        rng = random.Random(seed)
        root = tempfile.mkdtemp(prefix="reports.")
        try:
            check_tree(tool, root, rng)
        finally:
            shutil.rmtree(root)
    # A report that cannot be written ends the run as the lines do. (In one
    # thread: ThreadSanitizer takes workers that ended unjoined before the
    # process for leaks.)
    for form in ("sarif", "rdjsonl", "gitlab"):
        with open("/dev/full", "wb") as full:
            p = subprocess.run([tool, "-j", "1", "--format=" + form, "-"],
                               input=b"a  b",
                               stdout=full, stderr=subprocess.PIPE)
        assert (p.stderr, p.returncode) == (
            b"osklet-files: write error: No space left on device\n", 2), p
    print("the reports agree with the lines")


def check_tree(tool, root, rng):
    make_tree(root, rng)
    stdin = random_text(rng)
    # Relative names, an absolute one, standard input and a missing file.
    args = [".", os.path.join(root, "sub"), "-", "missing.e"]

    def text_of(name):
        if name == b"-":
            return stdin
        with open(os.path.join(root.encode(), name), "rb") as f:
            return f.read()

    gnu, gnu_err, gnu_status = reports.run(tool, args, root, stdin)
    lines = reports.gnu_diagnostics(gnu)
    assert gnu_status == 2 and b"missing.e" in gnu_err
    assert len(lines) > 100, len(lines)
    every, _, _ = reports.run(tool, ["--no-switches"] + args, root, stdin)
    every = reports.gnu_diagnostics(every)
    assert len(every) > len(lines), "no line switched off"
    for form in ("sarif", "rdjsonl", "gitlab"):
        first = None
        for jobs in ("1", "3", "8"):
            got = reports.run(tool, ["-j", jobs, "--format=" + form] + args,
                              root, stdin)
            if first is None:
                first = got
            assert got == first, (form, "differs at -j", jobs)
        out, err, status = first
        assert (err, status) == (gnu_err, gnu_status), (form, err, status)
        if form == "sarif":
            # Every fault, those switched off marked.
            found = reports.sarif_diagnostics(out, text_of)
            assert [d for d, _ in found] == every
            assert [d for d, off in found if not off] == lines
        elif form == "rdjsonl":
            found = reports.rdjsonl_diagnostics(out, text_of)
            assert [d[:4] for d in found] == [
                (reports.shown_in_json(n), line, column, m)
                for n, line, column, m in lines]
            for (name, line, column, _), d in zip(lines, found):
                text = reports.lines_of(text_of(name))[line - 1]
                assert d[4] == reports.fault_end(text, column)
        else:
            issues = reports.gitlab_issues(out)
            assert [(i["location"]["path"], i["location"]["lines"]["begin"],
                     i["description"].encode()) for i in issues] == [
                (reports.shown_in_json(n), line, m)
                for n, line, _, m in lines]
            prints = [i["fingerprint"] for i in issues]
            assert len(set(prints)) == len(prints)


if __name__ == "__main__":
    main()
