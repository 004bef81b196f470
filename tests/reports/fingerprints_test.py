"""GitLab's fingerprints are unique across a report of 10,000 diagnostics
made mostly of equal lines, are SARIF's too, and stay from run to run
while lines elsewhere come and go; also where PATHs named more than once
report a file more than once under the same name.

usage: fingerprints_test.py OSKLET_FILES"""

import json
import os
import shutil
import sys
import tempfile

import reports

# Two faults a line, few distinct lines: equal lines must differ.
LINES = [b"a  b\tc\n", b"x  y\tz\n", b"a  b\tc\n", b"  q\n"]


def prints(tool, root, paths=(".",)):
    out, _, status = reports.run(tool, ["--format=gitlab"] + list(paths),
                                 root)
    assert status == 1
    issues = reports.gitlab_issues(out)
    sarif, _, _ = reports.run(tool, ["--format=sarif"] + list(paths), root)
    hashes = [r["partialFingerprints"]["primaryLocationLineHash"]
              for r in json.loads(sarif)["runs"][0]["results"]]
    assert hashes == [i["fingerprint"] for i in issues]
    return [(i["location"]["path"], i["fingerprint"]) for i in issues]


def main():
    tool = os.path.abspath(sys.argv[1])
    root = tempfile.mkdtemp(prefix="prints.")
    try:
        texts = {}
        for n in range(5):
            texts[f"f{n}.e"] = b"".join(LINES[i % len(LINES)]
                                        for i in range(1200 + n))
            with open(os.path.join(root, f"f{n}.e"), "wb") as f:
                f.write(texts[f"f{n}.e"])
        before = prints(tool, root)
        assert len(before) >= 10000, len(before)
        assert len({p for _, p in before}) == len(before)

        # A new first line in f0.e; f1.e loses its last line: every other
        # fault keeps its fingerprint.
        with open(os.path.join(root, "f0.e"), "wb") as f:
            f.write(b"new\tline\n" + texts["f0.e"])
        with open(os.path.join(root, "f1.e"), "wb") as f:
            f.write(texts["f1.e"][:texts["f1.e"].rindex(b"\n", 0, -1) + 1])
        after = prints(tool, root)
        lost = set(before) - set(after)
        gained = set(after) - set(before)
        assert len(gained) == 1 and next(iter(gained))[0] == "./f0.e", gained
        assert len(lost) == 2 and {n for n, _ in lost} == {"./f1.e"}, lost

        # The tree named twice, then a file of it again, and the folder
        # after its file: every report of a file has fingerprints of its
        # own, and the first keeps those it has alone.
        for paths, first in (([".", ".", "./f0.e"], "."),
                             (["f2.e", ".", "./", "f2.e"], "f2.e")):
            again = prints(tool, root, paths)
            assert len({p for _, p in again}) == len(again), paths
            alone = prints(tool, root, [first])
            assert again[:len(alone)] == alone, paths
            names = [n for n, _ in again]
            assert len(names) > len(set(names)), paths
    finally:
        shutil.rmtree(root)
    print("fingerprints unique and stable")


if __name__ == "__main__":
    main()
