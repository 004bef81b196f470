// osklet-lsp's formatting and code actions end to end: a scripted client
// drives the real server over pipes, applies its edits by a byte walk of
// its own in each encoding, and compares the text with the layout fix of
// the same bytes.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "checker/layout_fix.h"
#include "tests/support/fix_properties.h"
#include "tests/support/lsp_client.h"
#include "tests/support/lsp_reference.h"
#include "tests/support/subprocess.h"

namespace {

using fix_properties::shown;
using lsp_client::Client;
using lsp_client::json;
using lsp_reference::Units;
using subprocess::read_file;

constexpr Units kEncodings[] = {Units::utf8, Units::utf16, Units::utf32};
const std::string kMark = "\xEF\xBB\xBF";

subprocess::Options server() { return {{OSKLET_LSP_PATH, "--stdio"}}; }

const char* encoding_name(Units units) {
  return units == Units::utf8 ? "utf-8" : units == Units::utf16 ? "utf-16"
                                                                : "utf-32";
}

json capabilities(Units units, bool literals = true) {
  json c = {{"general", {{"positionEncodings", {encoding_name(units)}}}}};
  if (literals)
    c["textDocument"]["codeAction"] = {
        {"codeActionLiteralSupport",
         {{"codeActionKind", {{"valueSet", {"quickfix", "source"}}}}}}};
  return c;
}

// initialize with these capabilities and options, then initialized.
json start(Client& client, json capabilities, json options = nullptr) {
  json params = {{"processId", nullptr}, {"rootUri", nullptr},
                 {"capabilities", std::move(capabilities)}};
  if (!options.is_null())
    params["initializationOptions"] = std::move(options);
  const json response = client.request("initialize", params);
  if (!response.contains("result"))
    throw std::runtime_error("initialize failed: " + response.dump());
  client.notify("initialized", json::object());
  return response["result"];
}

json tab_width(int w) { return {{"tabWidth", w}}; }

// Opens the text document and returns the diagnostics published for it.
json open_and_read(Client& client, const std::string& uri,
                   const std::string& text) {
  lsp_client::open(client, uri, text);
  return client.publication(uri)["diagnostics"];
}

json document(const std::string& uri) { return {{"uri", uri}}; }

// The editor's own settings go with every request; the server must not
// take them.
const json kOptions = {{"tabSize", 8}, {"insertSpaces", true}};

json format(Client& client, const std::string& uri) {
  const json response = client.request(
      "textDocument/formatting",
      {{"textDocument", document(uri)}, {"options", kOptions}});
  if (!response.contains("result"))
    throw std::runtime_error("formatting failed: " + response.dump());
  return response["result"];
}

json position(std::uint64_t line, std::uint64_t character) {
  return {{"line", line}, {"character", character}};
}

json actions(Client& client, const std::string& uri, json diagnostics,
             json only = nullptr) {
  json context = {{"diagnostics", std::move(diagnostics)}};
  if (!only.is_null())
    context["only"] = std::move(only);
  const json response = client.request(
      "textDocument/codeAction",
      {{"textDocument", document(uri)},
       {"range", {{"start", position(0, 0)}, {"end", position(0, 0)}}},
       {"context", std::move(context)}});
  if (!response.contains("result"))
    throw std::runtime_error("codeAction failed: " + response.dump());
  return response["result"];
}

struct Span {
  std::size_t from;
  std::size_t to;
  bool operator==(const Span&) const = default;
};

Span span_of(std::string_view text, const json& range, Units units) {
  const json& s = range.at("start");
  const json& e = range.at("end");
  return {lsp_reference::offset(text, s.at("line"), s.at("character"), units),
          lsp_reference::offset(text, e.at("line"), e.at("character"), units)};
}

// `text` with `edits` applied. Each edit must stand exactly where it says
// (no position past a line's end, none inside a character) and come after
// the one before it, without overlapping it.
std::string apply(std::string text, const json& edits, Units units) {
  std::vector<std::pair<Span, std::string>> spans;
  for (const json& edit : edits) {
    const json& range = edit.at("range");
    const Span s = span_of(text, range, units);
    for (const char* end : {"start", "end"}) {
      const std::size_t at = end[0] == 's' ? s.from : s.to;
      const auto [line, character] = lsp_reference::position(text, at, units);
      if (range[end] != position(line, character))
        throw std::runtime_error("an edit's " + std::string(end) +
                                 " is not where it says: " + edit.dump());
    }
    if (s.to < s.from || (!spans.empty() && s.from < spans.back().first.to))
      throw std::runtime_error("edits out of order or overlapping at " +
                               edit.dump());
    spans.push_back({s, edit.at("newText")});
  }
  for (auto e = spans.rbegin(); e != spans.rend(); ++e)
    text.replace(e->first.from, e->first.to - e->first.from, e->second);
  return text;
}

// The fix of the text as the editor holds it: a byte-order mark that
// begins it is not part of the first line.
std::string fixed(const std::string& text, int tab_width) {
  const std::size_t mark = text.starts_with(kMark) ? kMark.size() : 0;
  const std::string rest = text.substr(mark);
  return text.substr(0, mark) +
         checker::fixed_text(rest, checker::fix_text(rest, {tab_width}));
}

// ---- initialize --------------------------------------------------------

TEST(OskletLspFix, AnnouncesFormattingAndTheKindsOfItsActions) {
  for (const bool literals : {true, false}) {
    Client client(server());
    const json result = start(client, capabilities(Units::utf16, literals));
    const json& c = result["capabilities"];
    EXPECT_EQ(c["documentFormattingProvider"], true);
    EXPECT_EQ(c["documentRangeFormattingProvider"], true);
    // Actions go only to a client that takes them as such.
    if (literals)
      EXPECT_EQ(c["codeActionProvider"],
                json({{"codeActionKinds",
                       {"quickfix", "source.fixAll.osklet"}}}));
    else
      EXPECT_FALSE(c.contains("codeActionProvider")) << c.dump();
  }
}

// ---- formatting --------------------------------------------------------

struct Case {
  std::string text;
  std::string fixed;  // by hand
  int tab_width = 4;
};

TEST(OskletLspFix, FormatsToTheFixInEachEncoding) {
  const Case cases[] = {
      {"    x\n\t  y", "\tx\n\t\ty"},
      {"x  :=\ty\n", "x := y\n"},
      {"x\t\t-- a  b\n", "x -- a  b\n"},
      {"x\t--\tnote\there", "x --  note    here"},
      {"x\t--\tnote\there", "x --      note    here", 8},
      {"f (a, b)  \n  \n", "f (a, b)\n\n"},
      {"a -\t- b", "a - - b"},
      // Literals, and their faults, are left.
      {"x \"a  b\"  -- c", "x \"a  b\" -- c"},
      {"s := \"[\n\t\ta  b\tc\n\t]\"  x", "s := \"[\n\t\ta  b\tc\n\t]\" x"},
      {"c := '\t'\t\tx", "c := '\t' x"},
      // Line ends stay, a lone CR is a byte of its line.
      {"    x\r\n  y  \r\nz", "\tx\r\n\ty\r\nz"},
      {"a\rb  c\r", "a\rb c\r"},
      // Characters of two to four bytes before the faults.
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E  x\ty\t-- \xC3\xA9\tz",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E x y -- \xC3\xA9    z"},
      // A Ctrl-Z ends the part that is fixed.
      {"    x\n  \x1A    y  \n", "\tx\n\x1A    y  \n"},
      // The run after a mark that begins the text begins the line for the
      // editor, which counts its widths without the mark.
      {kMark + "    x\n    y", kMark + "\tx\n\ty"},
      {kMark + "  \tx", kMark + "\tx"},
      {kMark + "x--\ty", kMark + "x-- y"},
      {kMark + "x--\ty", kMark + "x--     y", 8},
      {"x\n" + kMark + "  y", "x\n" + kMark + " y"},
      // Nothing to fix: no edit.
      {"\tx := y -- z\n", "\tx := y -- z\n"},
      {kMark + "\t\tx", kMark + "\t\tx"},
      {"", ""},
  };
  for (const Units units : kEncodings) {
    for (const Case& c : cases) {
      Client client(server());
      start(client, capabilities(units), tab_width(c.tab_width));
      const std::string uri = "file:///t.e";
      open_and_read(client, uri, c.text);
      const json edits = format(client, uri);
      const std::string what = std::string(encoding_name(units)) + " at " +
                               std::to_string(c.tab_width) + ": " +
                               shown(c.text);
      EXPECT_EQ(shown(apply(c.text, edits, units)), shown(c.fixed)) << what;
      EXPECT_EQ(shown(fixed(c.text, c.tab_width)), shown(c.fixed)) << what;
      EXPECT_EQ(edits.empty(), c.text == c.fixed) << what;
      // The fix of the whole document is the same edits.
      const json all = actions(client, uri, json::array(), "source");
      if (c.text == c.fixed) {
        EXPECT_EQ(all, json::array()) << what;
      } else {
        ASSERT_EQ(all.size(), 1u) << what;
        EXPECT_EQ(all[0]["kind"], "source.fixAll.osklet");
        EXPECT_EQ(all[0]["edit"], json({{"changes", {{uri, edits}}}}))
            << what;
      }
    }
  }
}

