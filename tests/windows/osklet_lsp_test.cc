// osklet-lsp.exe end to end under Wine, driven by the scripted client: its
// standard streams are binary, so Content-Length counts the bytes that
// cross the pipe both ways, CR LF inside a body included, and positions
// come out as on POSIX.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/lsp_client.h"
#include "tests/support/lsp_reference.h"
#include "tests/windows/wine_support.h"

namespace {

using lsp_client::Client;
using lsp_client::json;
using lsp_reference::Units;

subprocess::Options server() {
  return wine_support::wine({OSKLET_LSP_EXE, "--stdio"});
}

// `message` as JSON with CR LF and indentation between its tokens: a text
// mode on either side would count it wrong.
std::string spread(const json& message) {
  std::string body;
  for (char c : message.dump(1))
    body += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return lsp_client::framed(body);
}

TEST(WindowsOskletLsp, SpeaksTheProtocolInBinary) {
  Client client(server());
  client.send_raw(spread({{"jsonrpc", "2.0"},
                          {"id", 1},
                          {"method", "initialize"},
                          {"params", {{"capabilities", json::object()}}}}));
  const json response = client.response(1);
  ASSERT_EQ(response["result"]["capabilities"]["positionEncoding"], "utf-16")
      << response.dump();

  const std::string uri = "file:///c%3A/Users/Ren%C3%A9/caf%C3%A9.e";
  const std::string text =
      "class CAF\xC3\x89\r\n\tx := \"\xF0\x9D\x84\x9E\"\t-- a\r\n"
      "\ty\xE2\x82\xAC  z\r\nend\r\n";
  client.send_raw(spread(
      {{"jsonrpc", "2.0"},
       {"method", "textDocument/didOpen"},
       {"params",
        {{"textDocument",
          {{"uri", uri}, {"languageId", "eiffel"}, {"version", 3},
           {"text", text}}}}}}));
  json params = client.publication(uri);
  EXPECT_EQ(params["version"], 3);
  EXPECT_EQ(lsp_reference::from_json(params["diagnostics"]),
            lsp_reference::expected(text, Units::utf16));
  EXPECT_EQ(params["diagnostics"].size(), 2u);

  // An edit after the four-byte letter, in UTF-16 units.
  client.send_raw(spread(
      {{"jsonrpc", "2.0"},
       {"method", "textDocument/didChange"},
       {"params",
        {{"textDocument", {{"uri", uri}, {"version", 4}}},
         {"contentChanges",
          {{{"range",
             {{"start", {{"line", 1}, {"character", 9}}},
              {"end", {{"line", 1}, {"character", 9}}}}},
            {"text", "  "}}}}}}}));
  params = client.publication(uri);
  EXPECT_EQ(params["version"], 4);
  std::string edited = text;
  edited.insert(edited.find("\"\t-- a"), "  ");
  EXPECT_EQ(lsp_reference::from_json(params["diagnostics"]),
            lsp_reference::expected(edited, Units::utf16));

  EXPECT_TRUE(client.request("shutdown", nullptr)["result"].is_null());
  client.notify("exit", nullptr);
  const subprocess::Result r = client.finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
}

TEST(WindowsOskletLsp, EndsAtTheEndOfItsInputOrABadHeader) {
  {
    Client client(server());
    client.initialize(json::object());
    EXPECT_EQ(client.finish().status, 1);
  }
  subprocess::Child child(server());
  const subprocess::Result r = child.communicate("Content-Length: x\r\n\r\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("osklet-lsp: ", 0), 0u) << r.err;
}

}  // namespace
