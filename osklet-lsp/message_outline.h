// What a message is about, read without building it: its id, its method
// and the uri of the text document it names (params.textDocument.uri). For a
// message that could not be read whole, for want of memory or because it
// is not JSON, to learn which document it would have changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace osklet_lsp {

struct Outline {
  // How far the reading went.
  enum class End {
    whole,   // to the end of a JSON value
    enough,  // up to all that was sought: the rest is not read
    broken,  // up to where the bytes stop being JSON, or just stop
    memory,  // up to where a string could not be held
  };
  End end = End::broken;
  std::optional<nlohmann::json> id;  // a number, a string or null
  std::optional<std::string> method;
  std::optional<std::string> uri;
};

// Whether a message of this method changes the text document it names,
// so that a server which missed it is out of step with its editor.
bool changes_a_document(std::string_view method);

// Reads `body` no further than it must: once it has the method and, for a
// change or an opening, the uri, or else the id, it stops. It keeps
// nothing but those, though a string it passes is held while it is read.
// Never throws for want of memory: that ends the reading.
Outline outline_of(std::string_view body);

}  // namespace osklet_lsp
