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

// A code point as UTF-8, a surrogate as the three bytes of its number.
void put_utf8(std::uint32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// UTF-16 bytes as UTF-8: pairs of surrogates joined, any other surrogate
// kept as it is, an odd last byte U+FFFD.
std::string from_utf16(std::string_view bytes, bool little) {
  std::vector<std::uint32_t> units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(little ? a | b << 8 : a << 8 | b);
  }
  std::string text;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint32_t u = units[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() &&
        units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      put_utf8(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00), text);
      ++i;
    } else {
      put_utf8(u, text);
    }
  }
  if (bytes.size() % 2 != 0)
    put_utf8(0xFFFD, text);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::vector<std::size_t> sizes =
      fuzz_reads::take_sizes(rest, fuzz_reads::kWholeRead);
  const std::vector<std::string> blocks = fuzz_reads::cut(rest, sizes);

  std::string text(rest);
  bool utf16 = false;
  if (rest.starts_with("\xFF\xFE") || rest.starts_with("\xFE\xFF")) {
    text = from_utf16(rest.substr(2), rest[0] == '\xFF');
    utf16 = true;
  } else if (rest.starts_with("\xEF\xBB\xBF")) {
    text.erase(0, 3);
  }
  std::vector<std::string> expected;
  bool last_ended = true;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\0', at);
    last_ended = end != std::string::npos;
    if (!last_ended)
      end = text.size();
    expected.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (!last_ended && (expected.back() == "\n" || expected.back() == "\r\n"))
    expected.pop_back();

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
    if (names != expected) {
      std::fprintf(stderr, "name list: names differ from the bytes\n");
      std::abort();
    }
  }
  return 0;
}
