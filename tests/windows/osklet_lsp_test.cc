// osklet-lsp.exe end to end under Wine, driven by the scripted client: its
// standard streams are binary, so Content-Length counts the bytes that
// cross the pipe both ways, CR LF inside a body included, and positions
// come out as on POSIX.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/lsp_client.h"
#include "tests/support/lsp_reference.h"
#include "tests/support/temp_tree.h"
#include "tests/windows/wine_support.h"

namespace {

using lsp_client::Client;
using lsp_client::json;
using lsp_reference::Units;

subprocess::Options server_with(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), OSKLET_LSP_EXE);
  return wine_support::wine(std::move(arguments));
}

subprocess::Options server() { return server_with({"--stdio"}); }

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

// "/?" is the help, as for every Windows program.
TEST(WindowsOskletLsp, SlashQuestionShowsTheHelp) {
  subprocess::Child help_child(server_with({"--help"}));
  const subprocess::Result help = help_child.communicate();
  ASSERT_EQ(help.status, 0);
  ASSERT_NE(help.out.find("usage: osklet-lsp"), std::string::npos);
  subprocess::Child child(server_with({"/?"}));
  const subprocess::Result r = child.communicate();
  EXPECT_EQ(r.out, help.out);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// A burst already in the pipe when the server starts: Wine's pipes cannot
// be looked into, so what has come is read ahead, and the burst is checked
// once or twice as on Linux, not once for each read.
TEST(WindowsOskletLsp, ChecksABurstInThePipeBeforeItStartsOnce) {
  std::string text = "x\n";
  json last;
  const int publishes = lsp_client::publishes_of_a_burst_in_the_pipe(
      server(), "file:///c%3A/filled.e", 600, text, last);
  if (publishes == 0)
    GTEST_SKIP() << "no pipe can hold the burst here";
  EXPECT_LE(publishes, 2);
  EXPECT_EQ(lsp_reference::from_json(last["diagnostics"]),
            lsp_reference::expected(text, Units::utf16));
}

// Messages that open and change a document, then the end: no shutdown.
std::string session_without_shutdown() {
  const auto message = [](const json& m) {
    return lsp_client::framed(m.dump());
  };
  return message({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"},
                  {"params", {{"capabilities", json::object()}}}}) +
         message({{"jsonrpc", "2.0"}, {"method", "initialized"},
                  {"params", json::object()}}) +
         message({{"jsonrpc", "2.0"},
                  {"method", "textDocument/didOpen"},
                  {"params",
                   {{"textDocument",
                     {{"uri", "file:///c%3A/f.e"}, {"languageId", "eiffel"},
                      {"version", 1}, {"text", "a\tb\n"}}}}}}) +
         message({{"jsonrpc", "2.0"},
                  {"method", "textDocument/didChange"},
                  {"params",
                   {{"textDocument",
                     {{"uri", "file:///c%3A/f.e"}, {"version", 2}}},
                    {"contentChanges", {{{"text", "c  d\n"}}}}}}});
}

// A file as standard input is all there: every message in it waits, so
// the server says on Windows what it says on Linux, which is only the
// answer to initialize before the end.
TEST(WindowsOskletLsp, TakesAFileAsInputAsOnLinux) {
  temp_tree::Tree tree;
  tree.file("session.lsp", session_without_shutdown());
  const std::string file = tree.at("session.lsp");
  const auto run_on = [&](subprocess::Options options) {
    const int in = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(in, 0);
    options.in = in;
    subprocess::Child child(options);
    close(in);
    return child.communicate();
  };
  const subprocess::Result linux_run =
      run_on(subprocess::Options({OSKLET_LSP_LINUX, "--stdio"}));
  ASSERT_EQ(linux_run.status, 1);
  ASSERT_EQ(linux_run.out.find("publishDiagnostics"), std::string::npos);
  const subprocess::Result windows_run = run_on(server());
  EXPECT_EQ(windows_run.out, linux_run.out);
  EXPECT_EQ(windows_run.status, linux_run.status);
  EXPECT_EQ(windows_run.err, "");
}

// On a pipe of Windows' own, the end of the input after shutdown is a
// broken pipe: the end, with status 0, not an error.
TEST(WindowsOskletLsp, EndsWithStatusZeroAtABrokenPipeAfterShutdown) {
  temp_tree::Tree tree;
  tree.file("session.lsp",
            session_without_shutdown() +
                lsp_client::framed(json({{"jsonrpc", "2.0"},
                                         {"id", 2},
                                         {"method", "shutdown"}})
                                       .dump()));
  const std::string file = tree.at("session.lsp");
  subprocess::Child child(
      wine_support::wine({PIPE_INPUT_EXE, wine_support::windows_path(file),
                          wine_support::windows_path(OSKLET_LSP_EXE),
                          "--stdio"}));
  const subprocess::Result r = child.communicate();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find(R"({"id":2,"jsonrpc":"2.0","result":null})"),
            std::string::npos)
      << r.out;
}

}  // namespace
