#include "common/command_line.h"

namespace frame {

namespace {

template <class Unit>
bool is_blank(Unit c) {
  return c == Unit(' ') || c == Unit('\t');
}

// Reads the line once, copying the units that belong to the arguments.
template <class Unit, class IsLead>
class Splitter {
 public:
  using View = std::basic_string_view<Unit>;

  Splitter(View line, IsLead is_lead, Unit* text)
      : at_(line.data()), end_(line.data() + line.size()),
        is_lead_(is_lead), out_(text) {}

  View program_name() {
    Unit* const start = out_;
    if (at_ < end_ && *at_ == kQuote) {
      ++at_;
      while (at_ < end_ && *at_ != kQuote)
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
  bool next_argument(View& argument) {
    while (at_ < end_ && is_blank(*at_))
      ++at_;
    if (at_ == end_)
      return false;
    Unit* const start = out_;
    bool quoting = false;
    while (at_ < end_ && (quoting || !is_blank(*at_))) {
      if (*at_ == kBackslash) {
        if (backslashes())
          continue;  // a literal quote, or no quote after them
      }
      if (*at_ == kQuote) {
        ++at_;
        if (quoting && at_ < end_ && *at_ == kQuote) {
          *out_++ = kQuote;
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
  static constexpr Unit kQuote = Unit('"');
  static constexpr Unit kBackslash = Unit('\\');

  // One character: a unit, or a lead byte and the byte after it.
  void copy_character() {
    const bool pair = is_lead_(*at_);
    *out_++ = *at_++;
    if (pair && at_ < end_)
      *out_++ = *at_++;
  }

  // Copies a run of backslashes. True when it is done with them; false when
  // a double quote follows that keeps its meaning as a quote.
  bool backslashes() {
    const Unit* const run = at_;
    while (at_ < end_ && *at_ == kBackslash)
      ++at_;
    std::size_t count = static_cast<std::size_t>(at_ - run);
    if (at_ == end_ || *at_ != kQuote) {
      put_backslashes(count);
      return true;
    }
    put_backslashes(count / 2);
    if (count % 2 == 0)
      return false;
    *out_++ = kQuote;
    ++at_;
    return true;
  }

  void put_backslashes(std::size_t count) {
    for (; count > 0; --count)
      *out_++ = kBackslash;
  }

  const Unit* at_;
  const Unit* const end_;
  const IsLead is_lead_;
  Unit* out_;
};

template <class Unit, class IsLead>
std::size_t split(std::basic_string_view<Unit> line, IsLead is_lead,
                  Unit* text, std::basic_string_view<Unit>* arguments) {
  Splitter<Unit, IsLead> splitter(line, is_lead, text);
  std::size_t count = 0;
  arguments[count++] = splitter.program_name();
  std::basic_string_view<Unit> argument;
  while (splitter.next_argument(argument))
    arguments[count++] = argument;
  return count;
}

// UTF-16 has no lead units that take the next one unexamined.
template <class Unit>
bool no_lead_units(Unit) {
  return false;
}

}  // namespace

std::size_t split_command_line(std::string_view line, IsLeadByte is_lead,
                               char* text, std::string_view* arguments) {
  return split(line,
               [is_lead](char c) {
                 return is_lead(static_cast<unsigned char>(c));
               },
               text, arguments);
}

template <class Unit>
std::size_t split_command_line(std::basic_string_view<Unit> line, Unit* text,
                               std::basic_string_view<Unit>* arguments) {
  return split(line, no_lead_units<Unit>, text, arguments);
}

template std::size_t split_command_line(std::u16string_view, char16_t*,
                                        std::u16string_view*);
#if defined(_WIN32)
template std::size_t split_command_line(std::wstring_view, wchar_t*,
                                        std::wstring_view*);
#endif

}  // namespace frame
