// The Windows command-line splitter on any line. The first byte picks what
// is tested:
//   even: the rest is a raw command line, split with a lead-byte test the
//         second byte chooses; the views must stay within the text, never
//         hold more bytes than the line, and name at least the program;
//   odd:  the rest, cut at 0x00 bytes, is a list of arguments, written out
//         with the quoting a caller would use; splitting that line must
//         give them back exactly.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"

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

std::vector<std::string_view> split(std::string_view line,
                                    frame::IsLeadByte is_lead,
                                    std::string& text) {
  text.assign(line.size(), '\0');
  std::vector<std::string_view> views(line.size() + 1);
  const std::size_t count =
      frame::split_command_line(line, is_lead, text.data(), views.data());
  require(count >= 1 && count <= line.size() + 1, "argument count");
  views.resize(count);
  std::size_t bytes = 0;
  for (std::string_view v : views) {
    require(v.empty() || (v.data() >= text.data() &&
                          v.data() + v.size() <= text.data() + text.size()),
            "a view outside the text");
    bytes += v.size();
  }
  require(bytes <= line.size(), "more bytes than the line");
  return views;
}

// Quotes one argument so that the splitting rules give it back: in double
// quotes, each quote as \", and the backslashes before a quote (or before
// the closing quote) doubled.
void append_quoted(std::string& line, std::string_view argument) {
  line += '"';
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"')
      line.append(2 * backslashes + 1, '\\');
    else
      line.append(backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, '\\');
  line += '"';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2)
    return 0;
  const bool round_trip = (data[0] & 1) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 2),
                              size - 2);
  std::string text;
  if (!round_trip) {
    lead_from = data[1];
    split(rest, is_lead_byte, text);
    return 0;
  }

  std::vector<std::string_view> arguments;
  for (std::size_t at = 0; at <= rest.size();) {
    std::size_t end = rest.find('\0', at);
    if (end == std::string_view::npos)
      end = rest.size();
    arguments.push_back(rest.substr(at, end - at));
    at = end + 1;
  }
  std::string line = "prog";
  for (std::string_view argument : arguments) {
    line += (data[1] & 1) != 0 ? '\t' : ' ';
    append_quoted(line, argument);
  }
  const std::vector<std::string_view> got =
      split(line, frame::no_lead_bytes, text);
  require(got.size() == arguments.size() + 1, "argument count round trip");
  require(got[0] == "prog", "program name");
  for (std::size_t i = 0; i < arguments.size(); ++i)
    require(got[i + 1] == arguments[i], "argument round trip");
  return 0;
}
