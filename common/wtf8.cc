#include "common/wtf8.h"

#include <algorithm>
#include <cstring>

namespace unicode {

namespace {

enum class Step { character, invalid, cut };

struct Decoded {
  Step step;
  // A character's bytes; the bytes to pass over when invalid (the longest
  // start of a character before the fault, at least 1); the bytes there
  // are when cut short.
  std::size_t size;
  char32_t code;
};

// The character at the start of `bytes`, which is not empty. WTF-8 allows
// the surrogates, UTF-8 does not.
Decoded decode_one(std::string_view bytes, bool surrogates) {
  const unsigned char first = static_cast<unsigned char>(bytes[0]);
  if (first < 0x80)
    return {Step::character, 1, first};
  std::size_t more = 0;
  char32_t code = 0;
  // The range of the second byte; every later one is 0x80 to 0xBF. The
  // limits leave out overlong forms, the surrogates where they are not
  // allowed, and everything past U+10FFFF.
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (first >= 0xC2 && first <= 0xDF) {
    more = 1;
    code = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    more = 2;
    code = first & 0x0F;
    if (first == 0xE0)
      low = 0xA0;
    if (first == 0xED && !surrogates)
      high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    more = 3;
    code = first & 0x07;
    if (first == 0xF0)
      low = 0x90;
    if (first == 0xF4)
      high = 0x8F;
  } else {
    return {Step::invalid, 1, 0};
  }
  for (std::size_t i = 1; i <= more; ++i) {
    if (i == bytes.size())
      return {Step::cut, i, 0};
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < low || b > high)
      return {Step::invalid, i, 0};
    low = 0x80;
    high = 0xBF;
    code = code << 6 | (b & 0x3F);
  }
  return {Step::character, more + 1, code};
}

template <class Unit>
void put_utf16(char32_t code, std::basic_string<Unit>& units) {
  if (code < 0x10000) {
    units += static_cast<Unit>(code);
    return;
  }
  code -= 0x10000;
  units += static_cast<Unit>(0xD800 + (code >> 10));
  units += static_cast<Unit>(0xDC00 + (code & 0x3FF));
}

void put_utf8(char32_t code, std::string& out) {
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

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

template <class Unit>
void append_wtf8(std::basic_string_view<Unit> units, std::string& out) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = static_cast<char16_t>(units[i]);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size()) {
      const char32_t next = static_cast<char16_t>(units[i + 1]);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        put_utf8(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), out);
        ++i;
        continue;
      }
    }
    put_utf8(unit, out);  // an unpaired surrogate too, as its code point
  }
}

template <class Unit>
bool append_utf16(std::string_view bytes, std::basic_string<Unit>& units) {
  while (!bytes.empty()) {
    const Decoded d = decode_one(bytes, true);
    if (d.step != Step::character)
      return false;
    put_utf16(d.code, units);
    bytes.remove_prefix(d.size);
  }
  return true;
}

std::size_t utf16_length(std::string_view bytes) {
  // Each character has one byte that is not a continuation byte, and those
  // of four bytes, past U+FFFF, take two units.
  std::size_t length = 0;
  for (char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    length += (b & 0xC0) != 0x80;
    length += b >= 0xF0;
  }
  return length;
}

bool is_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const Decoded d = decode_one(bytes, false);
    if (d.step != Step::character)
      return false;
    bytes.remove_prefix(d.size);
  }
  return true;
}

namespace {

// `bytes` with each byte that is not part of a UTF-8 character as `put`
// writes it, everything else as it is.
template <class Put>
std::string replace_faults(std::string_view bytes, Put put) {
  std::string out;
  while (!bytes.empty()) {
    const Decoded d = decode_one(bytes, false);
    if (d.step == Step::character) {
      out.append(bytes.substr(0, d.size));
      bytes.remove_prefix(d.size);
      continue;
    }
    // A character cut short by the end is as wrong as any other.
    for (std::size_t i = 0; i < d.size; ++i)
      put(static_cast<unsigned char>(bytes[i]), out);
    bytes.remove_prefix(d.size);
  }
  return out;
}

}  // namespace

std::string escape_non_utf8(std::string_view bytes) {
  return replace_faults(bytes, [](unsigned char b, std::string& out) {
    static const char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[b >> 4];
    out += digits[b & 15];
  });
}

std::string replace_non_utf8(std::string_view bytes) {
  return replace_faults(bytes, [](unsigned char, std::string& out) {
    out += "\xEF\xBF\xBD";
  });
}

template <class Unit>
void PieceDecoder::decode(std::string_view piece,
                          std::basic_string<Unit>& units) {
  // A character begun in the last piece is finished with the bytes it
  // lacks, which can only be the first few of this one.
  if (held_size_ > 0) {
    char joined[4];
    const std::size_t taken = std::min(piece.size(), 4 - held_size_);
    std::memcpy(joined, held_, held_size_);
    std::memcpy(joined + held_size_, piece.data(), taken);
    const Decoded d =
        decode_one(std::string_view(joined, held_size_ + taken), true);
    if (d.step == Step::cut) {
      std::memcpy(held_, joined, d.size);
      held_size_ = d.size;
      return;
    }
    // The held bytes began a character, so any fault is at or past them.
    put_utf16(d.step == Step::character ? d.code : kReplacement, units);
    piece.remove_prefix(d.size - held_size_);
    held_size_ = 0;
  }
  while (!piece.empty()) {
    const Decoded d = decode_one(piece, true);
    if (d.step == Step::cut) {
      std::memcpy(held_, piece.data(), d.size);
      held_size_ = d.size;
      return;
    }
    put_utf16(d.step == Step::character ? d.code : kReplacement, units);
    piece.remove_prefix(d.size);
  }
}

template void append_wtf8(std::u16string_view, std::string&);
template bool append_utf16(std::string_view, std::u16string&);
template void PieceDecoder::decode(std::string_view, std::u16string&);
#if defined(_WIN32)
template void append_wtf8(std::wstring_view, std::string&);
template bool append_utf16(std::string_view, std::wstring&);
template void PieceDecoder::decode(std::string_view, std::wstring&);
#endif

}  // namespace unicode
