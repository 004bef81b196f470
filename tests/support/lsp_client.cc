/*
 * Talks to a language server that runs as a child process, through its standard input and output.
 * Outgoing messages are framed and pass through send_raw, which also reads while it writes.
 * Incoming bytes gather in inbox_, from which take_body cuts one message at a time for receive,
 * and response and publication pick what they want from those. Whatever goes wrong is thrown as an
 * exception. The free functions build bursts of changes that can lie in the server's input all at
 * once.
 */
#include "tests/support/lsp_client.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace lsp_client {

// The length is in bytes, not characters, and the blank line ends the header: the body {} gets a
// Content-Length of 2.
std::string framed(std::string_view body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         std::string(body);
}

std::string long_line(int version) {
  return "x := " + std::string(480, 'y') + "\t-- " + std::to_string(version) +
         "\n";
}

std::string burst_of_changes(const std::string& uri, int first_version,
                             int count, std::string& text,
                             std::string (*added)(int version)) {
  std::string burst;
  for (int version = first_version; version < first_version + count;
       ++version) {
    const std::string line = added(version);
    text += line;
    const json change = {
        {"jsonrpc", "2.0"},
        {"method", "textDocument/didChange"},
        {"params",
         {{"textDocument", {{"uri", uri}, {"version", version}}},
          {"contentChanges",
           {{{"range",
              {{"start", {{"line", 1000000}, {"character", 0}}},
               {"end", {{"line", 1000000}, {"character", 0}}}}},
             {"text", line}}}}}}};
    burst += framed(change.dump());
  }
  return burst;
}

std::string opening_burst(const std::string& uri, int count,
                          std::string& text) {
  const auto message = [](const json& m) { return framed(m.dump()); };
  // The opening message must be built before burst_of_changes is called, which appends to the same
  // `text`.
  std::string burst =
      message({{"jsonrpc", "2.0"},
               {"id", 1},
               {"method", "initialize"},
               {"params", {{"capabilities", json::object()}}}}) +
      message({{"jsonrpc", "2.0"},
               {"method", "initialized"},
               {"params", json::object()}}) +
      message({{"jsonrpc", "2.0"},
               {"method", "textDocument/didOpen"},
               {"params",
                {{"textDocument",
                  {{"uri", uri}, {"languageId", "eiffel"}, {"version", 1},
                   {"text", text}}}}}});
  // The document opens at version 1, so the changes take versions 2 to count + 1.
  return burst + burst_of_changes(uri, 2, count, text);
}

