// The Windows command-line splitter on any line. The first byte picks what
// is tested:
//   even: the rest is a raw command line, split with a lead-byte test the
//         second byte chooses; the views must stay within the text, never
//         hold more bytes than the line, and name at least the program;
//   odd:  the rest, cut at 0x00 bytes, is a list of arguments, written out
//         with the quoting a caller would use; splitting that line must
//         give them back exactly.
// With bit 1 of the first byte set, the same for a line of UTF-16 units,
// two bytes of the rest a unit, and no lead bytes; each argument split
// from such a line must also come back unchanged from WTF-8, as the frame
// keeps it. And any bytes must reach a console alike, cut anywhere.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "common/wtf8.h"

namespace {

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "command line: %s\n", what);
    std::abort();
  }
}

unsigned char lead_from = 0;

// Every byte from `lead_from` on begins a pair, as in a double-byte code
// page.
bool is_lead_byte(unsigned char byte) {
  return lead_from != 0 && byte >= lead_from;
}

template <class Unit>
std::vector<std::basic_string_view<Unit>> split(
    std::basic_string_view<Unit> line, frame::IsLeadByte is_lead,
    std::basic_string<Unit>& text) {
  text.assign(line.size(), Unit(0));
  std::vector<std::basic_string_view<Unit>> views(line.size() + 1);
  std::size_t count = 0;
  if constexpr (sizeof(Unit) == 1)
    count = frame::split_command_line(line, is_lead, text.data(),
                                      views.data());
  else
    count = frame::split_command_line(line, text.data(), views.data());
  require(count >= 1 && count <= line.size() + 1, "argument count");
  views.resize(count);
  std::size_t bytes = 0;
  for (std::basic_string_view<Unit> v : views) {
    require(v.empty() || (v.data() >= text.data() &&
                          v.data() + v.size() <= text.data() + text.size()),
            "a view outside the text");
    bytes += v.size();
  }
  require(bytes <= line.size(), "more bytes than the line");
  if constexpr (sizeof(Unit) == 2) {
    for (std::basic_string_view<Unit> v : views) {
      std::string wtf8;
      unicode::append_wtf8(v, wtf8);
      std::u16string back;
      require(unicode::append_utf16(wtf8, back), "WTF-8 refused");
      require(back == v, "WTF-8 round trip");
      require(unicode::utf16_length(wtf8) == v.size(), "UTF-16 length");
    }
  }
  return views;
}

// A console gets the same units whether the bytes come whole or cut.
// (And while the bytes are at hand: how a message shows them.)
void decode_cut(std::string_view bytes, std::size_t cut) {
  cut = bytes.empty() ? 0 : cut % (bytes.size() + 1);
  std::u16string whole;
  std::u16string pieces;
  unicode::PieceDecoder().decode(bytes, whole);
  unicode::PieceDecoder decoder;
  decoder.decode(bytes.substr(0, cut), pieces);
  decoder.decode(bytes.substr(cut), pieces);
  require(whole == pieces, "a console's units depend on the cut");
  // What a message shows of a name is UTF-8, and UTF-8 shows as it is.
  const std::string shown = unicode::escape_non_utf8(bytes);
  require(unicode::is_utf8(shown), "escaping left bytes that are not UTF-8");
  require(!unicode::is_utf8(bytes) || shown == bytes, "escaping changed UTF-8");
}

// Quotes one argument so that the splitting rules give it back: in double
// quotes, each quote as \", and the backslashes before a quote (or before
// the closing quote) doubled.
template <class Unit>
void append_quoted(std::basic_string<Unit>& line,
                   std::basic_string_view<Unit> argument) {
  const Unit quote = Unit('"');
  const Unit backslash = Unit('\\');
  line += quote;
  std::size_t backslashes = 0;
  for (Unit c : argument) {
    if (c == backslash) {
      ++backslashes;
      continue;
    }
    if (c == quote)
      line.append(2 * backslashes + 1, backslash);
    else
      line.append(backslashes, backslash);
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, backslash);
  line += quote;
}

template <class Unit>
void test(std::basic_string_view<Unit> rest, unsigned char second,
          bool round_trip) {
  std::basic_string<Unit> text;
  if (!round_trip) {
    lead_from = second;
    split(rest, is_lead_byte, text);
    return;
  }

  std::vector<std::basic_string_view<Unit>> arguments;
  for (std::size_t at = 0; at <= rest.size();) {
    std::size_t end = rest.find(Unit(0), at);
    if (end == std::basic_string_view<Unit>::npos)
      end = rest.size();
    arguments.push_back(rest.substr(at, end - at));
    at = end + 1;
  }
  const std::basic_string<Unit> program = {Unit('p'), Unit('r'), Unit('o'),
                                           Unit('g')};
  std::basic_string<Unit> line = program;
  for (std::basic_string_view<Unit> argument : arguments) {
    line += (second & 1) != 0 ? Unit('\t') : Unit(' ');
    append_quoted(line, argument);
  }
  const std::vector<std::basic_string_view<Unit>> got =
      split<Unit>(line, frame::no_lead_bytes, text);
  require(got.size() == arguments.size() + 1, "argument count round trip");
  require(got[0] == program, "program name");
  for (std::size_t i = 0; i < arguments.size(); ++i)
    require(got[i + 1] == arguments[i], "argument round trip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2)
    return 0;
  const bool round_trip = (data[0] & 1) != 0;
  if ((data[0] & 2) == 0) {
    const std::string_view rest(reinterpret_cast<const char*>(data + 2),
                                size - 2);
    test(rest, data[1], round_trip);
    decode_cut(rest, data[1]);
    return 0;
  }
  std::u16string units;
  for (std::size_t i = 2; i + 1 < size; i += 2)
    units += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  test(std::u16string_view(units), data[1], round_trip);
  return 0;
}