// The lines that switches in the source turn off keep their bytes, and
// the fix of all that is left fixes the rest.
TEST(OskletLspFix, LeavesTheLinesSwitchedOffAsTheyAre) {
  const std::string text =
      "a  b -- osklet: ignore-line\r\n"
      "\xC3\xA9  c\r\n"
      "-- osklet: off\r\n"
      "  \"usage:  x\"\t\r\n"
      "-- osklet: on\r\n"
      "    d\r\n";
  const std::string expected =
      "a  b -- osklet: ignore-line\r\n"
      "\xC3\xA9 c\r\n"
      "-- osklet: off\r\n"
      "  \"usage:  x\"\t\r\n"
      "-- osklet: on\r\n"
      "\td\r\n";
  for (const Units units : kEncodings) {
    Client client(server());
    start(client, capabilities(units));
    const json diagnostics = open_and_read(client, "file:///s.e", text);
    EXPECT_EQ(diagnostics.size(), 4u) << diagnostics.dump();  // lines 2, 6
    EXPECT_EQ(apply(text, format(client, "file:///s.e"), units), expected)
        << encoding_name(units);
    json fix_all;
    for (const json& action :
         actions(client, "file:///s.e", diagnostics, "source.fixAll"))
      if (action["kind"] == "source.fixAll.osklet")
        fix_all = action;
    ASSERT_FALSE(fix_all.is_null());
    EXPECT_EQ(apply(text, fix_all["edit"]["changes"]["file:///s.e"], units),
              expected)
        << encoding_name(units);
    client.finish();
  }
}

