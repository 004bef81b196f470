/*
 * Runs outline_of on whole, cut and malformed message bodies and compares how far the reading went
 * and which of the id, method and uri it kept. The bodies sit in one table that a single loop
 * walks, so a new case is one more row. A second test calls changes_a_document directly, since its
 * answer decides whether outline_of waits for a uri or for an id.
 */
#include "osklet-lsp/message_outline.h"

#include <gtest/gtest.h>

namespace {

using osklet_lsp::Outline;
using osklet_lsp::outline_of;
using nlohmann::json;
using E = Outline::End;

// The order of members matters in these bodies: reading stops at the value that completes what is
// sought, so the same members in another order can leave a different outline.
TEST(MessageOutline, FindsTheIdMethodAndUriOnTheirPathsOnly) {
  struct Case {
    std::string body;
    E end;
    const char* method;  // nullptr: not found
    const char* uri;
    json id;  // discarded: not found
  };
  // A null id is a real id here, so null cannot stand for a missing one. A discarded value can,
  // because no id read from JSON is ever discarded.
  const json none(json::value_t::discarded);
  // A row expects `enough` when the sought values all came, even if the body ends right after
  // them. With id 1.5 the float is not kept as an id, so the reader goes on to the end and the row
  // expects `whole`. The shutdown row with id "seven" expects the uri "u" too: it is kept in
  // passing, as the id comes after it.
  const Case cases[] = {
      {R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":)"
       R"({"textDocument":{"uri":"file:///a.e","text":"x"}}})",
       E::enough, "textDocument/didOpen", "file:///a.e", none},
      // The text before the uri, the method after the params.
      {R"({"params":{"textDocument":{"text":"x\t","version":2,)"
       R"("uri":"file:///b.e"}},"method":"textDocument/didChange"})",
       E::enough, "textDocument/didChange", "file:///b.e", none},
      // A uri anywhere else is not the text document's.
      {R"({"method":"textDocument/didChange","uri":"top","params":)"
       R"({"uri":"params","other":{"textDocument":{"uri":"deep"}},)"
       R"("contentChanges":[{"textDocument":{"uri":"in an array"}}],)"
       R"("textDocument":{"range":{"uri":"range"},"uri":"file:///c.e"}}})",
       E::enough, "textDocument/didChange", "file:///c.e", none},
      {R"({"textDocument":{"uri":"top"},"method":"textDocument/didOpen",)"
       R"("params":{}})",
       E::whole, "textDocument/didOpen", nullptr, none},
      // A request is known once its id and method are.
      {R"({"id":7,"method":"textDocument/formatting","params":)"
       R"({"textDocument":{"uri":"file:///d.e"}}})",
       E::enough, "textDocument/formatting", nullptr, 7},
      {R"({"method":"shutdown","params":{"textDocument":{"uri":"u"}},)"
       R"("id":"seven"})",
       E::enough, "shutdown", "u", "seven"},
      {R"({"id":null,"method":"shutdown"})", E::enough, "shutdown", nullptr,
       nullptr},
      // Ids that are no ids, and ids below the top.
      {R"({"id":1.5,"method":"shutdown","params":{"id":2}})", E::whole,
       "shutdown", nullptr, none},
      {R"({"id":[3],"method":"shutdown"})", E::whole, "shutdown", nullptr,
       none},
      {R"({"method":"initialized","params":{}})", E::whole, "initialized",
       nullptr, none},
      {R"({"method":3,"params":{"textDocument":{"uri":"u"}}})", E::whole,
       nullptr, "u", none},
      {R"([{"method":"textDocument/didOpen"}])", E::whole, nullptr, nullptr,
       none},
      {R"("textDocument/didOpen")", E::whole, nullptr, nullptr, none},
      // What comes after all that is sought is not read.
      {R"({"method":"textDocument/didOpen","params":{"textDocument":)"
       R"({"uri":"file:///e.e","text":")" "\xff" R"(x"}}})",
       E::enough, "textDocument/didOpen", "file:///e.e", none},
      {R"({"method":"textDocument/didOpen","params":{"textDocument":)"
       R"({"uri":"file:///f.e","text":"cut sh)",
       E::enough, "textDocument/didOpen", "file:///f.e", none},
      // Cut, or not JSON, before it.
      {R"({"method":"textDocument/didOpen","params":{"textDocument":)"
       R"({"text":"cut sh)",
       E::broken, "textDocument/didOpen", nullptr, none},
      {R"({"method":"textDocument/didChange","params":{"textDocument":)"
       R"({"text":")" "\xff" R"(","uri":"file:///g.e"}}})",
       E::broken, "textDocument/didChange", nullptr, none},
      {R"({"params":{"textDocument":{"uri":"file:///h.e"}},"meth)", E::broken,
       nullptr, "file:///h.e", none},
      {"", E::broken, nullptr, nullptr, none},
  };
  for (const Case& c : cases) {
    const Outline o = outline_of(c.body);
    EXPECT_EQ(o.end, c.end) << c.body;
    // The same placeholder on both sides lets a missing method match a nullptr in the table, and
    // the comparison is by content, as value_or gives a std::string.
    EXPECT_EQ(o.method.value_or("(none)"), c.method ? c.method : "(none)")
        << c.body;
    EXPECT_EQ(o.uri.value_or("(none)"), c.uri ? c.uri : "(none)") << c.body;
    EXPECT_EQ(o.id.has_value(), !c.id.is_discarded()) << c.body;
    // The check above does not stop the test when it fails, so the id is read only if there is
    // one. Numbers compare by value: the table's signed 7 equals the unsigned 7 that the parser
    // delivers.
    if (o.id && !c.id.is_discarded()) {
      EXPECT_EQ(*o.id, c.id) << c.body;
    }
  }
}

TEST(MessageOutline, KnowsTheMethodsThatChangeADocument) {
  EXPECT_TRUE(osklet_lsp::changes_a_document("textDocument/didOpen"));
  EXPECT_TRUE(osklet_lsp::changes_a_document("textDocument/didChange"));
  // The match is exact and minds case, so didopen is refused just as the empty method is.
  for (const char* other : {"textDocument/didClose", "textDocument/didSave",
                            "textDocument/didopen", "initialize", ""})
    EXPECT_FALSE(osklet_lsp::changes_a_document(other)) << other;
}

}  // namespace
