"""Every SARIF log of these cases validates against the SARIF 2.1.0 JSON
schema (draft 4) kept beside this file, offline, and holds the places and
names worked out here by hand for it.

usage: sarif_schema_test.py OSKLET_FILES SCHEMA"""

import json
import os
import shutil
import sys
import tempfile

import reports

try:
    import jsonschema
except ImportError:
    reports.skip("SARIF schema test skipped: install python3-jsonschema")

# name: (files, PATHs, standard input, expected regions, notified names)
# A region is (name, line, startColumn, endColumn, ruleId).
CASES = {
    "two-, three- and four-byte characters before faults": (
        {"u.e": "\u00e9\u20ac\U0001F600\tx\n\u00e9  y\n".encode()},
        ["u.e"], b"",
        [("u.e", 1, 5, 6, "misplaced-tab"), ("u.e", 2, 3, 4, "double-space")],
        []),
    "a byte-order mark, which counts as none": (
        {"b.e": reports.BOM + b"  x\n\xef\xbb\xbf  x\n"},
        ["b.e"], b"",
        [("b.e", 1, 2, 3, "double-space"), ("b.e", 2, 3, 4, "double-space")],
        []),
    "invalid UTF-8, a unit a byte": (
        {"i.e": b"\xff\xe2\x82  x\n\xed\xa0\x80\t\t\ty\n"},
        ["i.e"], b"",
        [("i.e", 1, 5, 6, "double-space"), ("i.e", 2, 4, 7, "misplaced-tab")],
        []),
    "CR LF line ends": (
        {"c.e": b"a\tb\r\nc  d\r\n"},
        ["c.e"], b"",
        [("c.e", 1, 2, 3, "misplaced-tab"), ("c.e", 2, 3, 4, "double-space")],
        []),
    "names with spaces, %, #, : and letters beyond ASCII": (
        {"a b.e": b"x  y\n", "100%.e": b"x  y\n", "#1.e": b"x  y\n",
         "c:1:2:x.e": b"x  y\n", "\u00e9t\u00e9.e".encode(): b"x  y\n"},
        ["a b.e", "100%.e", "#1.e", "c:1:2:x.e", "\u00e9t\u00e9.e"], b"",
        [("a%20b.e", 1, 3, 4, "double-space"),
         ("100%25.e", 1, 3, 4, "double-space"),
         ("%231.e", 1, 3, 4, "double-space"),
         ("c%3A1%3A2%3Ax.e", 1, 3, 4, "double-space"),
         ("%C3%A9t%C3%A9.e", 1, 3, 4, "double-space")],
        []),
    "standard input": (
        {}, ["-"], b"a\tb\n", [("-", 1, 2, 3, "misplaced-tab")], []),
    "a file that cannot be read": (
        {"ok.e": b"x  y\n"}, ["/proc/self/mem", "ok.e"], b"",
        [("ok.e", 1, 3, 4, "double-space")],
        [("file:///proc/self/mem", "Input/output error")]),
    "no file at all": (
        {}, ["nothere.e"], b"", [],
        [("nothere.e", "No such file or directory")]),
    "an empty tree": ({}, ["."], b"", [], []),
    # A region switched off in the source ends in "inSource".
    "switches in the source": (
        {"s.e": b"a  b -- osklet: ignore-line\nc  d\n-- osklet: off\n"
                b"e\tf\n"},
        ["s.e"], b"",
        [("s.e", 1, 3, 4, "double-space", "inSource"),
         ("s.e", 2, 3, 4, "double-space"),
         ("s.e", 4, 2, 3, "misplaced-tab", "inSource")],
        []),
    "only faults switched off": (
        {"o.e": b"a  b -- osklet: ignore-line\n"}, ["o.e"], b"",
        [("o.e", 1, 3, 4, "double-space", "inSource")], []),
    "failures notified in the order of their PATHs, not of their names": (
        {"ok.e": b"x  y\n"}, ["b.e", "ok.e", "a.e", "c/"], b"",
        [("ok.e", 1, 3, 4, "double-space")],
        [("b.e", "No such file or directory"),
         ("a.e", "No such file or directory"),
         ("c/", "No such file or directory")]),
}


def main():
    tool = os.path.abspath(sys.argv[1])
    with open(sys.argv[2], encoding="utf-8") as f:
        validator = jsonschema.Draft4Validator(json.load(f))
    failed = 0
    for case, (files, paths, stdin, regions, notified) in CASES.items():
        root = tempfile.mkdtemp(prefix="sarif.")
        try:
            for name, text in files.items():
                name = name if isinstance(name, bytes) else name.encode()
                with open(os.path.join(root.encode(), name), "wb") as f:
                    f.write(text)
            out, _, status = reports.run(
                tool, ["--format=sarif"] + paths, root, stdin)
            errors = sorted(validator.iter_errors(json.loads(out)),
                            key=lambda e: list(e.path))
            for e in errors:
                print(f"{case}: {list(e.path)}: {e.message}")
            got = places(json.loads(out))
            if got != (regions, notified):
                print(f"{case}: {got}, not {(regions, notified)}")
            faulty = [r for r in regions if r[-1] != "inSource"]
            expected_status = 2 if notified else 1 if faulty else 0
            if status != expected_status:
                print(f"{case}: status {status}, not {expected_status}")
            if errors or got != (regions, notified) or \
                    status != expected_status:
                failed += 1
        finally:
            shutil.rmtree(root)
    print(f"{len(CASES) - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


def places(log):
    """The regions and notifications of a log, as CASES gives them."""
    run = log["runs"][0]
    regions = []
    for r in run["results"]:
        location = r["locations"][0]["physicalLocation"]
        region = location["region"]
        regions.append((location["artifactLocation"]["uri"],
                        region["startLine"], region["startColumn"],
                        region["endColumn"], r["ruleId"]) +
                       tuple(s["kind"] for s in r.get("suppressions", [])))
    invocation = run["invocations"][0]
    notified = [(n["locations"][0]["physicalLocation"]["artifactLocation"]
                 ["uri"], n["message"]["text"])
                for n in invocation.get("toolExecutionNotifications", [])]
    assert invocation["executionSuccessful"] == (not notified)
    return regions, notified


if __name__ == "__main__":
    main()