// The fixture's runs counted by hand in each encoding: its letters of two,
// three and four bytes come before them, and its line 5 ends in CR LF.
TEST(OskletLspFix, PlacesTheFixturesEditsInEachEncoding) {
  struct Place {
    int line, utf8, utf16, utf32, length;
  };
  const Place places[] = {
      {3, 31, 29, 29, 1}, {4, 25, 23, 23, 2}, {5, 16, 14, 13, 2},
      {6, 8, 7, 7, 1},    {7, 15, 11, 11, 2}, {7, 18, 14, 14, 2},
  };
  const std::string text = read_file(FIXTURE_PATH);
  for (const Units units : kEncodings) {
    Client client(server());
    start(client, capabilities(units));
    open_and_read(client, "file:///f.e", text);
    const json edits = format(client, "file:///f.e");
    ASSERT_EQ(edits.size(), std::size(places)) << edits.dump();
    for (std::size_t i = 0; i < edits.size(); ++i) {
      const Place& p = places[i];
      const int at = units == Units::utf8    ? p.utf8
                     : units == Units::utf16 ? p.utf16
                                             : p.utf32;
      EXPECT_EQ(edits[i]["range"],
                json({{"start", position(p.line, at)},
                      {"end", position(p.line, at + p.length)}}))
          << encoding_name(units) << " " << i;
      EXPECT_EQ(edits[i]["newText"], " ") << i;
    }
    EXPECT_EQ(apply(text, edits, units), read_file(FIXED_FIXTURE_PATH))
        << encoding_name(units);
  }
}

