"""The fixes that the reports carry, applied as a review tool applies them,
give what osklet-files --fix gives, for random trees: rdjsonl's
suggestions (a whole line each, byte columns, end exclusive) and SARIF's
fixes (a replacement of a region in UTF-16 columns each), the lines that
switches in the source turn off left alone by both. A line that
holds bytes that are not UTF-8 gets no suggestion in rdjsonl, whose JSON
cannot carry them; SARIF's replacements are tabs and spaces, and carry
every fix.

usage: fixes_apply_test.py OSKLET_FILES"""

import json
import os
import random
import shutil
import sys
import tempfile

import reports

PIECES = [b"\t", b" ", b"  ", b"    ", b"-", b"--", b" -- x", b"\"", b"'",
          b"%", b"[", b"]", b"\"[\n", b"]\"", b"'%''", b"\r", b"\n", b"\n",
          b"\r\n", b"a", b"Z", "\u00e9".encode(), "\u20ac".encode(),
          "\U0001F600".encode(), b" -- osklet: ignore-line\n",
          b"\n-- osklet: off\n", b"\n\t-- osklet: on\n"]
NAMES = ["a.e", "a b.e", "\u00e9t\u00e9.e", "#1.e", "b.e", "c.e"]


def random_text(rng, invalid):
    pieces = PIECES + ([b"\xff", b"\xe2\x82"] if invalid else [])
    text = b"".join(rng.choice(pieces) for _ in range(rng.randrange(300)))
    if rng.randrange(6) == 0:
        text = reports.BOM + text
    if rng.randrange(15) == 0:
        text += b"\x1a  x\t\n"
    return text


def make_tree(root, rng, invalid):
    os.mkdir(os.path.join(root, "sub"))
    for _ in range(30):
        folder = rng.choice(["", "sub"])
        name = str(rng.randrange(4)) + rng.choice(NAMES)
        with open(os.path.join(root, folder, name), "wb") as f:
            f.write(random_text(rng, invalid))


def split_lines(data):
    """A file's lines as [content, line end], the end a LF, a CR LF or
    nothing, up to a Ctrl-Z; from a Ctrl-Z on, the bytes go with the end of
    the last line, never to be changed."""
    head, ctrl_z, tail = data.partition(b"\x1a")
    lines = [[piece, b"\n"] for piece in head.split(b"\n")]
    lines[-1][1] = ctrl_z + tail
    for line in lines:
        if line[1] == b"\n" and line[0].endswith(b"\r"):
            line[0], line[1] = line[0][:-1], b"\r\n"
    return lines


def joined(lines):
    return b"".join(content + end for content, end in lines)


def copy(root, name):
    target = root + "." + name
    shutil.copytree(root, target)
    return target


def contents(root):
    found = {}
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, root)] = f.read()
    return found


def apply_rdjsonl(root, report):
    changed = {}
    for line in report.split(b"\n")[:-1]:
        d = json.loads(line)
        if "suggestions" not in d:
            continue
        path = d["location"]["path"]
        number = d["location"]["range"]["start"]["line"]
        (suggestion,) = d["suggestions"]
        r = suggestion["range"]
        assert r["start"] == {"line": number, "column": 1}, d
        assert r["end"]["line"] == number, d
        if path not in changed:
            with open(os.path.join(root, path), "rb") as f:
                changed[path] = (split_lines(f.read()), set())
        lines, done = changed[path]
        assert number not in done, ("two suggestions for a line", d)
        done.add(number)
        content = lines[number - 1][0]
        assert r["end"]["column"] == len(content) + 1, (d, content)
        lines[number - 1][0] = suggestion["text"].encode()
    for path, (lines, _) in changed.items():
        with open(os.path.join(root, path), "wb") as f:
            f.write(joined(lines))


def apply_sarif(root, report):
    results = json.loads(report)["runs"][0]["results"]
    edits = {}
    for result in results:
        for fix in result.get("fixes", []):
            (change,) = fix["artifactChanges"]
            name = reports.sarif_name(change["artifactLocation"]).decode()
            (replacement,) = change["replacements"]
            edits.setdefault(name, []).append(
                (replacement["deletedRegion"],
                 replacement["insertedContent"]["text"].encode()))
    for name, changes in edits.items():
        path = os.path.join(root, name)
        with open(path, "rb") as f:
            lines = split_lines(f.read())
        # From the last to the first, so that the columns still hold.
        changes.sort(key=lambda c: (c[0]["startLine"], c[0]["startColumn"]),
                     reverse=True)
        for region, text in changes:
            number = region["startLine"]
            content = lines[number - 1][0]
            bom = (len(reports.BOM)
                   if number == 1 and content.startswith(reports.BOM) else 0)
            start = bom + reports.bytes_before_unit(
                content[bom:], region["startColumn"]) - 1
            end = bom + reports.bytes_before_unit(
                content[bom:], region["endColumn"]) - 1
            assert content[start:end].strip(b" \t") == b"", (name, region)
            lines[number - 1][0] = content[:start] + text + content[end:]
        with open(path, "wb") as f:
            f.write(joined(lines))


def main():
    tool = os.path.abspath(sys.argv[1])
    for seed, invalid in ((1, False), (2, False), (3, True), (4, True)):
        rng = random.Random(seed)
        root = tempfile.mkdtemp(prefix="fixes.")
        try:
            make_tree(root, rng, invalid)
            rdjsonl = copy(root, "rdjsonl")
            sarif = copy(root, "sarif")
            fixed = copy(root, "fixed")
            for form, target, apply in (("rdjsonl", rdjsonl, apply_rdjsonl),
                                        ("sarif", sarif, apply_sarif)):
                out, err, _ = reports.run(
                    tool, ["--format=" + form, "--tab-width=8"], root)
                assert err == b"", err
                apply(target, out)
            _, err, _ = reports.run(tool, ["--fix", "--tab-width=8"], fixed)
            assert err.startswith(b"fixed "), err
            want = contents(fixed)
            assert want != contents(root), "nothing was fixed"
            assert contents(sarif) == want, ("SARIF", seed)
            if not invalid:
                assert contents(rdjsonl) == want, ("rdjsonl", seed)
        finally:
            for folder in (root, root + ".rdjsonl", root + ".sarif",
                           root + ".fixed"):
                shutil.rmtree(folder, ignore_errors=True)
    # A line with a byte that is not UTF-8 has no suggestion; the next line
    # has its own.
    root = tempfile.mkdtemp(prefix="fixes.")
    try:
        with open(os.path.join(root, "i.e"), "wb") as f:
            f.write(b"\xff  x\ny  z\n")
        out, _, status = reports.run(tool, ["--format=rdjsonl", "i.e"], root)
        found = [json.loads(line) for line in out.split(b"\n")[:-1]]
        assert status == 1 and len(found) == 2, out
        assert "suggestions" not in found[0], found[0]
        assert found[1]["suggestions"] == [
            {"range": {"start": {"line": 2, "column": 1},
                       "end": {"line": 2, "column": 5}},
             "text": "y z"}], found[1]
    finally:
        shutil.rmtree(root)
    print("the reports' fixes give the fixed files")


if __name__ == "__main__":
    main()
