// osklet-lsp end to end: a scripted client drives the real server over
// pipes and compares what it publishes with an independent byte walk.

#include <limits.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/lsp_client.h"
#include "tests/support/lsp_reference.h"
#include "tests/support/sanitizers.h"
#include "tests/support/subprocess.h"

namespace {

using lsp_client::Client;
using lsp_client::json;
using lsp_reference::Units;

struct Position {
  std::uint64_t line = 0;
  std::uint64_t character = 0;
};

subprocess::Options server() { return {{OSKLET_LSP_PATH, "--stdio"}}; }

const char* encoding_name(Units units) {
  return units == Units::utf8 ? "utf-8" : units == Units::utf16 ? "utf-16"
                                                                : "utf-32";
}

// Client capabilities whose list of encodings has one entry, so that the server's choice is fixed
// and the columns it sends can be compared in that unit.
json offering(Units units) {
  return {{"general", {{"positionEncodings", {encoding_name(units)}}}}};
}

// Binary and unformatted, so that the bytes, line ends included, reach the server as they are on
// disk. A fixture that cannot be opened gives an empty text, which the count of faults then shows.
std::string read_fixture() {
  std::ifstream in(FIXTURE_PATH, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Random text over the bytes that mean something to the check or to the
// positions, and characters of two to four bytes.
std::string random_text(std::mt19937& random, int pieces) {
  // The indices 8 and 9 are tested by number in the loop below, so a piece added before them has
  // to move those numbers too.
  static const char* const kPieces[] = {
      // The NUL at 9 is added by hand: as a C string it is empty.
      "\t", " ", " ", "-", "x", "\n", "\r\n", "\r", "\x1A", "\0",
      "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9D\x84\x9E", "  ", "--"};
  std::string text;
  for (int i = 0; i < pieces; ++i) {
    const std::size_t p = random() % std::size(kPieces);
    // Seven of eight picks of the Ctrl-Z add nothing, so a text can have fewer than `pieces`
    // pieces, or none.
    if (p == 8 && random() % 8 != 0)
      continue;  // a Ctrl-Z now and then
    if (p == 9)
      text += '\0';
    else
      text += kPieces[p];
  }
  return text;
}

// at() throws when the list is missing, so a message without diagnostics fails the test instead of
// passing for an empty list.
std::vector<lsp_reference::Diagnostic> published(const json& params) {
  return lsp_reference::from_json(params.at("diagnostics"));
}

// ---- initialize --------------------------------------------------------

TEST(OskletLsp, ChoosesTheFirstKnownEncodingOffered) {
  struct Case {
    json capabilities;
    const char* chosen;
  };
  // The client's order decides among the names the server knows: "utf-32" before "utf-8" gives
  // utf-32, while "latin-1" is passed over and the "utf-8" after it wins. With no list, an empty
  // one or no known name, the choice falls back to utf-16, the protocol's default.
  const Case cases[] = {
      {json::object(), "utf-16"},
      {{{"general", json::object()}}, "utf-16"},
      {{{"general", {{"positionEncodings", json::array()}}}}, "utf-16"},
      {{{"general", {{"positionEncodings", {"utf-8"}}}}}, "utf-8"},
      {{{"general", {{"positionEncodings", {"utf-32", "utf-8"}}}}}, "utf-32"},
      {{{"general", {{"positionEncodings", {"latin-1", "utf-8", "utf-16"}}}}},
       "utf-8"},
      {{{"general", {{"positionEncodings", {"latin-1"}}}}}, "utf-16"},
  };
  for (const Case& c : cases) {
    Client client(server());
    const json result = client.initialize(c.capabilities);
    EXPECT_EQ(result["capabilities"]["positionEncoding"], c.chosen)
        << c.capabilities.dump();
    // Change kind 2 is incremental sync: the client may send ranges, as the edit tests below do,
    // and not just whole texts.
    EXPECT_EQ(result["capabilities"]["textDocumentSync"],
              json({{"openClose", true}, {"change", 2}}));
    // This client did not say that it can pull diagnostics, so the server offers no pulling and
    // publishes by itself. AnswersPullsWhenTheClientPulls has the other case.
    EXPECT_FALSE(result["capabilities"].contains("diagnosticProvider"));
    EXPECT_EQ(result["serverInfo"]["name"], "osklet-lsp");
    EXPECT_EQ(result["serverInfo"]["version"], TOOLS_VERSION);
  }
}

TEST(OskletLsp, TakesNullOrAbsentRootsAndAnyOptions) {
  // Even params without capabilities are taken. Capabilities of the wrong type are another matter:
  // AnswersEachRequestByThePhaseItComesIn expects -32602 for the number 3.
  const json params[] = {
      {{"capabilities", json::object()}},
      {{"processId", 1}, {"rootPath", nullptr}, {"rootUri", nullptr},
       {"capabilities", json::object()}, {"initializationOptions", nullptr}},
      {{"rootUri", "file:///c%3A/src"}, {"capabilities", json::object()},
       {"initializationOptions", {{"x", {1, 2}}}}},
      json::object(),
  };
  // A new server for each, since a second initialize on the same one is an error.
  for (const json& p : params) {
    Client client(server());
    const json response = client.request("initialize", p);
    EXPECT_TRUE(response.contains("result")) << response.dump();
  }
}

// ---- where the diagnostics are -----------------------------------------

// The fixture's faults counted by hand in each encoding: its letters of two,
// three and four bytes come before them, and its line 5 ends in CR LF.
TEST(OskletLsp, PlacesTheFixturesFaultsInEachEncoding) {
  // Lines and columns count from 0. A fault is made of tabs or spaces, which take one unit in all
  // three encodings, so one width serves for them all.
  struct Place {
    int line, utf8, utf16, utf32, width;
    const char* code;
  };
  // The columns differ by what stands before the fault. In {5, 16, 14, 13} it is one four-byte
  // character: 4 units in UTF-8, 2 in UTF-16 and 1 in UTF-32, so 16 becomes 16 - 2 = 14 and then
  // 13. In {7, 15, 11, 11} the last two agree, so no four-byte character comes before it.
  const Place places[] = {
      {3, 31, 29, 29, 1, "misplaced-tab"}, {4, 26, 24, 24, 1, "double-space"},
      {5, 16, 14, 13, 2, "misplaced-tab"}, {6, 8, 7, 7, 1, "misplaced-tab"},
      {7, 15, 11, 11, 1, "misplaced-tab"}, {7, 19, 15, 15, 1, "double-space"},
  };
  const std::string text = read_fixture();
  // Kept exactly as the client wrote it, escapes and all.
  const std::string uri = "file:///c%3A/Users/Ren%C3%A9/caf%C3%A9.e";
  for (Units units : {Units::utf8, Units::utf16, Units::utf32}) {
    Client client(server());
    client.initialize(offering(units));
    open(client, uri, text, 7);
    const json params = client.publication(uri);
    // Opened as version 7, not the default 1, so that a fixed number in the server would not pass.
    EXPECT_EQ(params["version"], 7);
    const auto got = published(params);
    // Stops here on a wrong count, because the loop indexes `places` by the position in `got`.
    ASSERT_EQ(got.size(), std::size(places)) << encoding_name(units);
    for (std::size_t i = 0; i < got.size(); ++i) {
      const Place& p = places[i];
      const int at = units == Units::utf8    ? p.utf8
                     : units == Units::utf16 ? p.utf16
                                             : p.utf32;
      EXPECT_EQ(got[i].line, p.line) << i;
      EXPECT_EQ(got[i].end_line, p.line) << i;
      EXPECT_EQ(got[i].character, at) << encoding_name(units) << " " << i;
      EXPECT_EQ(got[i].end_character, at + p.width) << i;
      EXPECT_EQ(got[i].code, p.code) << i;
    }
    // Ties the reference walk to the faults counted by hand, which gives the random tests below a
    // ground to rely on it.
    EXPECT_EQ(got, lsp_reference::expected(text, units));
    EXPECT_EQ(got[0].message, "tab(s) not at the beginning of line");
    EXPECT_EQ(got[1].message, "double spaces");
  }
}

TEST(OskletLsp, RandomTextsGiveTheByteWalksDiagnostics) {
  std::mt19937 random(1717);
  for (Units units : {Units::utf8, Units::utf16, Units::utf32}) {
    Client client(server());
    client.initialize(offering(units));
    for (int round = 0; round < 150; ++round) {
      std::string text = random_text(random, 1 + random() % 120);
      // Every third text has no LF: its CRs end its lines.
      if (round % 3 == 0)
        std::erase(text, '\n');
      const std::string uri = "file:///r/" + std::to_string(round) + ".e";
      open(client, uri, text);
      EXPECT_EQ(published(client.publication(uri)),
                lsp_reference::expected(text, units))
          << encoding_name(units) << " round " << round << ": "
          << json(text).dump();
    }
  }
}

// The lines that comments switch off publish nothing; the same words in a
// string switch nothing, and an edit that adds a switch takes the
// diagnostics of its line away.
TEST(OskletLsp, PublishesNothingForTheLinesSwitchedOff) {
  const std::string text =
      "class\tA  -- osklet: ignore-line\r\n"  // line 0: off
      "\xC3\xA9  x\r\n"                       // 1
      "-- osklet: off\r\n"                    // 2: off
      "  y\t-- \xE2\x82\xAC\r\n"                // 3: off
      "-- osklet: on\r\n"                     // 4: off
      "  s := \"-- osklet: off\"\r\n"           // 5
      "  w\r\n";                              // 6
  for (Units units : {Units::utf8, Units::utf16, Units::utf32}) {
    Client client(server());
    client.initialize(offering(units));
    open(client, "file:///s.e", text);
    std::vector<lsp_reference::Diagnostic> expected;
    for (const lsp_reference::Diagnostic& d :
         lsp_reference::expected(text, units))
      if (d.line != 0 && (d.line < 2 || d.line > 4))
        expected.push_back(d);
    ASSERT_EQ(expected.size(), 3u);  // on lines 1, 5 and 6
    EXPECT_EQ(published(client.publication("file:///s.e")), expected)
        << encoding_name(units);
    const json at = {{"line", 6}, {"character", 3}};
    const json change = {{"range", {{"start", at}, {"end", at}}},
                         {"text", " -- osklet: ignore-line"}};
    client.notify("textDocument/didChange",
                  {{"textDocument", {{"uri", "file:///s.e"}, {"version", 2}}},
                   {"contentChanges", json::array({change})}});
    expected.pop_back();
    EXPECT_EQ(published(client.publication("file:///s.e")), expected)
        << encoding_name(units);
    client.finish();
  }
}

// Random ranges, also past a line's end, past the text's end and inside a
// character, applied by the client's own walk.
TEST(OskletLsp, RandomEditsGiveTheEditedTextsDiagnostics) {
  std::mt19937 random(2020);
  for (Units units : {Units::utf8, Units::utf16, Units::utf32}) {
    Client client(server());
    client.initialize(offering(units));
    const std::string uri = "file:///edited.e";
    // The client's copy of the document. It gets the same edits as the server's, so any slip in
    // how a range is applied shows as a difference in the diagnostics, at once or some versions
    // later.
    std::string text = random_text(random, 200);
    open(client, uri, text);
    // Read and dropped, so that the first publication in the loop is the one for version 2.
    client.publication(uri);
    for (int version = 2; version < 200; ++version) {
      json changes = json::array();
      const int count = 1 + random() % 3;
      for (int i = 0; i < count; ++i) {
        const std::string with = random_text(random, random() % 6);
        // About one change in 25 has no range and so replaces the whole text. Changes before it in
        // the same notification are then overwritten, and those after it apply to the new text.
        if (random() % 25 == 0) {
          changes.push_back({{"text", with}});
          text = with;
          continue;
        }
        std::uint64_t l1 = random() % 12, c1 = random() % 14;
        std::uint64_t l2 = l1 + random() % 3, c2 = random() % 14;
        // Keeps the start at or before the end: on one line, 9 to 3 becomes 3 to 9. The server
        // ignores a backwards range, and here `to - from` would wrap round, being unsigned.
        if (l2 == l1 && c2 < c1)
          std::swap(c1, c2);
        // Both offsets are taken in `text` as the earlier changes of this notification left it,
        // since the protocol applies a list of changes one after another. They must be found
        // before the replace moves the bytes.
        const std::size_t from = lsp_reference::offset(text, l1, c1, units);
        const std::size_t to = lsp_reference::offset(text, l2, c2, units);
        text.replace(from, to - from, with);
        changes.push_back(
            {{"range",
              {{"start", {{"line", l1}, {"character", c1}}},
               {"end", {{"line", l2}, {"character", c2}}}}},
             {"text", with}});
      }
      client.notify("textDocument/didChange",
                    {{"textDocument", {{"uri", uri}, {"version", version}}},
                     {"contentChanges", changes}});
      const json params = client.publication(uri);
      // Fatal, since later versions build on this text: after a first difference the rest would
      // fail too and tell nothing new.
      ASSERT_EQ(params["version"], version);
      ASSERT_EQ(published(params), lsp_reference::expected(text, units))
          << encoding_name(units) << " version " << version << ": "
          << json(text).dump() << " after " << changes.dump();
    }
  }
}

// A CR is a character of its line, as Neovim and Emacs count it, unless
// the text has no LF at all (a Mac text): on the way in, a change after a
// CR lands after it; on the way out, a fault after one stays on its line.
TEST(OskletLsp, CountsACrAsACharacterUnlessTheTextHasNoLf) {
  struct Case {
    const char* why;
    std::string text;
    Position at;          // where `typed` goes in, when it is not empty
    std::string typed;
    std::string edited;   // the text the editor then has
    std::uint64_t line, character;  // of the one fault
    const char* code;
  };
  using P = Position;
  const Case cases[] = {
      {"a CR inside a line", "a\rb\tc\n", {}, "", "a\rb\tc\n", 0, 3,
       "misplaced-tab"},
      {"CR LF, then a CR in a line", "a\r\nx\ry\tz\n", {}, "",
       "a\r\nx\ry\tz\n", 1, 3, "misplaced-tab"},
      {"no LF: each CR ends a line", "a\rb\tc\r", {}, "", "a\rb\tc\r", 1, 1,
       "misplaced-tab"},
      {"typed after a CR inside a line", "a\rb\n", P{0, 3}, "\tx",
       "a\rb\tx\n", 0, 3, "misplaced-tab"},
      {"typed after the CR at a line's end", "ab\r\ncd\n", P{0, 3},
       "  -- c", "ab\r  -- c\ncd\n", 0, 4, "double-space"},
      {"typed on the second line of a Mac text", "a\rb\r", P{1, 1}, "\tx",
       "a\rb\tx\r", 1, 1, "misplaced-tab"},
  };
  for (Units units : {Units::utf8, Units::utf16}) {
    Client client(server());
    client.initialize(offering(units));
    int n = 0;
    for (const Case& c : cases) {
      const std::string uri = "file:///cr/" + std::to_string(n++) + ".e";
      open(client, uri, c.text);
      json params = client.publication(uri);
      if (!c.typed.empty()) {
        client.notify(
            "textDocument/didChange",
            {{"textDocument", {{"uri", uri}, {"version", 2}}},
             {"contentChanges",
              {{{"range",
                 {{"start", {{"line", c.at.line}, {"character", c.at.character}}},
                  {"end", {{"line", c.at.line}, {"character", c.at.character}}}}},
                {"text", c.typed}}}}});
        params = client.publication(uri);
      }
      const auto got = published(params);
      ASSERT_EQ(got.size(), 1u) << c.why;
      EXPECT_EQ(got[0].line, c.line) << c.why;
      EXPECT_EQ(got[0].character, c.character) << c.why;
      EXPECT_EQ(got[0].code, c.code) << c.why;
      EXPECT_EQ(got, lsp_reference::expected(c.edited, units)) << c.why;
    }
  }
}

// ---- bursts ------------------------------------------------------------

TEST(OskletLsp, ChecksABurstOfChangesAFewTimes) {
  Client client(server());
  client.initialize(json::object());
  const std::string uri = "file:///burst.e";
  std::string text = "x\n";
  open(client, uri, text);
  client.publication(uri);
  client.send_raw(lsp_client::burst_of_changes(
      uri, 2, 100, text, [](int version) -> std::string {
        return version % 2 ? "a\t" : "  b\n";
      }));
  json last;
  EXPECT_LE(client.publications_until(uri, 101, last), 10);
  EXPECT_EQ(published(last), lsp_reference::expected(text, Units::utf16));
}

// Two changes in one write are read at once: the second, which ends
// exactly where the read does, is a message waiting, so they are checked
// once.
TEST(OskletLsp, ChecksTwoChangesWrittenAtOnceOnce) {
  Client client(server());
  client.initialize(json::object());
  const std::string uri = "file:///two.e";
  std::string text = "x\n";
  open(client, uri, text);
  client.publication(uri);
  const std::string both = lsp_client::burst_of_changes(uri, 2, 2, text);
  ASSERT_LE(both.size(), static_cast<std::size_t>(PIPE_BUF));  // one write
  client.send_raw(both);
  const json params = client.publication(uri);
  EXPECT_EQ(params["version"], 3);
  EXPECT_EQ(published(params), lsp_reference::expected(text, Units::utf16));
  client.wait_until_idle();
  EXPECT_FALSE(client.said_more());
}

// A burst already in the pipe when the server starts, far more than one
// read takes: every message that waits is read before checking.
TEST(OskletLsp, ChecksABurstInThePipeBeforeItStartsOnce) {
  std::string text = "x\n";
  json last;
  const int publishes = lsp_client::publishes_of_a_burst_in_the_pipe(
      server(), "file:///filled.e", 600, text, last);
  if (publishes == 0)
    GTEST_SKIP() << "no pipe can hold the burst here";
  EXPECT_LE(publishes, 2);
  EXPECT_EQ(lsp_reference::from_json(last["diagnostics"]),
            lsp_reference::expected(text, Units::utf16));
}

// ---- life cycle --------------------------------------------------------

json error_of(const json& response) {
  // A response without an error is recorded as a failure here, and null is returned, which equals
  // no code, so the caller's comparison fails as well.
  EXPECT_TRUE(response.contains("error")) << response.dump();
  return response.value("error", json::object()).value("code", json());
}

TEST(OskletLsp, AnswersEachRequestByThePhaseItComesIn) {
  Client client(server());
  // Before initialize.
  EXPECT_EQ(error_of(client.request("shutdown", nullptr)), -32002);
  EXPECT_EQ(error_of(client.request("textDocument/diagnostic",
                                    {{"textDocument", {{"uri", "file:///a"}}}})),
            -32002);
  // A refused initialize does not count as one: after these two the server is still waiting, and
  // the proper call that follows succeeds.
  EXPECT_EQ(error_of(client.request("initialize", "x")), -32602);
  EXPECT_EQ(error_of(client.request("initialize", {{"capabilities", 3}})),
            -32602);
  client.initialize(json::object());

  struct Case {
    const char* method;
    json params;
    int code;
  };
  // The standard JSON-RPC codes: -32600 for a request that is wrong at this time, such as a second
  // initialize, -32601 for an unknown method, and -32602 for params of the wrong shape.
  const Case cases[] = {
      {"initialize", {{"capabilities", json::object()}}, -32600},
      {"osklet/none", json::object(), -32601},
      {"textDocument/hover", json::object(), -32601},
      {"textDocument/diagnostic", 7, -32602},
      {"textDocument/diagnostic", {{"textDocument", {{"uri", 4}}}}, -32602},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(client.request(c.method, c.params)), c.code)
        << c.method << " " << c.params.dump();

  // Taken without a word: the next message is the answer to what follows.
  client.notify("$/cancelRequest", {{"id", 1}});
  client.notify("workspace/didChangeConfiguration", {{"settings", nullptr}});
  client.notify("workspace/didChangeConfiguration",
                {{"settings", {{"osklet", {{"x", true}}}}}});
  client.notify("osklet/unknown", json::object());
  // Sent as a bare message because here the params are left out altogether.
  client.send({{"jsonrpc", "2.0"}, {"method", "$/setTrace"}});
  EXPECT_EQ(error_of(client.request("osklet/none", nullptr)), -32601);

  // A body that is not JSON, then the server goes on.
  client.send_raw(lsp_client::framed("{not json"));
  // The length in the header still tells where the bad body ends, so the server can answer and
  // find the next message. The id could not be read, hence a null one.
  const json parse_error = client.receive();
  EXPECT_EQ(error_of(parse_error), -32700);
  EXPECT_TRUE(parse_error["id"].is_null());
  EXPECT_EQ(error_of(client.request("osklet/none", nullptr)), -32601);

  const json down = client.request("shutdown", nullptr);
  // The result must be there and be null. contains() goes first, because [] on a const json needs
  // the key to exist.
  EXPECT_TRUE(down.contains("result") && down["result"].is_null())
      << down.dump();
  // After shutdown the phase is looked at before the method: even the unknown "osklet/none", which
  // gave -32601 above, now gives -32600.
  EXPECT_EQ(error_of(client.request("shutdown", nullptr)), -32600);
  EXPECT_EQ(error_of(client.request("osklet/none", nullptr)), -32600);
  client.notify("exit", nullptr);
  const subprocess::Result r = client.finish();
  EXPECT_EQ(r.status, 0);
}

// JSON-RPC allows a null id: such a request is answered, with a null id.
TEST(OskletLsp, AnswersARequestWhoseIdIsNull) {
  Client client(server());
  auto ask_null = [&](const char* method) {
    client.send({{"jsonrpc", "2.0"}, {"id", nullptr}, {"method", method},
                 {"params", {{"capabilities", json::object()}}}});
    // A request after it: its answer must come second.
    const int after = client.ask("osklet/none", nullptr);
    const json first = client.receive();
    if (first.value("id", json()) == after) {
      ADD_FAILURE() << method << " with a null id is not answered";
      return first;
    }
    EXPECT_TRUE(first.contains("id") && first["id"].is_null()) << first.dump();
    EXPECT_EQ(client.receive()["id"], after);
    return first;
  };
  EXPECT_EQ(error_of(ask_null("shutdown")), -32002);
  EXPECT_TRUE(ask_null("initialize").contains("result"));
  EXPECT_EQ(error_of(ask_null("osklet/none")), -32601);
  const json down = ask_null("shutdown");
  EXPECT_TRUE(down.contains("result") && down["result"].is_null())
      << down.dump();
  EXPECT_EQ(client.finish().status, 0);
}

// The whole body must be JSON: what comes after a NUL byte too, which the
// parser would take for the end of its input.
TEST(OskletLsp, RefusesABodyWithANulByte) {
  using namespace std::string_literals;
  const std::string bodies[] = {
      R"({"jsonrpc":"2.0","id":1,"method":"osklet/none"})"s + '\0',
      R"({"jsonrpc":"2.0","id":1,"method":"osklet/none"})"s + '\0' + "garbage",
      R"({"jsonrpc":"2.0","id":1,"method":"osklet/none"})"s + '\0' +
          R"({"jsonrpc":"2.0","id":2,"method":"osklet/none"})",
      R"({"jsonrpc":"2.0","id":1,"method":"osklet/)"s + '\0' + R"(none"})",
  };
  Client client(server());
  client.initialize(json::object());
  for (const std::string& body : bodies) {
    client.send_raw(lsp_client::framed(body));
    const json answer = client.receive();
    EXPECT_EQ(error_of(answer), -32700) << json(body).dump();
    EXPECT_TRUE(answer["id"].is_null()) << answer.dump();
  }
  // An opening cut short by a NUL byte opens nothing.
  client.send_raw(lsp_client::framed(
      json({{"jsonrpc", "2.0"},
            {"method", "textDocument/didOpen"},
            {"params",
             {{"textDocument",
               {{"uri", "file:///nul.e"}, {"languageId", "eiffel"},
                {"version", 1}, {"text", "a\tb\n"}}}}}})
          .dump() +
      '\0'));
  EXPECT_EQ(error_of(client.receive()), -32700);
  EXPECT_EQ(error_of(client.request("textDocument/diagnostic",
                                    {{"textDocument", {{"uri", "file:///nul.e"}}}})),
            -32802);
  client.wait_until_idle();
  EXPECT_FALSE(client.said_more());
}

// After shutdown only exit means anything: an opening or a change that
// comes then is not checked.
TEST(OskletLsp, SaysNothingMoreAfterTheShutdownAnswer) {
  Client client(server());
  client.initialize(json::object());
  open(client, "file:///s.e", "a\tb\n");
  client.publication("file:///s.e");
  EXPECT_TRUE(client.request("shutdown", nullptr)["result"].is_null());
  open(client, "file:///late.e", "c\td\n");
  client.notify("textDocument/didChange",
                {{"textDocument", {{"uri", "file:///s.e"}, {"version", 2}}},
                 {"contentChanges", {{{"text", "e  f\n"}}}}});
  client.wait_until_idle();
  EXPECT_FALSE(client.said_more());
  const subprocess::Result r = client.finish();
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 0);
}

TEST(OskletLsp, EndsWithTheStatusItsLifeCycleGives) {
  struct Case {
    bool shutdown;
    bool exit;
    int status;
  };
  // Shutdown alone decides: with it the status is 0, without it 1, whether an exit or the end of
  // input comes last.
  const Case cases[] = {
      {true, true, 0}, {false, true, 1}, {true, false, 0}, {false, false, 1}};
  for (const Case& c : cases) {
    Client client(server());
    client.initialize(json::object());
    if (c.shutdown)
      client.request("shutdown", nullptr);
    if (c.exit)
      client.notify("exit", nullptr);
    // Without exit, the end of its input ends it.
    const subprocess::Result r = client.finish();
    EXPECT_EQ(r.status, c.status) << c.shutdown << c.exit;
    EXPECT_EQ(r.out, "");
  }
}

TEST(OskletLsp, EndsAtAHeaderItCannotUse) {
  std::string short_lines;
  while (short_lines.size() <= 64 * 1024)
    short_lines += "X-Line: y\r\n";
  const struct {
    std::string bytes;
    const char* error;
  } cases[] = {
      {"Content-Length: x\r\n\r\n{}", "a Content-Length that is not a number"},
      {"Content-Type: application/vscode-jsonrpc\r\n\r\n{}",
       "a header without Content-Length"},
      {"Content-Length: 268435457\r\n\r\n{}", "a Content-Length above 256 MiB"},
      {"Content-Length: 99999999999999999999\r\n\r\n{}",
       "a Content-Length that is not a number"},
      {"no header at all\r\n\r\n", "a header line without a colon"},
      {std::string(70000, 'x'), "a header longer than 64 KiB"},
      // Each line short, the whole past the limit: the limit is the whole
      // header's.
      {short_lines + "Content-Length: 2\r\n\r\n{}", "a header longer than 64 KiB"},
  };
  for (const auto& c : cases) {
    subprocess::Child child(server());
    const subprocess::Result r = child.communicate(c.bytes);
    EXPECT_EQ(r.status, 1) << c.error;
    EXPECT_EQ(r.out, "") << c.error;
    EXPECT_EQ(r.err, std::string("osklet-lsp: ") + c.error + "\n");
  }
}

// A claim within the limit is not allocated before its bytes come either:
// in 64 MiB of address space, a header that claims 256 MiB, then a few
// bytes and the end, ends the server as any cut-short input does.
TEST(OskletLsp, AllocatesForABodyAsItComes) {
#ifdef TOOLS_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer needs more address space";
#else
  // ulimit counts in KiB, so 65536 is 64 MiB. With exec the server takes the shell's place, and
  // the status and signal seen below are its own.
  subprocess::Child child(
      {{"/bin/sh", "-c", "ulimit -v 65536 && exec \"$0\" --stdio",
        OSKLET_LSP_PATH}});
  const subprocess::Result r =
      child.communicate("Content-Length: 268435456\r\n\r\n{\"jsonrpc\"");
  EXPECT_EQ(r.status, 1);
  // Status 1 with no signal is an orderly end. An allocation failure that nobody caught would end
  // the process by SIGABRT.
  EXPECT_EQ(r.signal, 0);
#endif
}

// A large publish is written as it is made, with no copy: under a limit on
// its memory that leaves room for the publish once but not twice, it goes
// out whole. Under a lower one it cannot be made: that is told, and the
// server goes on.
TEST(OskletLsp, PublishesALargeListWithinTheMemoryItTakes) {
#ifdef TOOLS_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer needs more address space";
#else
  // Eight faults a line: 131,072 in all, some 23 MiB of diagnostics.
  std::string text;
  for (int i = 0; i < 16384; ++i)
    text += "x\tx\tx\tx\tx\tx\tx\tx\t\n";
  struct Case {
    int kib;  // of address space
    bool published;
  };
  // The server's address space peaks near 35 MB with this publish, and
  // near 53 MB where it is copied to be written.
  for (const Case c : {Case{44000, true}, Case{22000, false}}) {
    Client client({{"/bin/sh", "-c",
                    "ulimit -v " + std::to_string(c.kib) +
                        " && exec \"$0\" --stdio",
                    OSKLET_LSP_PATH}});
    client.initialize(json::object());
    open(client, "file:///dense.e", text);
    client.wait_until_idle();
    const int id = client.ask("osklet/none", nullptr);
    std::string body = client.receive_body();
    if (c.published) {
      ASSERT_NE(body.find("textDocument/publishDiagnostics"), std::string::npos)
          << c.kib << " KiB: " << body.substr(0, 200);
      EXPECT_TRUE(json::accept(body));
      std::size_t faults = 0;
      for (std::size_t at = 0;
           (at = body.find("\"misplaced-tab\"", at)) != std::string::npos;
           ++at)
        ++faults;
      EXPECT_EQ(faults, 8u * 16384);
      body = client.receive_body();
    }
    EXPECT_EQ(json::parse(body)["id"], id) << c.kib << " KiB";
    EXPECT_TRUE(client.request("shutdown", nullptr).contains("result"));
    const subprocess::Result r = client.finish();
    EXPECT_EQ(r.status, 0) << c.kib << " KiB";
    EXPECT_EQ(r.signal, 0) << c.kib << " KiB";
    EXPECT_EQ(r.err, c.published ? ""
                                 : "osklet-lsp: out of memory while checking "
                                   "file:///dense.e\n")
        << c.kib << " KiB";
  }
#endif
}

// A message the server has no memory to read is told, and the document it
// changed is dropped, as for an unreadable one: found without reading the
// text where its uri comes first, every open document where it cannot be
// found. A request is answered with an error. The server goes on: it
// answers, and publishes for the documents it kept.
TEST(OskletLsp, GoesOnPastAMessageItHasNoMemoryToRead) {
#ifdef TOOLS_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer needs more address space";
#else
  // 30 MiB of JSON, in the 78 MiB the server is given: enough to hold it,
  // not to parse it.
  std::string line(62, 'x');
  line += "\\t";
  std::string text;
  while (text.size() < (30u << 20))
    text += line;
  const std::string change =
      R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":)";
  const std::string a_first =
      change + R"({"textDocument":{"uri":"file:///a.e","version":2},)"
               R"("contentChanges":[{"text":)";
  struct Case {
    const char* what;
    // The body: `before`, then the text `texts` times as one string, then
    // `after`.
    std::string before;
    int texts;
    std::string after;
    std::vector<std::string> dropped;
    int id;  // of a request, which is answered with an error
  };
  const Case cases[] = {
      {"a change whose uri comes first", a_first, 1, "}]}}",
       {"file:///a.e"}, 0},
      {"a change whose uri comes first, too large to be held", a_first, 4,
       "}]}}", {"file:///a.e"}, 0},
      {"a change whose text comes first",
       change + R"({"contentChanges":[{"text":)", 1,
       R"(}],"textDocument":{"uri":"file:///a.e","version":2}}})",
       {"file:///a.e", "file:///b.e"}, 0},
      {"an opening whose uri comes first",
       R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":)"
       R"({"textDocument":{"uri":"file:///c.e","languageId":"eiffel",)"
       R"("version":1,"text":)",
       1, "}}}", {"file:///c.e"}, 0},
      {"a request",
       R"({"jsonrpc":"2.0","id":77,"method":"textDocument/formatting",)"
       R"("params":{"textDocument":{"uri":"file:///a.e"},)"
       R"("options":{"tabSize":4,"insertSpaces":true,"x":)",
       1, "}}}", {}, 77},
  };
  for (const Case& c : cases) {
    Client client({{"/bin/sh", "-c", "ulimit -v 80000 && exec \"$0\" --stdio",
                    OSKLET_LSP_PATH}});
    client.initialize(json::object());
    for (const char* uri : {"file:///a.e", "file:///b.e"}) {
      open(client, uri, "a\tb\n");
      client.publication(uri);
    }
    {
      std::string body = c.before + '"';
      for (int i = 0; i < c.texts; ++i)
        body += text;
      body += '"' + c.after;
      client.send_raw(lsp_client::framed(body));
    }
    if (c.id != 0) {
      const json answer = client.receive();
      EXPECT_EQ(answer["id"], c.id) << c.what << ": " << answer.dump();
      EXPECT_EQ(error_of(answer), -32603) << c.what;
    }
    EXPECT_EQ(error_of(client.request("osklet/none", nullptr)), -32601)
        << c.what;

    // A change to each: only those kept are published.
    std::string changes;
    for (const char* uri : {"file:///a.e", "file:///b.e", "file:///c.e"})
      changes += lsp_client::framed(
          json({{"jsonrpc", "2.0"},
                {"method", "textDocument/didChange"},
                {"params",
                 {{"textDocument", {{"uri", uri}, {"version", 9}}},
                  {"contentChanges", {{{"text", "c  d\n"}}}}}}})
              .dump());
    client.send_raw(changes);
    client.wait_until_idle();
    std::vector<std::string> published_uris;
    while (client.said_more()) {
      const json message = client.receive();
      EXPECT_EQ(message.value("method", ""), "textDocument/publishDiagnostics")
          << c.what;
      published_uris.push_back(message["params"].value("uri", ""));
    }
    std::vector<std::string> kept;
    for (const char* uri : {"file:///a.e", "file:///b.e"})
      if (std::find(c.dropped.begin(), c.dropped.end(), uri) ==
          c.dropped.end())
        kept.push_back(uri);
    EXPECT_EQ(published_uris, kept) << c.what;

    EXPECT_TRUE(client.request("shutdown", nullptr).contains("result"))
        << c.what;
    client.notify("exit", nullptr);
    const subprocess::Result r = client.finish();
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.signal, 0) << c.what;
    EXPECT_NE(r.err.find("osklet-lsp: out of memory while reading a message\n"),
              std::string::npos)
        << c.what << ": " << r.err;
    for (const char* uri : {"file:///a.e", "file:///b.e", "file:///c.e"}) {
      const bool dropped = std::find(c.dropped.begin(), c.dropped.end(),
                                     uri) != c.dropped.end();
      EXPECT_EQ(r.err.find(std::string("osklet-lsp: dropped ") + uri +
                           " until it is opened again\n") != std::string::npos,
                dropped)
          << c.what << ": " << uri << "\n" << r.err;
    }
  }
#endif
}

// A change read whole that then cannot be made for want of memory leaves
// its document out of step with the editor's: it is dropped, and the
// server goes on. The document grows by 2 MiB a change until its text
// cannot grow in 39 MiB.
TEST(OskletLsp, DropsADocumentWhoseChangeHasNoMemoryToBeMade) {
#ifdef TOOLS_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer needs more address space";
#else
  Client client({{"/bin/sh", "-c", "ulimit -v 40000 && exec \"$0\" --stdio",
                  OSKLET_LSP_PATH}});
  client.initialize(json::object());
  open(client, "file:///g.e", "");
  client.publication("file:///g.e");
  std::string lines;
  while (lines.size() < (2u << 20))
    lines += "x\n";
  const auto insert = [&](int version) {
    client.notify("textDocument/didChange",
                  {{"textDocument", {{"uri", "file:///g.e"}, {"version", version}}},
                   {"contentChanges",
                    {{{"range",
                       {{"start", {{"line", 0}, {"character", 0}}},
                        {"end", {{"line", 0}, {"character", 0}}}}},
                      {"text", lines}}}}});
    client.wait_until_idle();
  };
  int version = 2;
  for (insert(version); client.said_more(); insert(++version)) {
    ASSERT_LT(version, 40) << "the text grew past what 39 MiB can hold";
    EXPECT_EQ(client.publication("file:///g.e")["version"], version);
  }
  // The change that failed is not published; neither is a later one, which
  // would go to a text without it.
  client.notify("textDocument/didChange",
                {{"textDocument", {{"uri", "file:///g.e"}, {"version", 50}}},
                 {"contentChanges", {{{"text", "a\tb\n"}}}}});
  client.wait_until_idle();
  EXPECT_FALSE(client.said_more());
  EXPECT_EQ(error_of(client.request("osklet/none", nullptr)), -32601);
  open(client, "file:///g.e", "c\td\n", 51);
  EXPECT_EQ(published(client.publication("file:///g.e")).size(), 1u);

  EXPECT_TRUE(client.request("shutdown", nullptr).contains("result"));
  client.notify("exit", nullptr);
  const subprocess::Result r = client.finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.err,
            "osklet-lsp: textDocument/didChange ignored: out of memory\n"
            "osklet-lsp: dropped file:///g.e until it is opened again\n"
            "osklet-lsp: a change to a document that is not open: "
            "file:///g.e\n");
#endif
}