TEST(OskletLspFix, TakesTheTabWidthOnlyFromTheInitializationOptions) {
  const std::string text = "x\t--\ty\n        z\n";
  struct Width {
    json options;
    std::string fixed;
    bool complaint;
  };
  const Width widths[] = {
      {nullptr, "x --  y\n\t\tz\n", false},
      {json::object(), "x --  y\n\t\tz\n", false},
      {tab_width(8), "x --      y\n\tz\n", false},
      {tab_width(1), "x -- y\n\t\t\t\t\t\t\t\tz\n", false},
      {tab_width(16), "x --              y\n\tz\n", false},
      {tab_width(3), "x -- y\n\t\t\tz\n", false},
      // Out of its range or not a whole number: 4, and a line on
      // standard error.
      {tab_width(0), "x --  y\n\t\tz\n", true},
      {tab_width(17), "x --  y\n\t\tz\n", true},
      {tab_width(-8), "x --  y\n\t\tz\n", true},
      {{{"tabWidth", 8.5}}, "x --  y\n\t\tz\n", true},
      {{{"tabWidth", "8"}}, "x --  y\n\t\tz\n", true},
  };
  for (const Width& w : widths) {
    Client client(server());
    start(client, capabilities(Units::utf16), w.options);
    open_and_read(client, "file:///w.e", text);
    EXPECT_EQ(shown(apply(text, format(client, "file:///w.e"), Units::utf16)),
              shown(w.fixed))
        << w.options.dump();
    const subprocess::Result r = client.finish();
    EXPECT_EQ(r.err.find("tabWidth") != std::string::npos, w.complaint)
        << w.options.dump() << ": " << r.err;
  }
}

// Random texts over what matters to the fix, its lexer and the positions,
// at random tab widths: formatting gives the fix; the quick fixes asked for
// every diagnostic published are the edits of the runs that hold them, each
// with the run's diagnostics; the fix of the whole is the formatting.
TEST(OskletLspFix, RandomTextsGetTheFixAndTheirRunsQuickFixes) {
  std::mt19937 random(2525);
  for (const Units units : kEncodings) {
    for (int width = 1; width <= 16; width += 3) {
      Client client(server());
      start(client, capabilities(units), tab_width(width));
      for (int round = 0; round < 40; ++round) {
        const std::string text = fix_properties::random_text(random, true);
        const std::string uri = "file:///r/" + std::to_string(round) + ".e";
        const json published = open_and_read(client, uri, text);
        const std::string what = std::string(encoding_name(units)) + " at " +
                                 std::to_string(width) + ": " + shown(text);
        const json edits = format(client, uri);
        ASSERT_EQ(shown(apply(text, edits, units)), shown(fixed(text, width)))
            << what;

        // The edit that holds each diagnostic's first byte, if any.
        std::vector<Span> runs;
        for (const json& e : edits)
          runs.push_back(span_of(text, e["range"], units));
        std::vector<json> held(edits.size(), json::array());
        for (const json& d : published) {
          const std::size_t at = span_of(text, d["range"], units).from;
          for (std::size_t i = 0; i < runs.size(); ++i)
            if (runs[i].from <= at && at < runs[i].to)
              held[i].push_back(d);
        }
        json expected = json::array();
        for (std::size_t i = 0; i < edits.size(); ++i)
          if (!held[i].empty())
            expected.push_back({{"diagnostics", held[i]}, {"edit", edits[i]}});
        json got = json::array();
        const json all = actions(client, uri, published);
        for (const json& a : all) {
          if (a["kind"] != "quickfix")
            continue;
          EXPECT_EQ(a["isPreferred"], true) << what;
          ASSERT_EQ(a["edit"]["changes"][uri].size(), 1u) << what;
          got.push_back({{"diagnostics", a["diagnostics"]},
                         {"edit", a["edit"]["changes"][uri][0]}});
        }
        ASSERT_EQ(got, expected) << what;
        if (edits.empty()) {
          EXPECT_EQ(all, json::array()) << what;
        } else {
          ASSERT_FALSE(all.empty()) << what;
          EXPECT_EQ(all.back()["kind"], "source.fixAll.osklet") << what;
          EXPECT_EQ(all.back()["edit"]["changes"][uri], edits) << what;
        }
        client.notify("textDocument/didClose",
                      {{"textDocument", document(uri)}});
      }
    }
  }
}

