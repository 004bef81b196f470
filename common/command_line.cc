#include "common/command_line.h"

namespace frame {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Reads the line once, copying the bytes that belong to the arguments.
class Splitter {
 public:
  Splitter(std::string_view line, IsLeadByte is_lead, char* text)
      : at_(line.data()), end_(line.data() + line.size()),
        is_lead_(is_lead), out_(text) {}

  std::string_view program_name() {
    char* const start = out_;
    if (at_ < end_ && *at_ == '"') {
      ++at_;
      while (at_ < end_ && *at_ != '"')
        copy_character();
      if (at_ < end_)
        ++at_;  // the closing quote
    } else {
      while (at_ < end_ && !is_blank(*at_))
        copy_character();
    }
    return {start, static_cast<std::size_t>(out_ - start)};
  }

  // False once only blanks are left.
  bool next_argument(std::string_view& argument) {
    while (at_ < end_ && is_blank(*at_))
      ++at_;
    if (at_ == end_)
      return false;
    char* const start = out_;
    bool quoting = false;
    while (at_ < end_ && (quoting || !is_blank(*at_))) {
      if (*at_ == '\\') {
        if (backslashes())
          continue;  // a literal quote, or no quote after them
      }
      if (*at_ == '"') {
        ++at_;
        if (quoting && at_ < end_ && *at_ == '"') {
          *out_++ = '"';
          ++at_;
          quoting = false;
        } else {
          quoting = !quoting;
        }
        continue;
      }
      copy_character();
    }
    argument = {start, static_cast<std::size_t>(out_ - start)};
    return true;
  }

 private:
  // One character: a byte, or a lead byte and the byte after it.
  void copy_character() {
    const bool pair = is_lead_(static_cast<unsigned char>(*at_));
    *out_++ = *at_++;
    if (pair && at_ < end_)
      *out_++ = *at_++;
  }

  // Copies a run of backslashes. True when it is done with them; false when
  // a double quote follows that keeps its meaning as a quote.
  bool backslashes() {
    const char* const run = at_;
    while (at_ < end_ && *at_ == '\\')
      ++at_;
    std::size_t count = static_cast<std::size_t>(at_ - run);
    if (at_ == end_ || *at_ != '"') {
      put_backslashes(count);
      return true;
    }
    put_backslashes(count / 2);
    if (count % 2 == 0)
      return false;
    *out_++ = '"';
    ++at_;
    return true;
  }

  void put_backslashes(std::size_t count) {
    for (; count > 0; --count)
      *out_++ = '\\';
  }

  const char* at_;
  const char* const end_;
  const IsLeadByte is_lead_;
  char* out_;
};

}  // namespace

std::size_t split_command_line(std::string_view line, IsLeadByte is_lead,
                               char* text, std::string_view* arguments) {
  Splitter splitter(line, is_lead, text);
  std::size_t count = 0;
  arguments[count++] = splitter.program_name();
  std::string_view argument;
  while (splitter.next_argument(argument))
    arguments[count++] = argument;
  return count;
}

}  // namespace frame