// ---- what editors send that JSON parsers refuse ------------------------

TEST(OskletLsp, TakesAnUnpairedSurrogateAsOneReplacementCharacter) {
  struct Case {
    const char* escaped;  // the text's JSON, between the quotes
    std::uint64_t utf8, utf16;  // where its tab is
  };
  // A replacement character is three bytes in UTF-8 and one unit in UTF-16. In the first case the
  // tab comes after a, the replacement and b: 1 + 3 + 1 = 5 bytes, or 3 units. In the last the
  // column starts again after \n, so just the two surrogates behind it count: 6 bytes, or 2 units.
  const Case cases[] = {
      {R"(a\ud800b\tc)", 5, 3},
      {R"(a\udc00b\tc)", 5, 3},
      {R"(\udbff\udbff\tc)", 6, 2},
      {R"(\ud83d\ude00x\tc)", 5, 3},  // a pair is one four-byte character
      {R"(\ud800\n\ud800\ud800\tc)", 6, 2},
  };
  for (Units units : {Units::utf8, Units::utf16}) {
    Client client(server());
    client.initialize(offering(units));
    for (const Case& c : cases) {
      // Put together as text, so that the escapes reach the server as written and do not pass
      // through the client's own JSON library.
      client.send_raw(lsp_client::framed(
          std::string(R"({"jsonrpc":"2.0","method":"textDocument/didOpen",)"
                      R"("params":{"textDocument":{"uri":"file:///s.e",)"
                      R"("languageId":"eiffel","version":1,"text":")") +
          c.escaped + R"("}}})"));
      const auto got = published(client.publication("file:///s.e"));
      ASSERT_EQ(got.size(), 1u) << c.escaped;
      EXPECT_EQ(got[0].character, units == Units::utf8 ? c.utf8 : c.utf16)
          << c.escaped;
    }
  }
}

