#include "osklet-lsp/message_outline.h"

#include <new>
#include <stdexcept>
#include <utility>

namespace osklet_lsp {

namespace {

using json = nlohmann::json;

// Follows the path from the top object to params, then textDocument, and
// keeps the members sought on it; every other value is passed over.
class OutlineReader final : public nlohmann::json_sax<json> {
 public:
  Outline outline;

  bool null() override { return id_value(nullptr); }
  bool boolean(bool) override { return passed(); }
  bool number_integer(number_integer_t value) override {
    return id_value(value);
  }
  bool number_unsigned(number_unsigned_t value) override {
    return id_value(value);
  }
  bool number_float(number_float_t, const string_t&) override {
    return passed();
  }
  bool string(string_t& value) override {
    switch (next_) {
      case Next::id:
        return id_value(std::move(value));
      case Next::method:
        outline.method = std::move(value);
        break;
      case Next::uri:
        outline.uri = std::move(value);
        break;
      default:
        break;
    }
    return passed();
  }
  bool binary(binary_t&) override { return passed(); }
  bool start_object(std::size_t) override {
    // One level further along the path, or off it.
    const bool from_path = path_ == depth_;
    ++depth_;
    if (from_path && (depth_ == 1 || (depth_ == 2 && next_ == Next::params) ||
                      (depth_ == 3 && next_ == Next::text_document)))
      path_ = depth_;
    next_ = Next::other;
    return true;
  }
  bool key(string_t& name) override {
    next_ = Next::other;
    if (path_ != depth_)
      return true;
    if (depth_ == 1)
      next_ = name == "id"       ? Next::id
              : name == "method" ? Next::method
              : name == "params" ? Next::params
                                 : Next::other;
    else if (depth_ == 2 && name == "textDocument")
      next_ = Next::text_document;
    else if (depth_ == 3 && name == "uri")
      next_ = Next::uri;
    return true;
  }
  bool end_object() override { return closed(); }
  bool start_array(std::size_t) override {
    ++depth_;
    next_ = Next::other;
    return true;
  }
  bool end_array() override { return closed(); }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception&) override {
    return false;
  }

  // Whether all that is sought has been read.
  bool enough() const {
    if (!outline.method)
      return false;
    return changes_a_document(*outline.method) ? outline.uri.has_value()
                                               : outline.id.has_value();
  }

 private:
  enum class Next { other, id, method, params, text_document, uri };

  // A value is done with: stop once all that is sought has come.
  bool passed() {
    next_ = Next::other;
    return !enough();
  }

  template <typename T>
  bool id_value(T&& value) {
    if (next_ == Next::id)
      outline.id = json(std::forward<T>(value));
    return passed();
  }

  bool closed() {
    if (path_ == depth_)
      --path_;
    --depth_;
    return passed();
  }

  int depth_ = 0;  // objects and arrays open
  int path_ = 0;   // how many of them, from the top, are on the path
  Next next_ = Next::other;  // what the value that comes is
};

}  // namespace

bool changes_a_document(std::string_view method) {
  return method == "textDocument/didOpen" ||
         method == "textDocument/didChange";
}

Outline outline_of(std::string_view body) {
  OutlineReader reader;
  try {
    if (json::sax_parse(body, &reader))
      reader.outline.end = Outline::End::whole;
    else
      reader.outline.end =
          reader.enough() ? Outline::End::enough : Outline::End::broken;
  } catch (const std::bad_alloc&) {
    reader.outline.end = Outline::End::memory;
  } catch (const std::length_error&) {
    reader.outline.end = Outline::End::memory;
  }
  return std::move(reader.outline);
}

}  // namespace osklet_lsp
