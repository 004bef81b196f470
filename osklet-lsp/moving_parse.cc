#include "osklet-lsp/moving_parse.h"

#include <utility>
#include <vector>

namespace osklet_lsp {

namespace {

using json = nlohmann::json;

// Builds the value as the parser's own builder does, but moves the strings.
class MovingBuilder final : public nlohmann::json_sax<json> {
 public:
  json root;
  std::string error;

  bool null() override { return put(nullptr); }
  bool boolean(bool value) override { return put(value); }
  bool number_integer(number_integer_t value) override { return put(value); }
  bool number_unsigned(number_unsigned_t value) override {
    return put(value);
  }
  bool number_float(number_float_t value, const string_t&) override {
    return put(value);
  }
  bool string(string_t& value) override { return put(std::move(value)); }
  bool binary(binary_t& value) override {
    return put(json::binary(std::move(value)));
  }
  bool start_object(std::size_t) override {
    open_.push_back(place(json::object()));
    return true;
  }
  bool key(string_t& name) override {
    // A repeated key finds the member already there, so its last value wins.
    member_ = &(*open_.back())[std::move(name)];
    return true;
  }
  bool end_object() override {
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    open_.push_back(place(json::array()));
    return true;
  }
  bool end_array() override {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& e) override {
    error = e.what();
    // Returning false stops the parser, and sax_parse() then returns false too.
    return false;
  }

 private:
  bool put(json value) {
    place(std::move(value));
    return true;
  }

  // Puts the value where the next one goes: the root, the end of the
  // array open, or the member whose key came last.
  json* place(json value) {
    if (open_.empty()) {
      root = std::move(value);
      return &root;
    }
    json& container = *open_.back();
    if (container.is_array()) {
      container.push_back(std::move(value));
      return &container.back();
    }
    *member_ = std::move(value);
    return member_;
  }

  // These pointers into the tree stay valid: an array gets a new element only when its earlier
  // ones are closed, so a reallocation moves nothing that is still on the stack.
  std::vector<json*> open_;
  json* member_ = nullptr;
};

}  // namespace

json parse_moving(std::string_view body, std::string& error) {
  // The parser takes a NUL byte for the end of its input, and JSON text
  // holds none: a body with one is not JSON, whatever comes before it.
  if (body.find('\0') != std::string_view::npos) {
    error = "a NUL byte in the message";
    return json(json::value_t::discarded);
  }
  MovingBuilder builder;
  if (!json::sax_parse(body, &builder)) {
    error = builder.error;
    return json(json::value_t::discarded);
  }
  return std::move(builder.root);
}

}  // namespace osklet_lsp