// A change the parser refuses (bytes that are not UTF-8) is answered with
// -32700, and its document is dropped: nothing is published for it, not
// even after a later change, until it is opened again.
TEST(OskletLsp, DropsADocumentWhoseChangeCannotBeRead) {
  Client client(server());
  client.initialize(json::object());
  open(client, "file:///bad.e", "a\tb\n");
  client.publication("file:///bad.e");
  open(client, "file:///good.e", "c\td\n");
  client.publication("file:///good.e");

  // The \xff stands in an ordinary literal between two raw ones, since a raw literal would send
  // the backslash and letters instead of the byte.
  client.send_raw(lsp_client::framed(
      R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":)"
      R"({"textDocument":{"uri":"file:///bad.e","version":2},)"
      R"("contentChanges":[{"text":")" "\xff" R"(  x"}]}})"));
  EXPECT_EQ(error_of(client.receive()), -32700);

  // Changes to both in one burst: the dropped document would come first.
  auto change = [](const char* uri, int version) {
    // A whole-text change with a double space in it: a server that still held the document would
    // have a fault to publish for it.
    return lsp_client::framed(
        json({{"jsonrpc", "2.0"},
              {"method", "textDocument/didChange"},
              {"params",
               {{"textDocument", {{"uri", uri}, {"version", version}}},
                {"contentChanges", {{{"text", "e  f\n"}}}}}}})
            .dump());
  };
  client.send_raw(change("file:///bad.e", 3) + change("file:///good.e", 3));
  // receive() takes whatever message is next, so a publication for bad.e ahead of this one would
  // be seen here.
  const json next = client.receive();
  EXPECT_EQ(next["params"]["uri"], "file:///good.e") << next.dump();

  // Opening brings the full text again, so the server no longer depends on the change it could not
  // read.
  open(client, "file:///bad.e", "g\th\n", 4);
  const json reopened = client.publication("file:///bad.e");
  EXPECT_EQ(reopened["version"], 4);
  EXPECT_EQ(published(reopened).size(), 1u);
  const subprocess::Result r = client.finish();
  EXPECT_NE(r.err.find("osklet-lsp: "), std::string::npos);
}

