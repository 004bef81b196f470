#include "osklet-lsp/json_mend.h"

#include <cstring>

namespace osklet_lsp {

namespace {

// The value of the four hex digits at `at`, or -1.
int hex4(const std::string& s, std::size_t at) {
  // An escape cut short by the end of the body gives -1, which is neither a high nor a low
  // surrogate, so it is left as it is.
  if (at + 4 > s.size())
    return -1;
  int value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = s[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return -1;
    value = value * 16 + digit;
  }
  return value;
}

bool high(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool low(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

bool mend_surrogates(std::string& body) {
  bool mended = false;
  std::size_t at = 0;
  // Outside strings a backslash is no JSON at all, so every one found
  // begins an escape; the character after it is never one to look at.
  while (const void* found = at < body.size()
                                 ? std::memchr(body.data() + at, '\\',
                                               body.size() - at)
                                 : nullptr) {
    at = static_cast<std::size_t>(static_cast<const char*>(found) -
                                  body.data());
    if (at + 1 >= body.size() || body[at + 1] != 'u') {
      at += 2;
      continue;
    }
    const int unit = hex4(body, at + 2);
    if (unit < 0 || (!high(unit) && !low(unit))) {
      at += 2;
      continue;
    }
    if (high(unit) && at + 7 < body.size() && body[at + 6] == '\\' &&
        body[at + 7] == 'u' && low(hex4(body, at + 8))) {
      at += 12;  // a pair
      continue;
    }
    // Six bytes for six, so the body keeps its length and nothing behind moves.
    body.replace(at, 6, "\\ufffd");
    mended = true;
    at += 6;
  }
  return mended;
}

}  // namespace osklet_lsp
