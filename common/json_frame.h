// JSON written through the JSON library, for osklet-files' reports and
// osklet-lsp's messages. A document whose entries stream between its head
// and its tail is written a piece at a time by JsonFrame, which puts the
// punctuation between keys and values that the library writes. An entry
// is made once as a pattern with holes for the numbers that change from
// fault to fault: the library escapes every string once, not once per
// fault, and no tree of every entry is held.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace frame {

// Objects keep their members in the order they are made.
using Json = nlohmann::ordered_json;

// Appends `value`, on one line. A byte of a string that is not UTF-8 is
// written as U+FFFD: JSON strings hold Unicode only.
void append_json(std::string& into, const Json& value);

// A text with holes, each at an offset into it.
struct Pattern {
  std::string text;
  std::vector<std::size_t> holes;

  // Appends the text with `values` in its holes, in order; each value is
  // JSON text that needs no escaping (digits), which the caller made.
  void fill(std::string& into,
            std::initializer_list<std::string_view> values) const;
};

// The decimal digits of a number, for a hole.
class Digits {
 public:
  explicit Digits(std::int64_t value)
      : size_(static_cast<std::size_t>(
            std::to_chars(text_, text_ + sizeof text_, value).ptr - text_)) {}
  operator std::string_view() const { return {text_, size_}; }

 private:
  char text_[20];
  std::size_t size_;
};

class JsonFrame {
 public:
  explicit JsonFrame(std::string& into) : into_(into) {}
  // Writes the pattern's text, and its holes.
  explicit JsonFrame(Pattern& pattern)
      : into_(pattern.text), holes_(&pattern.holes) {}

  void open_object() { open('{', '}'); }
  void open_array() { open('[', ']'); }
  // The key of the next member of the object open.
  void key(std::string_view name);
  void value(const Json& value);
  void member(std::string_view name, const Json& value) {
    key(name);
    this->value(value);
  }
  // A pattern's hole for a number, or for a string of characters that
  // need no escaping, as the next value.
  void number_hole();
  void string_hole();
  // Closes what was opened last.
  void close();

 private:
  void open(char opening, char closing);
  void before_value();

  std::string& into_;
  std::vector<std::size_t>* const holes_ = nullptr;
  std::vector<char> closings_;
  bool first_ = true;       // nothing yet in what is open
  bool after_key_ = false;  // a key waits for its value
};

}  // namespace frame
