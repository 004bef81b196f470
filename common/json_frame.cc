#include "common/json_frame.h"

#include "common/wtf8.h"

namespace frame {

namespace {

// `value` with U+FFFD for each byte of its strings and keys that is not
// part of a UTF-8 character. The library's own replacement gives one for
// a whole sequence cut short, so that "\xE2\x82" and "\xFF" would look the
// same.
Json replaced(const Json& value) {
  if (value.is_string())
    return unicode::replace_non_utf8(value.get_ref<const std::string&>());
  if (value.is_array()) {
    Json array = Json::array();
    for (const Json& element : value)
      array.push_back(replaced(element));
    return array;
  }
  if (value.is_object()) {
    Json object = Json::object();
    for (const auto& [key, member] : value.items())
      object[unicode::replace_non_utf8(key)] = replaced(member);
    return object;
  }
  return value;
}

}  // namespace

void append_json(std::string& into, const Json& value) {
  // Text that is not UTF-8 is rare: it costs a copy only when it is there.
  try {
    into += value.dump(-1, ' ', false, Json::error_handler_t::strict);
  } catch (const Json::type_error&) {
    into += replaced(value).dump(-1, ' ', false, Json::error_handler_t::strict);
  }
}

void Pattern::fill(std::string& into,
                   std::initializer_list<std::string_view> values) const {
  std::size_t from = 0;
  const std::string_view* value = values.begin();
  for (const std::size_t hole : holes) {
    into.append(text, from, hole - from);
    // With too few values the remaining holes stay empty; surplus values are ignored.
    if (value != values.end())
      into += *value++;
    from = hole;
  }
  into.append(text, from);
}

void JsonFrame::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_)
    into_ += ',';
  first_ = false;
}

void JsonFrame::open(char opening, char closing) {
  before_value();
  into_ += opening;
  closings_.push_back(closing);
  first_ = true;
}

void JsonFrame::key(std::string_view name) {
  before_value();
  append_json(into_, Json(name));
  into_ += ':';
  after_key_ = true;
}

void JsonFrame::value(const Json& value) {
  before_value();
  append_json(into_, value);
}

void JsonFrame::number_hole() {
  before_value();
  holes_->push_back(into_.size());
}

void JsonFrame::string_hole() {
  before_value();
  into_ += '"';
  holes_->push_back(into_.size());
  into_ += '"';
}

void JsonFrame::close() {
  into_ += closings_.back();
  closings_.pop_back();
  // The closed container is itself an entry of its parent, so the next one there needs a comma.
  first_ = false;
}

}  // namespace frame