// A change without a version, or whose changes are no list, cannot be
// applied: its document is dropped as for an unreadable one, so that a
// later change does not go to an old text.
TEST(OskletLsp, DropsADocumentWhoseChangeCannotBeApplied) {
  const json bad[] = {
      {{"textDocument", {{"uri", "file:///v.e"}}},
       {"contentChanges", {{{"text", "x  y\n"}}}}},
      {{"textDocument", {{"uri", "file:///v.e"}, {"version", nullptr}}},
       {"contentChanges", {{{"text", "x  y\n"}}}}},
      {{"textDocument", {{"uri", "file:///v.e"}, {"version", "2"}}},
       {"contentChanges", {{{"text", "x  y\n"}}}}},
      {{"textDocument", {{"uri", "file:///v.e"}, {"version", 2}}}},
      {{"textDocument", {{"uri", "file:///v.e"}, {"version", 2}}},
       {"contentChanges", {{"text", "x  y\n"}}}},
  };
  for (const json& params : bad) {
    Client client(server());
    client.initialize(json::object());
    open(client, "file:///v.e", "a\tb\n");
    client.publication("file:///v.e");
    client.notify("textDocument/didChange", params);
    client.notify(
        "textDocument/didChange",
        {{"textDocument", {{"uri", "file:///v.e"}, {"version", 3}}},
         {"contentChanges",
          {{{"range",
             {{"start", {{"line", 0}, {"character", 0}}},
              {"end", {{"line", 0}, {"character", 0}}}}},
            {"text", "c\t"}}}}});
    client.wait_until_idle();
    EXPECT_FALSE(client.said_more()) << params.dump();
    open(client, "file:///v.e", "d  e\n", 4);
    const json reopened = client.publication("file:///v.e");
    EXPECT_EQ(reopened["version"], 4);
    EXPECT_EQ(published(reopened),
              lsp_reference::expected("d  e\n", Units::utf16));
    const subprocess::Result r = client.finish();
    EXPECT_NE(r.err.find("dropped file:///v.e"), std::string::npos) << r.err;
  }
}

