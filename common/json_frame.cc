/*
 * Keys, values and holes all pass through before_value, which settles the comma, before their text
 * is appended to one string. Open containers wait on a stack of closing characters, and fill cuts
 * a pattern's text at its recorded offsets.
 */
#include "common/json_frame.h"

namespace frame {

void append_json(std::string& into, const Json& value) {
  into += value.dump(-1, ' ', false, Json::error_handler_t::replace);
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
