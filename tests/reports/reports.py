"""osklet-files' reports read back, for the tests that hold them against
osklet's lines: each diagnostic as (name, line, byte column, message),
names and texts as bytes. The columns of SARIF are turned back into bytes
here on their own, through Python's UTF-8 decoder, which maps each byte of
no valid sequence to one lone surrogate: one UTF-16 unit, as the report
counts it."""

import json
import re
import subprocess
import sys

TAB = b"tab(s) not at the beginning of line"
DOUBLE = b"double spaces"
RULES = {TAB: "misplaced-tab", DOUBLE: "double-space"}
BOM = b"\xef\xbb\xbf"


def skip(reason):
    print(reason)
    sys.exit(77)


def run(tool, args, cwd, stdin=b""):
    """(stdout, stderr, status) of osklet-files with `args` in `cwd`."""
    p = subprocess.run([tool] + args, cwd=cwd, input=stdin,
                       capture_output=True, timeout=120)
    return p.stdout, p.stderr, p.returncode


def gnu_diagnostics(out):
    """The lines as (name, line, column, message)."""
    found = []
    for line in out.split(b"\n")[:-1]:
        name, number, column, message = line.rsplit(b":", 3)
        found.append((name, int(number), int(column), message))
    return found


def lines_of(data):
    """A file's lines as osklet reads them: a Ctrl-Z ends it, a LF ends a
    line, and a CR just before a LF goes with it."""
    parts = data.split(b"\x1a")[0].split(b"\n")
    return [p[:-1] if p.endswith(b"\r") and i + 1 < len(parts) else p
            for i, p in enumerate(parts)]


def bytes_before_unit(text, column):
    """The byte column that a 1-based UTF-16 column of `text` stands at."""
    units = 0
    at = 0
    for char in text.decode("utf-8", "surrogateescape"):
        if units == column - 1:
            break
        units += 2 if ord(char) > 0xFFFF else 1
        at += len(char.encode("utf-8", "surrogateescape"))
    assert units == column - 1, (text, column)
    return at + 1


def fault_end(text, column):
    """One past the run of tabs at byte `column`, or past the space."""
    if text[column - 1:column] != b"\t":
        return column + 1
    end = column  # 1-based, past the tab at `column`
    while text[end:end + 1] == b"\t":
        end += 1
    return end + 1


URI_BYTE = re.compile(r"%[0-9A-F]{2}|[A-Za-z0-9._~/-]")


def decoded_uri(uri):
    """The bytes a SARIF uri stands for; fails where the uri encodes a byte
    that RFC 3986's unreserved set or "/" does not hold, or holds a byte
    unencoded that it should have encoded."""
    at = 0
    decoded = b""
    while at < len(uri):
        m = URI_BYTE.match(uri, at)
        assert m, ("not percent-encoded", uri, at)
        piece = m.group(0)
        if piece.startswith("%"):
            byte = int(piece[1:], 16)
            assert not re.match(rb"[A-Za-z0-9._~/-]", bytes([byte])), (
                "encoded needlessly", uri)
            decoded += bytes([byte])
        else:
            decoded += piece.encode()
        at = m.end()
    return decoded


def sarif_name(location):
    """The shown name of a SARIF artifactLocation."""
    uri = location["uri"]
    if uri == "-":
        assert "uriBaseId" not in location
        return b"-"
    if uri.startswith("file://"):
        assert "uriBaseId" not in location
        path = uri[len("file://"):]
        assert path.startswith("/"), uri
        return decoded_uri(path)
    assert location["uriBaseId"] == "%SRCROOT%", location
    return decoded_uri(uri)


def sarif_diagnostics(report, text_of):
    """A SARIF log's results as the lines' tuples, each checked against
    the line it points into (`text_of(name)` is the file's bytes), with
    whether a switch in the source turned it off: (tuple, suppressed)."""
    log = json.loads(report)
    run = log["runs"][0]
    assert run["columnKind"] == "utf16CodeUnits"
    rules = [r["id"] for r in run["tool"]["driver"]["rules"]]
    found = []
    lines = {}
    for result in run["results"]:
        location = result["locations"][0]["physicalLocation"]
        name = sarif_name(location["artifactLocation"])
        if name not in lines:
            lines[name] = lines_of(text_of(name))
        region = location["region"]
        number = region["startLine"]
        text = lines[name][number - 1]
        bom = len(BOM) if number == 1 and text.startswith(BOM) else 0
        column = bom + bytes_before_unit(text[bom:], region["startColumn"])
        end = bom + bytes_before_unit(text[bom:], region["endColumn"])
        assert end == fault_end(text, column), (name, number, column, end)
        message = result["message"]["text"].encode()
        assert result["ruleId"] == RULES[message]
        assert rules[result["ruleIndex"]] == result["ruleId"]
        assert result["level"] == "warning"
        assert re.fullmatch(
            "[0-9a-f]{16}",
            result["partialFingerprints"]["primaryLocationLineHash"])
        suppressions = result.get("suppressions")
        assert suppressions in (None, [{"kind": "inSource"}]), suppressions
        found.append(((name, number, column, message),
                      suppressions is not None))
    return found


def shown_in_json(name):
    """A name as a JSON string holds it: each byte that is not part of a
    UTF-8 character as one U+FFFD. (Python's "replace" would give one for
    a sequence cut short; "surrogateescape" marks each byte on its own.)"""
    return "".join("\ufffd" if 0xDC80 <= ord(c) <= 0xDCFF else c
                   for c in name.decode("utf-8", "surrogateescape"))


def rdjsonl_diagnostics(report, text_of):
    """rdjsonl's lines as the lines' tuples, the name as JSON holds it."""
    found = []
    for line in report.split(b"\n")[:-1]:
        d = json.loads(line)
        start = d["location"]["range"]["start"]
        end = d["location"]["range"]["end"]
        path = d["location"]["path"]
        message = d["message"].encode()
        assert end["line"] == start["line"]
        assert d["severity"] == "WARNING"
        assert d["source"] == {"name": "osklet"}
        assert d["code"] == {"value": RULES[message]}
        found.append((path, start["line"], start["column"], message,
                      end["column"]))
    return found


def gitlab_issues(report):
    """A Code Quality report's issues, each checked for its fields."""
    issues = json.loads(report)
    assert isinstance(issues, list)
    for issue in issues:
        assert issue["severity"] == "minor"
        assert issue["check_name"] == RULES[issue["description"].encode()]
        assert re.fullmatch("[0-9a-f]{16}", issue["fingerprint"])
    return issues
