// The --files0-from list read in reads of sizes the fuzzer picks (see
// reads.h): the names must be the bytes between the NULs, however the
// reads fall, with a last name without its NUL kept unless it is a line
// end alone; after a UTF-16 byte-order mark the text between units 0, in
// UTF-8, and after a UTF-8 one the bytes after it. Where names must be
// UTF-8, exactly those of a byte list that are not are told.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/wtf8.h"
#include "fuzz/reads.h"
#include "osklet-files/name_list.h"

namespace {

struct Blocks {
  const std::vector<std::string>* blocks;
  std::size_t next = 0;

  static frame::ReadResult read(void* context, char* into,
                                std::size_t capacity) {
    Blocks& b = *static_cast<Blocks*>(context);
    if (b.next == b.blocks->size())
      return {0, 0};
    const std::string& block = (*b.blocks)[b.next++];
    if (block.size() > capacity)
      std::abort();
    std::memcpy(into, block.data(), block.size());
    return {block.size(), 0};
  }
};

// The names of a list's text, split at its zeros: a last name without one
// counts unless it is a line end alone.
template <class Text>
std::vector<Text> split(const Text& text, const Text& lf, const Text& crlf) {
  std::vector<Text> names;
  bool last_ended = true;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find(typename Text::value_type(0), at);
    last_ended = end != Text::npos;
    if (!last_ended)
      end = text.size();
    names.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (!last_ended && (names.back() == lf || names.back() == crlf))
    names.pop_back();
  return names;
}

// UTF-16 bytes as units; an odd last byte U+FFFD.
std::u16string units_of(std::string_view bytes, bool little) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    units += static_cast<char16_t>(little ? a | b << 8 : a << 8 | b);
  }
  if (bytes.size() % 2 != 0)
    units += u'\xFFFD';
  return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::vector<std::size_t> sizes =
      fuzz_reads::take_sizes(rest, fuzz_reads::kWholeRead);
  const std::vector<std::string> blocks = fuzz_reads::cut(rest, sizes);

  // A UTF-16 list's names are compared as units: each name read, in
  // UTF-8, must go back to the units between two units 0.
  const bool utf16 =
      rest.starts_with("\xFF\xFE") || rest.starts_with("\xFE\xFF");
  std::vector<std::string> expected;
  std::vector<std::u16string> expected_units;
  if (utf16)
    expected_units = split(units_of(rest.substr(2), rest[0] == '\xFF'),
                           std::u16string(u"\n"), std::u16string(u"\r\n"));
  else
    expected = split(std::string(rest.substr(rest.starts_with("\xEF\xBB\xBF")
                                                 ? 3
                                                 : 0)),
                     std::string("\n"), std::string("\r\n"));

  // Names as bytes, and names that must be UTF-8 (Windows): the same
  // names, the second kind telling each that is not.
  using Next = osklet_files::NameList::Next;
  for (const bool utf8 : {false, true}) {
    Blocks source{&blocks};
    osklet_files::NameList list({Blocks::read, &source}, utf8);
    std::vector<std::string> names;
    std::string name;
    for (Next next; (next = list.next(name)) == Next::name ||
                    next == Next::not_utf8;) {
      if ((next == Next::not_utf8) !=
          (utf8 && !utf16 && !unicode::is_utf8(name))) {
        std::fprintf(stderr, "name list: a name told wrongly as UTF-8\n");
        std::abort();
      }
      names.push_back(name);
    }
    if (utf16) {
      std::vector<std::u16string> units;
      for (const std::string& n : names) {
        units.emplace_back();
        if (!unicode::append_utf16(n, units.back())) {
          std::fprintf(stderr, "name list: a UTF-16 name not in WTF-8\n");
          std::abort();
        }
      }
      if (units != expected_units) {
        std::fprintf(stderr, "name list: names differ from the units\n");
        std::abort();
      }
      continue;
    }
    if (names != expected) {
      std::fprintf(stderr, "name list: names differ from the bytes\n");
      std::abort();
    }
  }
  return 0;
}
