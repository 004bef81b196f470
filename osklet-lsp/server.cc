/*
 * Turns the message bodies of a JSON-RPC language session into changes of state and replies. A
 * body goes from take through parse_and_handle to request, which answers at once, or to
 * notification, which changes the open texts and queues their uris. publish_changes, which take
 * does not call, sends the queued diagnostics to a client that does not pull them. The texts live
 * in open_; pending_ keeps the order of publishing and pending_set_ says which entries still
 * count. Where memory runs out over a change, the documents it may have touched are dropped until
 * they are opened again. initialize comes first, as it settles the position units and the pull
 * mode.
 */
#include "osklet-lsp/server.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <utility>

#include "checker/layout_rules.h"
#include "common/wtf8.h"
#include "osklet-lsp/json_mend.h"
#include "osklet-lsp/layout_edits.h"
#include "osklet-lsp/message_outline.h"
#include "osklet-lsp/moving_parse.h"

namespace osklet_lsp {

namespace {

using json = nlohmann::json;

// The error codes of JSON-RPC and of the protocol.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;
constexpr int kServerCancelled = -32802;

// Params of the wrong shape.
struct Shape : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws Shape where the member is missing, which request turns into an invalid-params error and
// notification into a log line. The reference points into the message, so it lasts only as long as
// the message does.
const json& member(const json& object, const char* name) {
  if (!object.is_object())
    throw Shape(std::string("an object was expected for ") + name);
  const auto found = object.find(name);
  if (found == object.end())
    throw Shape(std::string("no ") + name);
  return *found;
}

json& member(json& object, const char* name) {
  // Casting const away is allowed here because the object came in as non-const; the lookup and its
  // errors stay in one place.
  return const_cast<json&>(member(std::as_const(object), name));
}

// The member, or nullptr when it is absent (or null).
const json* optional_member(const json& object, const char* name) {
  // A value that is not an object counts as having no members, so lookups can be chained through a
  // client's optional fields without a throw.
  if (!object.is_object())
    return nullptr;
  const auto found = object.find(name);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

const std::string& string_member(const json& object, const char* name) {
  const json& value = member(object, name);
  if (!value.is_string())
    throw Shape(std::string(name) + " is not a string");
  return value.get_ref<const std::string&>();
}

std::int64_t integer_member(const json& object, const char* name) {
  const json& value = member(object, name);
  if (!value.is_number_integer())
    throw Shape(std::string(name) + " is not an integer");
  return value.get<std::int64_t>();
}

std::uint64_t unsigned_member(const json& object, const char* name) {
  const json& value = member(object, name);
  // The parser stores a whole number without a minus sign as unsigned, so -1 and 1.0 are both
  // refused here while 0 and 7 pass.
  if (!value.is_number_unsigned())
    throw Shape(std::string(name) + " is not an unsigned integer");
  return value.get<std::uint64_t>();
}

Position position_member(const json& object, const char* name) {
  const json& value = member(object, name);
  return {unsigned_member(value, "line"), unsigned_member(value, "character")};
}

// The uri of the text document a message's params name, or nullptr.
const std::string* document_uri(const json& params) {
  const json* document = optional_member(params, "textDocument");
  const json* uri = document ? optional_member(*document, "uri") : nullptr;
  return uri != nullptr && uri->is_string()
             ? &uri->get_ref<const std::string&>()
             : nullptr;
}

// Runs `work`, and `otherwise` where memory runs out in it.
template <typename Work, typename Otherwise>
void short_of_memory(Work work, Otherwise otherwise) {
  // The standard containers throw length_error instead of bad_alloc when asked for more than they
  // can ever hold, so both count as a shortage. `otherwise` runs after the stack of `work` is
  // unwound and its memory freed, and whatever it throws goes to the caller.
  try {
    work();
  } catch (const std::bad_alloc&) {
    otherwise();
  } catch (const std::length_error&) {
    otherwise();
  }
}

// The kinds of the code actions, the fix of one run and of the whole text.
constexpr const char* kQuickFix = "quickfix";
constexpr const char* kFixAll = "source.fixAll.osklet";

// Whether an action of `kind` is wanted by a request's `only`, which names
// kinds and the kinds under them ("source" takes "source.fixAll.osklet"):
// nullptr wants every kind. Neovim 0.7 sends one kind as a string.
bool wanted(const char* kind, const json* only) {
  if (only == nullptr)
    return true;
  const std::string_view k = kind;
  const auto takes = [&](const json& entry) {
    if (!entry.is_string())
      throw Shape("only holds a kind that is not a string");
    const std::string& e = entry.get_ref<const std::string&>();
    // The dot has to follow directly, so that a kind is matched by whole parts: "source.fixAll" is
    // 13 long and k[13] is '.', so it takes "source.fixAll.osklet", while "source.fix" meets 'A'
    // at k[10] and does not.
    return k == e || (k.starts_with(e) && k.size() > e.size() &&
                      k[e.size()] == '.');
  };
  if (only->is_string())
    return takes(*only);
  if (!only->is_array())
    throw Shape("only is not an array of kinds");
  // There is no early exit, and takes stands left of the ||, so every entry is looked at: one that
  // is not a string is reported even after a match.
  bool any = false;
  for (const json& entry : *only)
    any = takes(entry) || any;
  return any;
}

json range_json(Position start, Position end) {
  return {{"start", {{"line", start.line}, {"character", start.character}}},
          {"end", {{"line", end.line}, {"character", end.character}}}};
}

json text_edit(const LayoutEdit& edit) {
  return {{"range", range_json(edit.start, edit.end)},
          {"newText", edit.new_text}};
}

// What the quick fix of a run does, as its menu shows it.
std::string title_of(const LayoutEdit& edit) {
  // The size in bytes is also the number of tabs or spaces, as each is one byte. The first byte
  // speaks for the whole text, so "\t\t" gives "Indent with 2 tabs"; this relies on a replacement
  // not mixing the two.
  const std::size_t n = edit.new_text.size();
  if (n == 0)
    return "Remove the tabs and spaces at the line's end";
  if (edit.new_text[0] == '\t')
    return n == 1 ? "Indent with a tab"
                  : "Indent with " + std::to_string(n) + " tabs";
  return n == 1 ? "Put one space in their place"
                : "Put " + std::to_string(n) + " spaces in their place";
}

const char* encoding_name(Units units) {
  // There is no default label, so a compiler can warn when a new unit is added; utf16 leaves the
  // switch for the return below.
  switch (units) {
    case Units::utf8:
      return "utf-8";
    case Units::utf32:
      return "utf-32";
    case Units::utf16:
      break;
  }
  return "utf-16";
}

}  // namespace

Server::Server(std::string_view version, Peer peer)
    : version_(version), peer_(peer) {
  // Builds one template for each kind of diagnostic, indexed by whether it is about a tab. Only
  // the four numbers differ between diagnostics of a kind, so they are left as holes, in the order
  // start line, start character, end line, end character. Those who call fill must give them in
  // that same order.
  for (const bool tab : {false, true}) {
    frame::JsonFrame f(diagnostic_[tab]);
    f.open_object();
    f.key("range");
    f.open_object();
    for (const char* end : {"start", "end"}) {
      f.key(end);
      f.open_object();
      f.key("line");
      f.number_hole();
      f.key("character");
      f.number_hole();
      f.close();
    }
    f.close();
    // Severity 2 is a warning in the protocol.
    f.member("severity", 2);
    f.member("source", "osklet");
    f.member("message",
             tab ? checker::kTabMessage : checker::kDoubleSpaceMessage);
    f.member("code", tab ? checker::kTabRule : checker::kDoubleSpaceRule);
    f.close();
  }
}

void Server::log(std::initializer_list<std::string_view> pieces) {
  peer_.log(pieces);
}

void Server::send(const json& message) {
  // With the replace handler, bytes that are not UTF-8 go out as U+FFFD; the default handler would
  // throw and the reply would be lost.
  send_body(message.dump(-1, ' ', false, json::error_handler_t::replace));
}

void Server::send_body(const std::string& body) {
  // The header is made apart from the body and written before it: a copy
  // of the two together would double the memory of a large publish.
  static constexpr std::string_view kName = "Content-Length: ";
  // The 24 bytes are 20 for the digits of the largest 64-bit size and 4 for the two line ends.
  // to_chars is kept out of the last 4, so there is room for them however long the number is.
  char header[kName.size() + 24];
  kName.copy(header, kName.size());
  char* end = std::to_chars(header + kName.size(), header + sizeof header - 4,
                            body.size())
                  .ptr;
  end = std::copy_n("\r\n\r\n", 4, end);
  peer_.send(std::string_view(header, static_cast<std::size_t>(end - header)),
             body);
}

void Server::respond(const json& id, json result) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void Server::fail(const json& id, int code, std::string_view message) {
  send({{"jsonrpc", "2.0"},
        {"id", id},
        {"error", {{"code", code}, {"message", message}}}});
}

void Server::take(std::string& body) {
  // Shortages met in reading a message or in its handlers are mostly dealt with further in, where
  // the document is known. What gets this far names no document, hence the drop of all of them.
  short_of_memory([&] { parse_and_handle(body); },
                  [&] {
                    // What was done of the message cannot be told.
                    log({"out of memory while handling a message"});
                    drop_all();
                  });
}

void Server::take_cut(std::string& start) {
  short_of_memory([&] { unread_for_memory(start); },
                  [&] {
                    log({"out of memory while reading a message"});
                    drop_all();
                  });
}

void Server::parse_and_handle(std::string& body) {
  mend_surrogates(body);
  std::string error;
  json message;
  // Tells a parse that ran out of memory from one that found bad JSON: the first leaves this
  // false, the second returns a discarded value and sets it.
  bool parsed = false;
  short_of_memory(
      [&] {
        message = parse_moving(body, error);
        parsed = true;
      },
      [] {});
  if (!parsed) {
    unread_for_memory(body);
    return;
  }
  if (message.is_discarded()) {
    log({"a message that is not JSON: ", error});
    // The id could not be read, and JSON-RPC wants null in its place.
    fail(nullptr, kParseError, "Parse error");
    drop_unreadable(body);
    return;
  }
  // The text is in the message now; a large body leaves no copy behind.
  if (body.capacity() > (1u << 20))
    std::string().swap(body);

  // An array ends here too, so batches of messages are not taken.
  if (!message.is_object()) {
    fail(nullptr, kInvalidRequest, "a message must be an object");
    return;
  }
  // A null id is an id (JSON-RPC allows it): only a message without one
  // is a notification.
  const auto id_at = message.find("id");
  const json* id = id_at == message.end() ? nullptr : &*id_at;
  // The integer test lets 7 and -7 through and refuses 1.5, which cannot be relied on to come back
  // to the client as it was sent.
  if (id != nullptr && !id->is_null() && !id->is_string() &&
      !id->is_number_integer()) {
    fail(nullptr, kInvalidRequest, "an id must be a number or a string");
    return;
  }
  const auto method = message.find("method");
  if (method == message.end()) {
    if (id == nullptr)
      fail(nullptr, kInvalidRequest, "a message without a method");
    return;  // else a response: this server asks nothing
  }
  if (!method->is_string()) {
    if (id != nullptr)
      fail(*id, kInvalidRequest, "the method is not a string");
    else
      log({"a notification whose method is not a string"});
    return;
  }
  const std::string& name = method->get_ref<const std::string&>();
  // Stands in for absent params as a JSON null, on which member throws Shape and optional_member
  // finds nothing. It is shared by all later messages, so a handler must not write to params
  // before it has checked that they are an object.
  static json no_params;
  const auto params_at = message.find("params");
  json& params = params_at == message.end() ? no_params : *params_at;
  if (id != nullptr)
    request(*id, name, params);
  else
    notification(name, params);
}

void Server::request(const json& id, const std::string& method,
                     json& params) {
  // This test comes before the one for shutdown, so a shutdown sent too early is refused as well.
  // A second initialize after shutdown gets the shutdown error, not the one for being initialized
  // already.
  if (!initialized_ && method != "initialize") {
    fail(id, kServerNotInitialized, "the server is not initialized yet");
    return;
  }
  if (shut_down_) {
    fail(id, kInvalidRequest, "the server has been shut down");
    return;
  }
  try {
    if (method == "initialize") {
      if (initialized_) {
        fail(id, kInvalidRequest, "the server is initialized already");
        return;
      }
      json result = initialize(params);
      // Set only once initialize has returned: if it throws over bad params, the client gets the
      // error and may try again.
      initialized_ = true;
      respond(id, std::move(result));
    } else if (method == "shutdown") {
      shut_down_ = true;
      respond(id, nullptr);
    } else if (method == "textDocument/diagnostic") {
      const std::string& uri =
          string_member(member(params, "textDocument"), "uri");
      // Checked here because pulled_report looks the document up with at(), which would throw.
      // retriggerRequest is false so that the client does not ask again at once for a document
      // that is still not open.
      if (open_.find(uri) == open_.end()) {
        send({{"jsonrpc", "2.0"},
              {"id", id},
              {"error",
               {{"code", kServerCancelled},
                {"message", "the document is not open"},
                {"data", {{"retriggerRequest", false}}}}}});
        return;
      }
      pulled_report(id, params);
    } else if (method == "textDocument/formatting" ||
               method == "textDocument/rangeFormatting") {
      const Document* document = requested(params);
      if (document == nullptr) {
        fail(id, kInvalidParams, "the document is not open");
        return;
      }
      respond(id, formatting(*document, params,
                             method == "textDocument/rangeFormatting"));
    } else if (method == "textDocument/codeAction") {
      const Document* document = requested(params);
      // A client may ask for actions on its own, as the cursor moves: a
      // document not open has none.
      respond(id, document == nullptr
                      ? json::array()
                      : code_actions(string_member(member(params,
                                                          "textDocument"),
                                                   "uri"),
                                     *document, params));
    } else {
      fail(id, kMethodNotFound, "no method " + method);
    }
  } catch (const Shape& e) {
    // A handler reports bad params by throwing, before a reply has gone out, so that the request
    // still gets its one answer here.
    fail(id, kInvalidParams, e.what());
  } catch (const json::exception& e) {
    fail(id, kInvalidParams, e.what());
  } catch (const std::bad_alloc&) {
    fail(id, kInternalError, "out of memory");
  } catch (const std::length_error&) {
    fail(id, kInternalError, "out of memory");
  }
}

void Server::notification(const std::string& method, json& params) {
  // Comes before the test of the state, so exit works even without initialize or after shutdown.
  if (method == "exit") {
    exited_ = true;
    return;
  }
  // Before initialize and after shutdown, notifications are dropped.
  if (!initialized_ || shut_down_)
    return;
  try {
    if (method == "textDocument/didOpen")
      did_open(params);
    else if (method == "textDocument/didChange")
      did_change(params);
    else if (method == "textDocument/didClose")
      did_close(params);
    // Every other notification ($/cancelRequest, initialized, settings)
    // asks nothing of this server.
  } catch (const Shape& e) {
    log({method, " ignored: ", e.what()});
  } catch (const json::exception& e) {
    log({method, " ignored: ", e.what()});
  } catch (const std::bad_alloc&) {
    // Unlike the shape errors above, a shortage can strike in the middle of a change, so the
    // document is given up and not just the message.
    unfinished(method, params);
  } catch (const std::length_error&) {
    unfinished(method, params);
  }
}

void Server::unfinished(const std::string& method, const json& params) {
  log({method, " ignored: out of memory"});
  // A change may be half made, an opening may have kept an older text.
  const std::string* uri =
      changes_a_document(method) ? document_uri(params) : nullptr;
  if (uri != nullptr)
    drop(*uri);
}

json Server::initialize(const json& params) {
  if (!params.is_object())
    throw Shape("the params of initialize must be an object");
  const json* capabilities = optional_member(params, "capabilities");
  if (capabilities != nullptr && !capabilities->is_object())
    throw Shape("capabilities is not an object");
  // Back to the defaults first, as an earlier attempt that failed halfway may have left its own
  // values.
  units_ = Units::utf16;
  pull_ = false;
  code_action_literals_ = false;
  fix_settings_ = checker::FixSettings();
  const json* options = optional_member(params, "initializationOptions");
  const json* tab_width =
      options != nullptr ? optional_member(*options, "tabWidth") : nullptr;
  if (tab_width != nullptr) {
    // A tabWidth that is of the wrong type or out of range does not fail the request: it is logged
    // and the default stays. The 0 for a value that is not whole is never used as a width, since
    // `whole` is tested as well.
    const bool whole = tab_width->is_number_integer();
    const std::int64_t w = whole ? tab_width->get<std::int64_t>() : 0;
    if (whole && w >= checker::FixSettings::kLeastTabWidth &&
        w <= checker::FixSettings::kMostTabWidth)
      fix_settings_.tab_width = static_cast<int>(w);
    else
      log({"initializationOptions.tabWidth is not a whole number from ",
           std::to_string(checker::FixSettings::kLeastTabWidth), " to ",
           std::to_string(checker::FixSettings::kMostTabWidth),
           ": the tab width is ", std::to_string(fix_settings_.tab_width)});
  }
  if (capabilities != nullptr) {
    const json* general = optional_member(*capabilities, "general");
    const json* offered =
        general ? optional_member(*general, "positionEncodings") : nullptr;
    if (offered != nullptr && offered->is_array()) {
      // The client lists encodings by preference, so the first known one wins: ["utf-32", "utf-8"]
      // gives utf-32. Unknown names are passed over, and with none known the protocol's default,
      // utf-16, stays.
      for (const json& entry : *offered) {
        if (entry == "utf-8" || entry == "utf-16" || entry == "utf-32") {
          units_ = entry == "utf-8"    ? Units::utf8
                   : entry == "utf-32" ? Units::utf32
                                       : Units::utf16;
          break;
        }
      }
    }
    const json* text_document = optional_member(*capabilities, "textDocument");
    // The presence of the capability is enough, even as an empty object. From here on it decides
    // whether changed and did_close queue anything for publish_changes or leave it to the client
    // to ask.
    pull_ = text_document != nullptr &&
            optional_member(*text_document, "diagnostic") != nullptr;
    const json* code_action =
        text_document != nullptr
            ? optional_member(*text_document, "codeAction")
            : nullptr;
    code_action_literals_ =
        code_action != nullptr &&
        optional_member(*code_action, "codeActionLiteralSupport") != nullptr;
  }
  // A change of 2 asks for incremental sync, so did_change gets ranges to replace and not only
  // whole texts.
  json server_capabilities = {
      {"positionEncoding", encoding_name(units_)},
      {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
      {"documentFormattingProvider", true},
      {"documentRangeFormattingProvider", true}};
  // A client that takes only commands would run the actions as commands,
  // which this server has none of.
  if (code_action_literals_)
    server_capabilities["codeActionProvider"] = {
        {"codeActionKinds", {kQuickFix, kFixAll}}};
  if (pull_)
    server_capabilities["diagnosticProvider"] = {
        {"interFileDependencies", false}, {"workspaceDiagnostics", false}};
  return {{"capabilities", std::move(server_capabilities)},
          {"serverInfo", {{"name", "osklet-lsp"}, {"version", version_}}}};
}

void Server::did_open(json& params) {
  json& document = member(params, "textDocument");
  const std::string uri = string_member(document, "uri");
  const std::int64_t version = integer_member(document, "version");
  // Called for its checks alone: operator[] on the next line would add a null member if there were
  // no text.
  string_member(document, "text");
  std::string& text = document["text"].get_ref<std::string&>();
  // The text is moved out of the message, so a large document is not held twice. Opening a uri
  // that is open already replaces its text. The result of 0 lasts only until changed gives it a
  // number.
  open_.insert_or_assign(uri, Open{Document(std::move(text), version), 0});
  changed(uri);
}

void Server::did_change(json& params) {
  const json& document = member(params, "textDocument");
  const std::string& uri = string_member(document, "uri");
  const auto found = open_.find(uri);
  if (found == open_.end()) {
    log({"a change to a document that is not open: ", uri});
    return;
  }
  std::int64_t version = 0;
  json* changes = nullptr;
  // Caught here and not in notification, because an unusable version or list of changes loses the
  // whole edit: the document must go, while an error in the uri above leaves every document as it
  // is.
  try {
    version = integer_member(document, "version");
    changes = &member(params, "contentChanges");
    if (!changes->is_array())
      throw Shape("contentChanges is not an array");
  } catch (const Shape& e) {
    // Its text would be out of step with the editor's.
    log({"a change to ", uri, " that cannot be applied: ", e.what()});
    drop(uri);
    return;
  }
  Document& text = found->second.document;
  // The order matters: each range is counted in the text that the changes before it have left. If
  // "ab" is put at the start of a line, a later change at character 2 of that line falls right
  // behind it.
  for (json& change : *changes) {
    try {
      if (!member(change, "text").is_string())
        throw Shape("text is not a string");
      std::string& with = change["text"].get_ref<std::string&>();
      const json* range = optional_member(change, "range");
      // Without a range, the text given is the whole new document.
      if (range == nullptr) {
        text.replace_all(std::move(with));
        continue;
      }
      const Position start = position_member(*range, "start");
      const Position end = position_member(*range, "end");
      if (!text.replace(start, end, with, units_))
        log({"a change in ", uri, " ignored: its range ends before it starts"});
    } catch (const Shape& e) {
      log({"a change in ", uri, " ignored: ", e.what()});
    }
  }
  // Done once after the whole list, so several changes in one message make one new result and at
  // most one entry in the queue.
  text.set_version(version);
  changed(uri);
}

void Server::did_close(const json& params) {
  const std::string& uri =
      string_member(member(params, "textDocument"), "uri");
  // The uri belongs to the params and not to the erased entry, so it can still be used below.
  // Closing a document that is not open does nothing.
  if (open_.erase(uri) == 0)
    return;
  // An empty list makes the client clear the diagnostics it still shows. publish_changes writes
  // one for a queued uri it no longer finds in open_; a client that pulls was sent none to clear.
  if (!pull_) {
    // Its empty list goes out in turn with the others.
    if (pending_set_.insert(uri).second)
      pending_.push_back(uri);
  }
}

void Server::drop_unreadable(const std::string& body) {
  // If the outline itself cannot be made, this one stays without a method or uri, and its end is
  // set to memory, which leads drop_changed to drop every document.
  Outline outline;
  short_of_memory(
      [&] { outline = outline_of(unicode::replace_non_utf8(body)); },
      [&] { outline.end = Outline::End::memory; });
  // Bytes that are not JSON tell no more; a reading cut short for want of
  // memory might have.
  drop_changed(outline, outline.end == Outline::End::memory);
}

void Server::unread_for_memory(std::string& body) {
  log({"out of memory while reading a message"});
  const Outline outline = outline_of(body);
  // The body is freed before the reply and the log lines are made, as they need memory too. The
  // outline is used after this point, so it must not point into the body.
  std::string().swap(body);
  // The client waits for an answer to a request.
  if (outline.id)
    fail(*outline.id, kInternalError, "out of memory while reading the request");
  // A broken end counts here, unlike in drop_unreadable: the body was never found to be bad JSON,
  // and take_cut passes only the start of one, so the part that names the document may be what is
  // lacking.
  drop_changed(outline, outline.end == Outline::End::broken ||
                            outline.end == Outline::End::memory);
}

void Server::drop_changed(const Outline& outline, bool cut_short) {
  // A method that is known and changes no document does no harm by being lost. One that could not
  // be read may have been a change, so it goes on.
  if (outline.method && !changes_a_document(*outline.method))
    return;
  // Its text would be out of step with the editor's.
  if (outline.uri)
    drop(*outline.uri);
  else if (cut_short)
    drop_all();
}

void Server::drop(const std::string& uri) {
  // Copied first: `uri` may be the key that goes.
  const std::string name = uri;
  // Nothing is said about it until it is opened again.
  open_.erase(name);
  // Its entry in pending_ stays, as taking it out would need a search; publish_changes passes over
  // entries that are not in the set.
  pending_set_.erase(name);
  log({"dropped ", name, " until it is opened again"});
}

void Server::drop_all() {
  if (!open_.empty())
    log({"which document the message changed cannot be told: every open "
         "document is dropped"});
  for (const auto& [uri, open] : open_) {
    // Only the open documents leave the set. One that was closed keeps its place, so its empty
    // list still goes out.
    pending_set_.erase(uri);
    log({"dropped ", uri, " until it is opened again"});
  }
  open_.clear();
}

void Server::changed(const std::string& uri) {
  // One counter serves all documents, so a number is not used again for another text: opening A
  // gives 1, opening B gives 2 and a change to A gives 3. This is why an equal previousResultId in
  // pulled_report means an unchanged text, even after a close and a new opening.
  open_.at(uri).result = ++texts_;
  if (!pull_ && pending_set_.insert(uri).second)
    pending_.push_back(uri);
}

void Server::write_diagnostics(frame::JsonFrame& f, std::string& into,
                               const Document& document) const {
  const std::vector<LayoutDiagnostic> found =
      layout_diagnostics(document.text(), units_);
  // Some 200 bytes each; more than there can be is refused as room that
  // cannot be had (std::length_error).
  constexpr std::size_t kEach = 200;
  // With 100 bytes written and 3 diagnostics this reserves 100 + 600 + 64 = 764 bytes. The
  // division comes first because the product could wrap around to a small number; the SIZE_MAX
  // given instead makes reserve throw.
  into.reserve(found.size() < (SIZE_MAX - 64 - into.size()) / kEach
                   ? into.size() + found.size() * kEach + 64
                   : SIZE_MAX);
  f.open_array();
  bool first = true;
  // fill appends to `into` directly, past the frame, so the commas are set by hand. `into` must be
  // the string that f writes to, or the items would land outside the array.
  for (const LayoutDiagnostic& d : found) {
    if (!first)
      into += ',';
    first = false;
    diagnostic_[d.tab].fill(into, {frame::Digits(static_cast<std::int64_t>(d.start.line)),
                                   frame::Digits(static_cast<std::int64_t>(d.start.character)),
                                   frame::Digits(static_cast<std::int64_t>(d.end.line)),
                                   frame::Digits(static_cast<std::int64_t>(d.end.character))});
  }
  f.close();
}

// Filled from the same template as the published ones, so what a code action carries equals what
// the client was shown.
json Server::diagnostic_json(const LayoutDiagnostic& d) const {
  std::string text;
  diagnostic_[d.tab].fill(
      text, {frame::Digits(static_cast<std::int64_t>(d.start.line)),
             frame::Digits(static_cast<std::int64_t>(d.start.character)),
             frame::Digits(static_cast<std::int64_t>(d.end.line)),
             frame::Digits(static_cast<std::int64_t>(d.end.character))});
  return json::parse(text);
}

// The pointer goes into open_ and holds only until that document is closed, dropped or opened
// anew, so it must not be kept beyond the request.
const Document* Server::requested(const json& params) const {
  const std::string& uri =
      string_member(member(params, "textDocument"), "uri");
  const auto found = open_.find(uri);
  return found == open_.end() ? nullptr : &found->second.document;
}

json Server::formatting(const Document& document, const json& params,
                        bool in_range) const {
  const std::string& text = document.text();
  // The runs that start within the range; all of them without one.
  std::size_t from = 0;
  // One past the end, so that the test `offset < to` below lets every run through when there is no
  // range.
  std::size_t to = text.size() + 1;
  if (in_range) {
    const json& range = member(params, "range");
    from = offset_of(text, position_member(range, "start"), units_);
    to = offset_of(text, position_member(range, "end"), units_);
  }
  json edits = json::array();
  // A run counts by its start alone. With a range of bytes 10 to 20, a run at 10 is kept, even if
  // it reaches past 20, while one at 20 or one from 8 to 12 is left out.
  for (const LayoutEdit& edit : layout_edits(text, units_, fix_settings_))
    if (edit.offset >= from && edit.offset < to)
      edits.push_back(text_edit(edit));
  return edits;
}

json Server::code_actions(const std::string& uri, const Document& document,
                          const json& params) const {
  const json* context = optional_member(params, "context");
  const json* only = context != nullptr ? optional_member(*context, "only")
                                        : nullptr;
  // The kinds are settled before the text is searched, so a request for other kinds, such as
  // refactorings, costs no pass over the document.
  const bool quick_fixes = wanted(kQuickFix, only);
  const bool fix_all = wanted(kFixAll, only);
  json actions = json::array();
  if (!quick_fixes && !fix_all)
    return actions;
  const std::string& text = document.text();
  const std::vector<LayoutEdit> edits =
      layout_edits(text, units_, fix_settings_);
  if (edits.empty())
    return actions;

  const json* asked = context != nullptr
                          ? optional_member(*context, "diagnostics")
                          : nullptr;
  // Quick fixes are made only for diagnostics the client names. A request without them can still
  // get the fix of the whole text.
  if (quick_fixes && asked != nullptr && asked->is_array() &&
      !asked->empty()) {
    const std::vector<LayoutDiagnostic> found =
        layout_diagnostics(text, units_);
    // The run that holds the byte at `at`, or edits.size().
    const auto run_at = [&](std::size_t at) {
      // The edits are in order of offset, so the run before the first one that starts after `at`
      // is the only one that can hold it. With runs at 4 (length 3) and 20, byte 5 finds the run
      // at 4, and byte 7 is past its end and finds none. The test for begin() must come first, as
      // there is no run before it.
      const auto after = std::upper_bound(
          edits.begin(), edits.end(), at,
          [](std::size_t a, const LayoutEdit& e) { return a < e.offset; });
      if (after == edits.begin() || at >= (after - 1)->offset +
                                              (after - 1)->length)
        return edits.size();
      return static_cast<std::size_t>(after - 1 - edits.begin());
    };
    // The diagnostic published that starts at `at` with this code.
    const auto diagnostic_at = [&](std::size_t at, const json* code) {
      const auto d = std::lower_bound(
          found.begin(), found.end(), at,
          [](const LayoutDiagnostic& l, std::size_t a) {
            return l.offset < a;
          });
      if (d == found.end() || d->offset != at)
        return false;
      return code == nullptr ||
             *code == (d->tab ? checker::kTabRule : checker::kDoubleSpaceRule);
    };
    // Flags per run, since several diagnostics may lie in one run and should give one action. They
    // also put the actions in the order of the text, whatever order the client used.
    std::vector<bool> chosen(edits.size(), false);
    for (const json& d : *asked) {
      const json* source = optional_member(d, "source");
      // A diagnostic without a source is still tried. Those of other tools, and below those of an
      // unusable shape, are passed over so that one of them does not fail the whole request.
      if (source != nullptr && *source != "osklet")
        continue;
      const json* range = optional_member(d, "range");
      const json* start = range ? optional_member(*range, "start") : nullptr;
      const json* line = start ? optional_member(*start, "line") : nullptr;
      const json* character =
          start ? optional_member(*start, "character") : nullptr;
      if (line == nullptr || character == nullptr ||
          !line->is_number_unsigned() || !character->is_number_unsigned())
        continue;
      const json* code = optional_member(d, "code");
      const Position p{line->get<std::uint64_t>(),
                       character->get<std::uint64_t>()};
      // After a leading "é", which is two bytes, a diagnostic starts at character 1 in UTF-16 but
      // at byte 2. A client that sends 2 is read as byte 3 at first, and if no diagnostic starts
      // there, the second reading finds byte 2.
      std::size_t at = offset_of(text, p, units_);
      // Neovim 0.7 sends back the character as a byte of its line,
      // whatever the encoding.
      if (!diagnostic_at(at, code) && units_ != Units::utf8)
        at = offset_of(text, p, Units::utf8);
      if (!diagnostic_at(at, code))
        continue;
      const std::size_t run = run_at(at);
      if (run < edits.size())
        chosen[run] = true;
    }
    // `next` only moves forward: both lists are in order of offset, so one pass over `found`
    // serves all the chosen runs. The first inner loop skips what lies before the run, the second
    // takes what starts inside it.
    auto next = found.begin();
    for (std::size_t i = 0; i < edits.size(); ++i) {
      if (!chosen[i])
        continue;
      const LayoutEdit& edit = edits[i];
      json held = json::array();
      while (next != found.end() && next->offset < edit.offset)
        ++next;
      for (; next != found.end() && next->offset < edit.offset + edit.length;
           ++next)
        held.push_back(diagnostic_json(*next));
      actions.push_back(
          {{"title", title_of(edit)},
           {"kind", kQuickFix},
           {"isPreferred", true},
           {"diagnostics", std::move(held)},
           {"edit", {{"changes", {{uri, json::array({text_edit(edit)})}}}}}});
    }
  }
  // Does not depend on the diagnostics sent. The early return above makes sure there is at least
  // one edit to offer.
  if (fix_all) {
    json all = json::array();
    for (const LayoutEdit& edit : edits)
      all.push_back(text_edit(edit));
    actions.push_back({{"title", "Fix the layout of the whole document"},
                       {"kind", kFixAll},
                       {"edit", {{"changes", {{uri, std::move(all)}}}}}});
  }
  return actions;
}

// The document must be open. The full report is written straight into a string, without a JSON
// tree for each diagnostic, which keeps memory low on long lists.
void Server::pulled_report(const json& id, const json& params) {
  const std::string& uri =
      string_member(member(params, "textDocument"), "uri");
  const Open& open = open_.at(uri);
  const std::string result = std::to_string(open.result);
  const json* previous = optional_member(params, "previousResultId");
  // The ids are compared as strings, the form in which they are sent, so a number 3 does not match
  // "3" and gets the full report.
  if (previous != nullptr && *previous == result) {
    respond(id, {{"kind", "unchanged"}, {"resultId", result}});
    return;
  }
  std::string body;
  frame::JsonFrame f(body);
  f.open_object();
  f.member("jsonrpc", "2.0");
  f.member("id", frame::Json(id));
  f.key("result");
  f.open_object();
  f.member("kind", "full");
  f.member("resultId", result);
  f.key("items");
  // write_diagnostics opens and closes the array itself; the two closes after it end the result
  // and the message.
  write_diagnostics(f, body, open.document);
  f.close();
  f.close();
  send_body(body);
}

// Texts are checked here and not as each change comes in, so several changes to one document
// between two calls cost one check, of its latest text. With a client that pulls, the queue is
// empty.
void Server::publish_changes() {
  for (const std::string& uri : pending_) {
    if (pending_set_.find(uri) == pending_set_.end())
      continue;  // dropped meanwhile
    const auto found = open_.find(uri);
    // A publish that cannot be made is told, and the others go on.
    try {
      // The string is made anew for each document, so the memory of a large publish is free again
      // before the next one is built.
      std::string body;
      frame::JsonFrame f(body);
      f.open_object();
      f.member("jsonrpc", "2.0");
      f.member("method", "textDocument/publishDiagnostics");
      f.key("params");
      f.open_object();
      f.member("uri", uri);
      // A document closed since it was queued has no version to give, so the member is left out
      // and the list is empty.
      if (found != open_.end())
        f.member("version", found->second.document.version());
      f.key("diagnostics");
      if (found != open_.end()) {
        write_diagnostics(f, body, found->second.document);
      } else {
        f.open_array();
        f.close();
      }
      f.close();
      f.close();
      send_body(body);
    } catch (const std::bad_alloc&) {
      log({"out of memory while checking ", uri});
    } catch (const std::length_error&) {
      log({"out of memory while checking ", uri});
    }
  }
  // Both are cleared together, since changed queues a uri only when the set does not hold it: a
  // name left in the set alone would keep that document from being published again.
  pending_.clear();
  pending_set_.clear();
}

}  // namespace osklet_lsp
