// Parses a message's body into a JSON value that takes each string the
// parser reads by moving it, not copying it: a document's text, which can
// be most of a large body, then exists once beside the body, not twice.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace osklet_lsp {

// The value of `body`, or a discarded value with `error` saying why the
// parser refused it.
nlohmann::json parse_moving(std::string_view body, std::string& error);

}  // namespace osklet_lsp