int publishes_of_a_burst_in_the_pipe(subprocess::Options options,
                                     const std::string& uri, int count,
                                     std::string& text, json& last) {
  const std::string burst = opening_burst(uri, count, text);
  // A pipe made large enough, filled before the server starts.
  int fds[2];
  // O_CLOEXEC keeps the writing end out of the server. If the server inherited it, its input would
  // never end, as it would hold a writer of its own.
  if (::pipe2(fds, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe2");
  // The kernel answers with the size it really gave. It is compared with the burst before the
  // write because nobody reads yet: a burst too big for the pipe would block here for good.
  const int size = ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
  if (size < 0 || static_cast<std::size_t>(size) < burst.size() ||
      ::write(fds[1], burst.data(), burst.size()) !=
          static_cast<ssize_t>(burst.size())) {
    ::close(fds[0]);
    ::close(fds[1]);
    // By now `text` has already grown by the changes, while `last` is untouched.
    return 0;
  }
  options.in = fds[0];
  // The client takes over the writing end and closes it. Our copy of the reading end goes once the
  // server has started, since while it stayed open a write to a server that had ended would not
  // fail.
  Client client(options, fds[1]);
  ::close(fds[0]);
  if (!client.receive().contains("result"))
    throw std::runtime_error("initialize failed");
  // With 100 changes this waits for version 101. The count includes a publish for the opening and
  // may be smaller than the number of versions.
  return client.publications_until(uri, count + 1, last);
}

// Here the descriptor belongs to child_, so own_in_ stays false. child_ is declared before in_ and
// is therefore started before its input is asked for.
Client::Client(const subprocess::Options& options)
    : child_(options), in_(child_.in()) {}

Client::Client(const subprocess::Options& options, int input)
    : child_(options), in_(input), own_in_(true) {}

Client::~Client() {
  if (own_in_ && in_ >= 0)
    ::close(in_);
}

// Does at most one read. An interrupted poll returns with nothing added, so callers loop until
// they have what they need.
void Client::read_available(int timeout_ms) {
  pollfd p{child_.out(), POLLIN, 0};
  const int r = ::poll(&p, 1, timeout_ms);
  if (r < 0 && errno == EINTR)
    return;
  if (r <= 0)
    throw std::runtime_error("no message from the server within a minute");
  char buffer[65536];
  const ssize_t n = ::read(child_.out(), buffer, sizeof buffer);
  if (n <= 0)
    throw std::runtime_error("the server's output ended; so far: " +
                             inbox_.substr(0, 300));
  inbox_.append(buffer, static_cast<std::size_t>(n));
}

// If only the write were waited for, a server stuck on a full output pipe would stop reading and
// both sides would wait for each other.
void Client::send_raw(std::string_view bytes) {
  while (!bytes.empty()) {
    pollfd p[2] = {{in_, POLLOUT, 0}, {child_.out(), POLLIN, 0}};
    if (::poll(p, 2, 60000) <= 0)
      throw std::runtime_error("the server takes no input");
    if (p[1].revents & POLLIN)
      read_available(0);
    if (p[0].revents & (POLLERR | POLLHUP))
      throw std::runtime_error("the server's input is closed");
    if (p[0].revents & POLLOUT) {
      const ssize_t n = ::write(in_, bytes.data(), bytes.size());
      // After EINTR or EAGAIN nothing is removed and the loop polls again. After a partial write
      // only the bytes taken are dropped.
      if (n < 0 && errno != EINTR && errno != EAGAIN)
        throw std::runtime_error("cannot write to the server");
      if (n > 0)
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
}

void Client::notify(const std::string& method, json params) {
  send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

int Client::ask(const std::string& method, json params) {
  const int id = next_id_++;
  json message = {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
  // JSON-RPC allows params to be an object or an array, or to be absent, but not null.
  if (!params.is_null())
    message["params"] = std::move(params);
  send(message);
  return id;
}

// Returns false and leaves inbox_ as it is until a whole message is there. For a body of {}, the
// header ends at 17, four bytes separate it from the body, and 23 bytes are needed.
bool Client::take_body(std::string& body) {
  const std::size_t end = inbox_.find("\r\n\r\n");
  if (end == std::string::npos)
    return false;
  const std::string header = inbox_.substr(0, end);
  const std::string key = "Content-Length: ";
  // Exactly one header field is accepted: a second one, even a legal Content-Type, throws.
  if (header.rfind(key, 0) != 0 || header.find("\r\n") != std::string::npos)
    throw std::runtime_error("a header other than Content-Length: " + header);
  const std::size_t length = std::stoul(header.substr(key.size()));
  if (inbox_.size() < end + 4 + length)
    return false;
  body = inbox_.substr(end + 4, length);
  // What follows the body is the start of the next message and must stay.
  inbox_.erase(0, end + 4 + length);
  return true;
}

std::string Client::receive_body() {
  std::string body;
  while (!take_body(body))
    read_available(60000);
  return body;
}

json Client::receive() { return json::parse(receive_body()); }

json Client::response(int id, std::vector<json>* skipped) {
  for (;;) {
    json message = receive();
    // A message with a method is the server's own request or notification. Its requests are
    // numbered independently of ours, so an equal id alone does not make it the response.
    if (!message.contains("method") && message.value("id", json()) == id)
      return message;
    if (skipped == nullptr)
      throw std::runtime_error("before the response to " +
                               std::to_string(id) + ": " + message.dump());
    skipped->push_back(std::move(message));
  }
}

// Messages of other kinds and publishes for other documents are dropped on the way and cannot be
// received later.
json Client::publication(const std::string& uri) {
  for (;;) {
    json message = receive();
    if (message.value("method", "") == "textDocument/publishDiagnostics" &&
        message["params"]["uri"] == uri)
      return message["params"];
  }
}

int Client::publications_until(const std::string& uri, int version,
                               json& last) {
  int count = 0;
  // The match is on equality, so a later version does not end the loop. A publish without a
  // version reads as null and is merely counted.
  do {
    last = publication(uri);
    ++count;
  } while (last["version"] != version);
  return count;
}

json Client::initialize(json capabilities) {
  json response = request(
      "initialize",
      {{"processId", nullptr}, {"rootUri", nullptr},
       {"capabilities", std::move(capabilities)}});
  if (!response.contains("result"))
    throw std::runtime_error("initialize failed: " + response.dump());
  // The protocol wants this notification only after the response to initialize has come.
  notify("initialized", json::object());
  return response["result"];
}

void Client::wait_until_idle() {
  // Data written to the server's input wakes it before the write returns:
  // with its input empty, a server asleep has handled all of it and sleeps
  // in the read of the next.
  subprocess::poll_until(
      [&] {
        // The count is taken before the state. The other way round, a server asleep on something
        // else could wake, take the last bytes and still be at work when the count shows 0.
        int queued = 0;
        if (::ioctl(in_, FIONREAD, &queued) != 0)
          throw std::runtime_error("cannot see what the server has read");
        const char state = subprocess::process_state(child_.pid());
        if (state == 'Z' || state == 0)
          throw std::runtime_error("the server ended");
        return queued == 0 && state == 'S';
      },
      "the server to wait for input");
}

// Output may wait in two places: already read into inbox_ behind an earlier message, or still in
// the pipe.
bool Client::said_more() {
  pollfd p{child_.out(), POLLIN, 0};
  return !inbox_.empty() || ::poll(&p, 1, 0) > 0;
}

subprocess::Result Client::finish() {
  if (own_in_ && in_ >= 0)
    ::close(in_);
  // Keeps the destructor from closing the same number again, which might belong to another file by
  // then.
  in_ = -1;
  child_.close_in();
  return child_.finish(inbox_);
}

void open(Client& client, const std::string& uri, const std::string& text,
          int version) {
  client.notify("textDocument/didOpen",
                {{"textDocument",
                  {{"uri", uri},
                   {"languageId", "eiffel"},
                   {"version", version},
                   {"text", text}}}});
}

}  // namespace lsp_client