// A good change and an unreadable one to the same document in one write:
// the document is dropped before anything is published, so nothing is.
TEST(OskletLsp, PublishesNothingForADocumentDroppedInTheSameBurst) {
  Client client(server());
  client.initialize(json::object());
  open(client, "file:///d.e", "a\tb\n");
  client.publication("file:///d.e");
  client.send_raw(
      lsp_client::framed(
          json({{"jsonrpc", "2.0"},
                {"method", "textDocument/didChange"},
                {"params",
                 {{"textDocument", {{"uri", "file:///d.e"}, {"version", 2}}},
                  {"contentChanges", {{{"text", "c  d\n"}}}}}}})
              .dump()) +
      lsp_client::framed(
          R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":)"
          R"({"textDocument":{"uri":"file:///d.e","version":3},)"
          R"("contentChanges":[{"text":")" "\xff" R"("}]}})"));
  EXPECT_EQ(error_of(client.receive()), -32700);
  client.wait_until_idle();
  // The next message is the answer to this.
  EXPECT_EQ(error_of(client.request("osklet/none", nullptr)), -32601);
}

TEST(OskletLsp, IgnoresARangeOfTheWrongShapeOrBackwards) {
  // In turn: backwards on one line, backwards over two lines, a negative line, a fractional
  // character, a missing character, a start that is a string, and a range that is a string.
  const json ranges[] = {
      {{"start", {{"line", 0}, {"character", 3}}},
       {"end", {{"line", 0}, {"character", 1}}}},
      {{"start", {{"line", 1}, {"character", 0}}},
       {"end", {{"line", 0}, {"character", 9}}}},
      {{"start", {{"line", -1}, {"character", 0}}},
       {"end", {{"line", 0}, {"character", 0}}}},
      {{"start", {{"line", 0}, {"character", 1.5}}},
       {"end", {{"line", 0}, {"character", 2}}}},
      {{"start", {{"line", 0}}}, {"end", {{"line", 0}, {"character", 2}}}},
      {{"start", "0:0"}, {"end", {{"line", 0}, {"character", 2}}}},
      "whole",
  };
  Client client(server());
  client.initialize(json::object());
  const std::string uri = "file:///shape.e";
  open(client, uri, "ab\tc\n");
  client.publication(uri);
  int version = 1;
  for (const json& range : ranges) {
    ++version;
    // The bad change is ignored; the good one after it is applied.
    client.notify(
        "textDocument/didChange",
        {{"textDocument", {{"uri", uri}, {"version", version}}},
         {"contentChanges",
          {{{"range", range}, {"text", "  "}},
           {{"range",
             {{"start", {{"line", 1}, {"character", 0}}},
              {"end", {{"line", 1}, {"character", 0}}}}},
            {"text", "x"}}}}});
    const json params = client.publication(uri);
    EXPECT_EQ(params["version"], version);
    // Version 2 has put in one x, version 3 two, and so on: hence version - 1 of them on the
    // second line. The two spaces of the bad changes must not appear.
    const std::string text = "ab\tc\n" + std::string(version - 1, 'x');
    EXPECT_EQ(published(params), lsp_reference::expected(text, Units::utf16))
        << range.dump();
  }
  const subprocess::Result r = client.finish();
  // One line on standard error for each ignored change, seven in all. The good changes add none.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'),
            static_cast<long>(std::size(ranges)))
      << r.err;
}