TEST(OskletLspFix, FormatsTheRunsThatStartInARange) {
  // Runs start at 0:1, 1:0, 1:5 and 2:1 (a trailing one).
  const std::string text = "a  b\n    c\td\ne  \n";
  struct Range {
    std::uint64_t l1, c1, l2, c2;
    std::string fixed;
  };
  const Range ranges[] = {
      {0, 0, 3, 0, "a b\n\tc d\ne\n"},
      {1, 0, 2, 0, "a  b\n\tc d\ne  \n"},
      {1, 0, 1, 3, "a  b\n\tc\td\ne  \n"},
      {0, 2, 1, 1, "a  b\n\tc\td\ne  \n"},   // the first starts before
      {0, 0, 1, 0, "a b\n    c\td\ne  \n"},  // the second starts at its end
      {1, 2, 1, 6, "a  b\n    c d\ne  \n"},  // the second starts before
      {2, 0, 9, 9, "a  b\n    c\td\ne\n"},
      {1, 0, 1, 0, text},                      // empty
      {5, 0, 6, 0, text},                      // past the end
  };
  for (const Units units : kEncodings) {
    Client client(server());
    start(client, capabilities(units));
    open_and_read(client, "file:///range.e", text);
    for (const Range& r : ranges) {
      const json response = client.request(
          "textDocument/rangeFormatting",
          {{"textDocument", document("file:///range.e")},
           {"range",
            {{"start", position(r.l1, r.c1)}, {"end", position(r.l2, r.c2)}}},
           {"options", kOptions}});
      ASSERT_TRUE(response.contains("result")) << response.dump();
      EXPECT_EQ(shown(apply(text, response["result"], units)), shown(r.fixed))
          << r.l1 << ":" << r.c1 << "-" << r.l2 << ":" << r.c2;
    }
  }
}

// ---- code actions ------------------------------------------------------

std::vector<std::string> kinds(const json& actions) {
  std::vector<std::string> k;
  for (const json& a : actions)
    k.push_back(a.at("kind"));
  return k;
}

TEST(OskletLspFix, OffersTheKindsThatOnlyAsksFor) {
  const std::string text = "x  y\n";
  const std::vector<std::string> both = {"quickfix", "source.fixAll.osklet"};
  const std::vector<std::string> fix = {"quickfix"};
  const std::vector<std::string> all = {"source.fixAll.osklet"};
  struct Only {
    json only;
    std::vector<std::string> kinds;
  };
  const Only cases[] = {
      {nullptr, both},
      {json::array(), {}},
      {"quickfix", fix},
      {{"quickfix"}, fix},
      {"source", all},
      {{"source"}, all},
      {{"source.fixAll"}, all},
      {{"source.fixAll.osklet"}, all},
      {{"refactor", "source.fixAll.osklet"}, all},
      {{"quickfix", "source"}, both},
      {{"refactor"}, {}},
      {{"source.organizeImports"}, {}},
      {{"sourc"}, {}},
      {{"source.fixAll.osklet.more"}, {}},
      {{"quick"}, {}},
  };
  Client client(server());
  start(client, capabilities(Units::utf16));
  const json published = open_and_read(client, "file:///k.e", text);
  ASSERT_EQ(published.size(), 1u);
  for (const Only& c : cases)
    EXPECT_EQ(kinds(actions(client, "file:///k.e", published, c.only)),
              c.kinds)
        << c.only.dump();
}

TEST(OskletLspFix, FixesTheRunOfEachDiagnosticOfTheContext) {
  // A run of four spaces holds three faults; the string's one is left.
  const std::string text = "x    y\t-- a\n\"b  c\"\tz\n";
  Client client(server());
  start(client, capabilities(Units::utf16));
  const std::string uri = "file:///q.e";
  const json published = open_and_read(client, uri, text);
  ASSERT_EQ(published.size(), 6u) << published.dump();
  const json four = {published[0], published[1], published[2]};

  const auto quick_fixes = [&](json diagnostics) {
    json edits = json::array();
    for (const json& a : actions(client, uri, std::move(diagnostics),
                                 "quickfix")) {
      EXPECT_EQ(a["isPreferred"], true);
      EXPECT_FALSE(a["title"].get<std::string>().empty());
      const json& changes = a["edit"]["changes"];
      EXPECT_EQ(changes.size(), 1u);
      edits.push_back({{"diagnostics", a["diagnostics"]},
                       {"newText", changes[uri].at(0)["newText"]}});
    }
    return edits;
  };
  // Any one of a run's faults gives the run's action, with all of them.
  for (const json& d : four)
    EXPECT_EQ(quick_fixes(json::array({d})),
              json({{{"diagnostics", four}, {"newText", " "}}}))
        << d.dump();
  EXPECT_EQ(quick_fixes(four),
            json({{{"diagnostics", four}, {"newText", " "}}}));
  // The tab after the first line's text, and then the string's faults,
  // which have none.
  EXPECT_EQ(quick_fixes(json::array({published[3]})),
            json({{{"diagnostics", json::array({published[3]})},
                   {"newText", " "}}}));
  EXPECT_EQ(quick_fixes(json::array({published[4]})), json::array());
  EXPECT_EQ(quick_fixes(json::array({published[5]})),
            json({{{"diagnostics", json::array({published[5]})},
                   {"newText", " "}}}));
  EXPECT_EQ(quick_fixes(published).size(), 3u);

  // What is not one of the diagnostics published has none.
  json other = published[3];
  other["source"] = "another";
  json moved = published[3];
  moved["range"]["start"]["character"] = 2;
  moved["range"]["end"]["character"] = 3;
  json wrong_code = published[3];
  wrong_code["code"] = "double-space";
  for (const json& d : {other, moved, wrong_code, json("x"), json(3),
                        json({{"range", "0:1"}})})
    EXPECT_EQ(quick_fixes(json::array({d})), json::array()) << d.dump();
  // Without its source and code it is still the one published there.
  json bare = published[3];
  bare.erase("source");
  bare.erase("code");
  EXPECT_EQ(quick_fixes(json::array({bare})).size(), 1u);
}

