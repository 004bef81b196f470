// The problem matcher's pattern, run by node's regular expressions, reads
// every line that osklet-files printed into its file, line, column and
// message, and no line of anything else. The cases come on standard
// input, one a line, tab-separated: the printed line, then the file, line,
// column and message it names, or an empty file for a line that must
// not match. Given a SARIF report of osklet-files, the matcher's severity
// must be the level of each of its results: one word for a fault in every
// report.
// usage: node problem_matcher_test.js MATCHER_JSON [SARIF] < cases
'use strict';
const fs = require('fs');

const matcher = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const cases = fs.readFileSync(0, 'utf8').split('\n').filter((l) => l)
  .map((l) => {
    const [line, file, row, column, message] = l.split('\t');
    return { line, file, row: Number(row), column: Number(column), message };
  });
let failures = 0;
const fail = (text) => { console.log('FAIL: ' + text); failures++; };

if (matcher.problemMatcher.length !== 1) fail('not one matcher');
const [m] = matcher.problemMatcher;
if (m.pattern.length !== 1) fail('not one pattern: one line is one fault');
const [p] = m.pattern;
const re = new RegExp(p.regexp);
for (const c of cases) {
  const found = re.exec(c.line);
  if (c.file === '') {
    if (found) fail(`a line that is not osklet's matches: ${c.line}`);
    continue;
  }
  if (!found) { fail(`no match: ${c.line}`); continue; }
  const got = {
    file: found[p.file], row: Number(found[p.line]),
    column: Number(found[p.column]), message: found[p.message],
  };
  for (const key of ['file', 'row', 'column', 'message']) {
    if (got[key] !== c[key]) {
      fail(`${c.line}: ${key} is ${JSON.stringify(got[key])}, ` +
           `not ${JSON.stringify(c[key])}`);
    }
  }
}
if (process.argv[3] !== undefined) {
  const sarif = JSON.parse(fs.readFileSync(process.argv[3], 'utf8'));
  const results = sarif.runs[0].results;
  if (results.length === 0) fail('the SARIF report has no result');
  for (const r of results) {
    if (r.level !== m.severity) {
      fail(`severity ${JSON.stringify(m.severity)}, where SARIF says ` +
           JSON.stringify(r.level));
      break;
    }
  }
}
if (cases.length === 0) fail('no cases');
console.log(`${cases.length} lines read`);
process.exit(failures ? 1 : 0);