TEST(OskletLsp, PublishesAnEmptyListForAClosedDocument) {
  Client client(server());
  client.initialize(json::object());
  open(client, "file:///c.e", "a\tb\n");
  EXPECT_EQ(published(client.publication("file:///c.e")).size(), 1u);
  client.notify("textDocument/didClose",
                {{"textDocument", {{"uri", "file:///c.e"}}}});
  // The empty list makes the editor clear the marks it still shows. It has no version, as the
  // document is no longer open.
  const json params = client.publication("file:///c.e");
  EXPECT_EQ(params["diagnostics"], json::array());
  EXPECT_FALSE(params.contains("version"));
}

// ---- pulled diagnostics ------------------------------------------------

TEST(OskletLsp, AnswersPullsWhenTheClientPulls) {
  Client client(server());
  const json result = client.initialize(
      {{"textDocument", {{"diagnostic", {{"dynamicRegistration", false}}}}}});
  EXPECT_EQ(result["capabilities"]["diagnosticProvider"],
            json({{"interFileDependencies", false},
                  {"workspaceDiagnostics", false}}));
  const std::string uri = "file:///p.e";
  open(client, uri, "a\tb\n");
  auto pull = [&](json previous) {
    json params = {{"textDocument", {{"uri", uri}}}};
    if (!previous.is_null())
      params["previousResultId"] = previous;
    // No push comes first: the next message is the answer.
    return client.request("textDocument/diagnostic", params)["result"];
  };
  const json first = pull(nullptr);
  EXPECT_EQ(first["kind"], "full");
  EXPECT_EQ(lsp_reference::from_json(first["items"]),
            lsp_reference::expected("a\tb\n", Units::utf16));
  const json again = pull(first["resultId"]);
  EXPECT_EQ(again, json({{"kind", "unchanged"},
                         {"resultId", first["resultId"]}}));
  client.notify("textDocument/didChange",
                {{"textDocument", {{"uri", uri}, {"version", 2}}},
                 {"contentChanges", {{{"text", "a  b\tc\n"}}}}});
  const json changed = pull(first["resultId"]);
  EXPECT_EQ(changed["kind"], "full");
  EXPECT_NE(changed["resultId"], first["resultId"]);
  EXPECT_EQ(lsp_reference::from_json(changed["items"]),
            lsp_reference::expected("a  b\tc\n", Units::utf16));
  const json closed = client.request(
      "textDocument/diagnostic",
      {{"textDocument", {{"uri", "file:///never-opened.e"}}}});
  EXPECT_EQ(error_of(closed), -32802);
  // A client that pulls gets nothing pushed, also when it closes one.
  client.notify("textDocument/didClose", {{"textDocument", {{"uri", uri}}}});
  client.wait_until_idle();
  EXPECT_FALSE(client.said_more());
  EXPECT_EQ(error_of(client.request("textDocument/diagnostic",
                                    {{"textDocument", {{"uri", uri}}}})),
            -32802);
}