// Neovim 0.7 sends the context's diagnostics back with their characters
// counted in bytes, whatever the encoding agreed.
TEST(OskletLspFix, FindsADiagnosticSentBackInBytes) {
  const std::string text = "\xC3\xA9\xF0\x9D\x84\x9E x\ty  z\n";
  Client client(server());
  start(client, capabilities(Units::utf16));
  const std::string uri = "file:///n.e";
  const json published = open_and_read(client, uri, text);
  ASSERT_EQ(published.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    json in_bytes = published[i];
    const int shift = 3;  // 6 bytes before, 3 UTF-16 units
    for (const char* end : {"start", "end"})
      in_bytes["range"][end]["character"] =
          in_bytes["range"][end]["character"].get<int>() + shift;
    const json got =
        actions(client, uri, json::array({in_bytes}), "quickfix");
    ASSERT_EQ(got.size(), 1u) << in_bytes.dump();
    EXPECT_EQ(got[0]["diagnostics"], json::array({published[i]}));
    const json edit = got[0]["edit"]["changes"][uri][0];
    EXPECT_EQ(apply(text, json::array({edit}), Units::utf16),
              i == 0 ? "\xC3\xA9\xF0\x9D\x84\x9E x y  z\n"
                     : "\xC3\xA9\xF0\x9D\x84\x9E x\ty z\n");
  }
}

// ---- the requests' errors ----------------------------------------------

TEST(OskletLspFix, AnswersForADocumentNotOpenAndParamsOfTheWrongShape) {
  Client client(server());
  start(client, capabilities(Units::utf16));
  const json closed = {{"textDocument", document("file:///none.e")},
                       {"options", kOptions}};
  EXPECT_EQ(client.request("textDocument/formatting", closed)["error"]["code"],
            -32602);
  const json asked = client.request(
      "textDocument/codeAction",
      {{"textDocument", document("file:///none.e")},
       {"range", {{"start", position(0, 0)}, {"end", position(0, 0)}}},
       {"context", {{"diagnostics", json::array()}}}});
  EXPECT_EQ(asked["result"], json::array()) << asked.dump();

  open_and_read(client, "file:///s.e", "x  y\n");
  const json wrong[] = {
      {{"textDocument", "file:///s.e"}},
      {{"textDocument", document("file:///s.e")}, {"range", "all"}},
      {{"textDocument", document("file:///s.e")},
       {"range", {{"start", position(0, 0)}}}},
  };
  for (const json& params : wrong)
    EXPECT_EQ(client.request("textDocument/rangeFormatting",
                             params)["error"]["code"],
              -32602)
        << params.dump();
  for (const json& only : {json(3), json({{"kind", "quickfix"}}),
                           json({"quickfix", 4})}) {
    const json response = client.request(
        "textDocument/codeAction",
        {{"textDocument", document("file:///s.e")},
         {"range", {{"start", position(0, 0)}, {"end", position(0, 0)}}},
         {"context", {{"diagnostics", json::array()}, {"only", only}}}});
    EXPECT_EQ(response["error"]["code"], -32602) << only.dump();
  }
  // The server goes on.
  EXPECT_EQ(format(client, "file:///s.e").size(), 1u);
}

}  // namespace
