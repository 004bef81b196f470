// The language server's side of the protocol: initialize and shutdown, the
// open documents and their changes, the diagnostics of each, pushed after
// the messages that were waiting or answered when pulled, and the fix of
// their layout as formatting and code actions.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "checker/layout_fix.h"
#include "common/json_frame.h"
#include "osklet-lsp/document.h"
#include "osklet-lsp/layout_diagnostics.h"
#include "osklet-lsp/message_outline.h"

namespace osklet_lsp {

class Server {
 public:
  // Where the messages go: `send` takes one whole message, its header and
  // then its body; `log` the pieces of one line for standard error,
  // without its line end, and must not throw: it may have to tell that
  // memory has run out.
  struct Peer {
    void (*send)(std::string_view header, std::string_view body);
    void (*log)(std::initializer_list<std::string_view> pieces);
  };

  Server(std::string_view version, Peer peer);

  // Handles one message's body; may leave it changed. Never throws for
  // want of memory: what could not be done is told, and the documents it
  // leaves out of step with the editor are dropped.
  void take(std::string& body);

  // Handles a message whose body could not be held for want of memory:
  // `start` is as much of it as could be.
  void take_cut(std::string& start);

  // Publishes the diagnostics of the documents changed, opened or closed
  // since the last call: once no more messages are waiting.
  void publish_changes();

  // An exit notification came: the process ends with status().
  bool exited() const { return exited_; }
  int status() const { return shut_down_ ? 0 : 1; }
  bool shut_down() const { return shut_down_; }

 private:
  struct Open {
    Document document;
    std::uint64_t result = 0;  // the text's number, for pulled reports
  };

  void request(const nlohmann::json& id, const std::string& method,
               nlohmann::json& params);
  void notification(const std::string& method, nlohmann::json& params);
  nlohmann::json initialize(const nlohmann::json& params);
  void pulled_report(const nlohmann::json& id, const nlohmann::json& params);
  // The text document a request names; nullptr when it is not open.
  const Document* requested(const nlohmann::json& params) const;
  nlohmann::json formatting(const Document& document,
                            const nlohmann::json& params, bool in_range) const;
  nlohmann::json code_actions(const std::string& uri,
                              const Document& document,
                              const nlohmann::json& params) const;
  void did_open(nlohmann::json& params);
  void did_change(nlohmann::json& params);
  void did_close(const nlohmann::json& params);
  void parse_and_handle(std::string& body);
  // A message the parser refused: if it was a change or an opening, its
  // document is dropped.
  void drop_unreadable(const std::string& body);
  // A message that could not be read for want of memory, or the start of
  // it: a request is answered with an error, and the text document it would
  // have changed is dropped, or every document where that cannot be told.
  void unread_for_memory(std::string& body);
  // Forgets an open document's text, which is out of step with the
  // editor's: nothing is published for it until it is opened again.
  void drop(const std::string& uri);
  // After a message that could not be handled whole: drops the text
  // document it may have changed, or, where the outline was `cut_short`
  // before it could tell, every open document.
  void drop_changed(const Outline& outline, bool cut_short);
  // A change or an opening whose handler ran out of memory.
  void unfinished(const std::string& method, const nlohmann::json& params);
  // Forgets every open document, for want of memory to know which one a
  // message changed.
  void drop_all();

  void changed(const std::string& uri);
  // The text document's diagnostics as the next value of `f`, which
  // writes into `into`.
  void write_diagnostics(frame::JsonFrame& f, std::string& into,
                         const Document& document) const;
  // A diagnostic as it is published.
  nlohmann::json diagnostic_json(const LayoutDiagnostic& d) const;

  void respond(const nlohmann::json& id, nlohmann::json result);
  void fail(const nlohmann::json& id, int code, std::string_view message);
  void send(const nlohmann::json& message);
  void send_body(const std::string& body);
  void log(std::initializer_list<std::string_view> pieces);

  const std::string version_;
  const Peer peer_;
  // A diagnostic of each rule, the double-space rule's first, with holes
  // for its range.
  frame::Pattern diagnostic_[2];
  bool initialized_ = false;
  bool shut_down_ = false;
  bool exited_ = false;
  bool pull_ = false;  // the client pulls its diagnostics
  Units units_ = Units::utf16;
  // The client takes code actions as such, not only as commands.
  bool code_action_literals_ = false;
  checker::FixSettings fix_settings_;

  std::unordered_map<std::string, Open> open_;
  std::uint64_t texts_ = 0;  // texts numbered so far
  // The documents to publish for, in the order they changed; those among
  // them that were closed get an empty list.
  std::vector<std::string> pending_;
  std::unordered_set<std::string> pending_set_;
};

}  // namespace osklet_lsp