// ---- the client's end --------------------------------------------------

// A client killed outright (as eglot kills its server's client side after
// shutdown) leaves no server running: its input ends, and so does it.
TEST(OskletLsp, EndsWhenItsClientIsKilled) {
  // The server, orphaned, becomes this process's child to wait for.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  // Carries the server's pid out of the forked client, as the test itself did not start that
  // process and has to wait for it by number.
  int pid_pipe[2];
  ASSERT_EQ(pipe(pid_pipe), 0);
  const pid_t client = fork();
  ASSERT_GE(client, 0);
  if (client == 0) {
    close(pid_pipe[0]);
    Client inner(server());
    // Finished before the pid is written, so the server is known to be up and initialized when the
    // client is killed.
    inner.initialize(json::object());
    const pid_t pid = inner.child().pid();
    // _exit leaves without running the test program's exit handlers a second time in this copy of
    // it.
    if (write(pid_pipe[1], &pid, sizeof pid) != sizeof pid)
      _exit(3);
    // Stays alive, and with it the server's input stays open, until the SIGKILL. This branch must
    // not return into the test runner.
    for (;;)
      pause();
  }
  // With its own copy of the write end open, the parent could not see an end of file if the client
  // died before writing.
  close(pid_pipe[1]);
  pid_t server_pid = 0;
  ASSERT_EQ(read(pid_pipe[0], &server_pid, sizeof server_pid),
            static_cast<ssize_t>(sizeof server_pid));
  close(pid_pipe[0]);
  kill(client, SIGKILL);
  int status = 0;
  // The client is waited for first: once it is dead the server has passed to this process, and the
  // second waitpid can find it.
  ASSERT_EQ(waitpid(client, &status, 0), client);
  ASSERT_EQ(waitpid(server_pid, &status, 0), server_pid);
  EXPECT_TRUE(WIFEXITED(status));
  // The input ended without a shutdown, so the status is 1, as in the last case of
  // EndsWithTheStatusItsLifeCycleGives.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // Put back, so that later tests in this process do not inherit orphans.
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// ---- the command line --------------------------------------------------

TEST(OskletLsp, ShowsItsHelpAndVersionAndRefusesOtherArguments) {
  const subprocess::Result help = subprocess::run({OSKLET_LSP_PATH, "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: osklet-lsp [--stdio]\n", 0), 0u);
  const subprocess::Result version =
      subprocess::run({OSKLET_LSP_PATH, "--version"});
  EXPECT_EQ(version.status, 0);
  // TOOLS_VERSION has to be a string literal here, as it is joined to its neighbours at compile
  // time. A search from position 0 that gives 0 means the output starts with this text.
  EXPECT_EQ(version.out.rfind("osklet-lsp " TOOLS_VERSION "\nCopyright", 0),
            0u);
  const subprocess::Result wrong = subprocess::run({OSKLET_LSP_PATH, "-x"});
  // Status 2 marks a wrong command line, apart from the 1 of a session that ended badly. Nothing
  // goes to standard output, where a client would expect protocol messages.
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err,
            "osklet-lsp: unknown argument -x\nSee osklet-lsp --help.\n");
}

}  // namespace
