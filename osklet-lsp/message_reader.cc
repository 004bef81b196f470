/*
 * Cuts a stream of bytes into messages. next() parses the header anew from the held bytes after
 * each fill() until it is complete or unusable, then takes the body, first from what is held and
 * then straight from the read function. held_ and begin_ carry bytes from one call to the next:
 * what lies before begin_ is used up, the rest belongs to messages still to come. After a fault
 * the place in the stream is not recovered, so the caller has to stop.
 */
#include "osklet-lsp/message_reader.h"

#include <algorithm>
#include <charconv>
#include <new>

namespace osklet_lsp {

namespace {

constexpr std::size_t kMostHeader = 64 * 1024;
constexpr std::size_t kReadSize = 64 * 1024;

// Only ASCII letters are folded, whatever the locale. Names of different lengths are unequal, as
// std::equal is given both ends.
bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) {
                      auto lower = [](char c) {
                        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
                      };
                      return lower(x) == lower(y);
                    });
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

// Keeps no state between calls, so a longer run of the same bytes can simply be passed again. A
// bad line is a fault as soon as its LF is there, before the empty line has come.
Header read_header(std::string_view bytes) {
  Header header;
  bool has_length = false;
  std::size_t at = 0;
  for (;;) {
    const std::size_t lf = bytes.find('\n', at);
    // An LF at or past the limit counts as none, so a header that is whole but too long is a fault
    // too. Without an LF, fewer bytes than the limit only mean that more must come.
    if (lf == std::string_view::npos || lf >= kMostHeader) {
      if (bytes.size() >= kMostHeader) {
        header.state = Header::State::fault;
        header.fault = "a header longer than 64 KiB";
      }
      return header;
    }
    std::string_view line = bytes.substr(at, lf - at);
    at = lf + 1;
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (line.empty())
      break;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      header.state = Header::State::fault;
      header.fault = "a header line without a colon";
      return header;
    }
    if (!same_name(trim(line.substr(0, colon)), "Content-Length"))
      continue;  // Content-Type, or a field of a later version
    const std::string_view value = trim(line.substr(colon + 1));
    std::uint64_t length = 0;
    const auto [end, error] =
        std::from_chars(value.data(), value.data() + value.size(), length);
    // from_chars stops at the first character that is no digit, so "1 2" parses as 1 and only the
    // check of `end` refuses it. A number too large for 64 bits comes back as an error. A second
    // field is refused even when it repeats the same length.
    if (has_length || value.empty() || error != std::errc() ||
        end != value.data() + value.size()) {
      header.state = Header::State::fault;
      header.fault = has_length ? "two Content-Length fields"
                                : "a Content-Length that is not a number";
      return header;
    }
    if (length > kMostContentLength) {
      header.state = Header::State::fault;
      header.fault = "a Content-Length above 256 MiB";
      return header;
    }
    header.content_length = length;
    has_length = true;
  }
  if (!has_length) {
    header.state = Header::State::fault;
    header.fault = "a header without Content-Length";
    return header;
  }
  header.state = Header::State::complete;
  // `at` is just past the LF of the empty line, where the body begins: 22 for "Content-Length: 12"
  // with its two CR LFs.
  header.size = at;
  return header;
}

bool MessageReader::message_held() const {
  const std::string_view held = std::string_view(held_).substr(begin_);
  const Header header = read_header(held);
  // The subtraction cannot wrap, since a complete header lies within `held`. An unusable header
  // gives false.
  return header.state == Header::State::complete &&
         held.size() - header.size >= header.content_length;
}

// Both ways to fail return false; only a read error sets `error`, and next() tells them apart by
// that.
bool MessageReader::fill(std::string& error) {
  if (ended_)
    return false;
  // Used bytes go first, so the buffer does not grow with the number of messages read.
  if (begin_ > 0) {
    held_.erase(0, begin_);
    begin_ = 0;
  }
  const std::size_t size = held_.size();
  held_.resize(size + kReadSize);
  const frame::ReadResult r = read_(held_.data() + size, kReadSize);
  held_.resize(size + r.size);
  if (r.error != 0) {
    error = "cannot read standard input: " +
            std::string(frame::error_text(r.error));
    return false;
  }
  if (r.size == 0) {
    ended_ = true;
    return false;
  }
  return true;
}

MessageReader::Outcome MessageReader::next(std::string& body,
                                           std::string& error) {
  Header header;
  for (;;) {
    header = read_header(std::string_view(held_).substr(begin_));
    if (header.state == Header::State::fault) {
      error = header.fault;
      return Outcome::fault;
    }
    if (header.state == Header::State::complete)
      break;
    // `error` has to come in empty, or the end of the input would be taken for a fault.
    if (!fill(error))
      return error.empty() ? Outcome::end : Outcome::fault;
  }
  begin_ += header.size;
  // The limit on the length, 256 MiB, makes this fit a 32-bit size_t as well.
  const std::size_t length = static_cast<std::size_t>(header.content_length);
  const std::size_t have = std::min(length, held_.size() - begin_);
  // Past a body that cannot be held, its bytes are read and let go, so
  // that the next message is still found where it begins.
  bool cut = false;
  try {
    body.assign(held_, begin_, have);
  } catch (const std::bad_alloc&) {
    body.clear();
    cut = true;
  }
  // If the body is longer than what was held, this uses up held_ entirely, so the direct reads
  // below carry on at the right byte. Bytes stay behind only when the whole body was held, and
  // then the loop does not run.
  begin_ += have;
  if (begin_ == held_.size()) {
    // A large message leaves no large buffer behind.
    if (held_.capacity() > 4 * kReadSize)
      std::string().swap(held_);
    held_.clear();
    begin_ = 0;
  }
  // The rest of a large body goes straight where it belongs, in room that
  // grows with what has come: a header's claim alone allocates nothing.
  std::size_t got = have;
  char passed[16 * 1024];
  while (got < length) {
    if (!cut && body.size() == got) {
      try {
        // For a length of 300000 with 65000 held, the body grows to 262144 first and, once that is
        // full, to 300000.
        body.resize(std::min(length, std::max(2 * got, 4 * kReadSize)));
      } catch (const std::bad_alloc&) {
        cut = true;  // what came so far stays
      }
    }
    char* const into = cut ? passed : body.data() + got;
    // Either way the room ends at the body's last byte, so no read takes bytes of the next header.
    const std::size_t room =
        cut ? std::min(sizeof passed, length - got) : body.size() - got;
    const frame::ReadResult r = read_(into, room);
    if (r.error != 0) {
      error = "cannot read standard input: " +
              std::string(frame::error_text(r.error));
      return Outcome::fault;
    }
    if (r.size == 0) {
      ended_ = true;
      return Outcome::end;
    }
    got += r.size;
  }
  if (cut)
    return Outcome::cut;
  return Outcome::message;
}

}  // namespace osklet_lsp
