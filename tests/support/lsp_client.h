// A scripted language client: runs the server as a separate process and
// speaks the protocol's base layer to it over pipes, for end-to-end tests.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tests/support/subprocess.h"

namespace lsp_client {

using nlohmann::json;

// The framing of one message: its Content-Length header, then the body.
std::string framed(std::string_view body);

// A line of some 500 bytes with a tab after text, for change `version`.
std::string long_line(int version);

// `count` didChange notifications of `uri`, versions from `first_version`
// on, framed one after the other: each adds `added(version)` at the end of
// the text. `text` is the text they are applied to, and becomes the text
// after them.
std::string burst_of_changes(const std::string& uri, int first_version,
                             int count, std::string& text,
                             std::string (*added)(int version) = long_line);

// A session's start and a burst of changes in one piece: initialize (id
// 1), initialized, the opening of `uri` with `text` at version 1, then
// `count` changes of burst_of_changes; `text` becomes the text after them.
std::string opening_burst(const std::string& uri, int count,
                          std::string& text);

// The publishes of `uri` from a server started on `options` with
// opening_burst(uri, count, text) already in its input, up to the one of
// its last change, which goes to `last`; 0 where no pipe can hold that
// much.
int publishes_of_a_burst_in_the_pipe(subprocess::Options options,
                                     const std::string& uri, int count,
                                     std::string& text, json& last);

class Client {
 public:
  explicit Client(const subprocess::Options& options);
  // With the server's input `options.in`, a pipe whose other end is
  // `input`, which the client then writes to and closes at the end.
  Client(const subprocess::Options& options, int input);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Writes bytes to the server, reading what it writes meanwhile so that
  // neither side can block the other.
  void send_raw(std::string_view bytes);
  void send(const json& message) { send_raw(framed(message.dump())); }
  void notify(const std::string& method, json params);
  // Sends a request and returns its id.
  int ask(const std::string& method, json params);

  // The next message from the server; fails the test (throws) when none
  // comes within a minute or the server's output ends.
  json receive();
  // The same, its body as it came.
  std::string receive_body();
  // Messages until the response to `id`, which it returns; the others are
  // appended to `skipped` when it is given, else must be none.
  json response(int id, std::vector<json>* skipped = nullptr);
  json request(const std::string& method, json params) {
    return response(ask(method, std::move(params)));
  }
  // Messages until a publishDiagnostics for `uri`; returns its params.
  json publication(const std::string& uri);
  // Publications for `uri` until one of `version`, which goes to `last`;
  // how many there were.
  int publications_until(const std::string& uri, int version, json& last);

  // initialize with these capabilities, then initialized; the result.
  json initialize(json capabilities);

  // Waits until the server has read all that was sent to it and waits for
  // more: all it had to say about that is in its output then.
  void wait_until_idle();
  // Once the server is idle, whether it has said anything not received
  // yet.
  bool said_more();

  // Closes the server's input and waits for it to end.
  subprocess::Result finish();
  subprocess::Child& child() { return child_; }

 private:
  bool take_body(std::string& body);
  void read_available(int timeout_ms);

  subprocess::Child child_;
  int in_;             // where the server's input is written
  bool own_in_ = false;
  std::string inbox_;
  std::string seen_out_;
  int next_id_ = 1;
};

// Opens document `uri` holding `text`, as an editor opens an Eiffel file.
void open(Client& client, const std::string& uri, const std::string& text,
          int version = 1);

}  // namespace lsp_client
