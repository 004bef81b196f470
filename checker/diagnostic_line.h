// The making of diagnostic lines, "<name>:<line>:<column>:<message>" and a
// LF, in the output they go to.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "checker/checker_state.h"
#include "checker/diagnostic_output.h"
#include "checker/layout_rules.h"

namespace checker {

namespace line_detail {

using Head = DiagnosticOutput::Head;

// "00" to "99".
inline constexpr auto kTwoDigits = [] {
  std::array<char, 200> digits{};
  for (int i = 0; i < 100; ++i) {
    digits[2 * i] = static_cast<char>('0' + i / 10);
    digits[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return digits;
}();

// Puts "<name>:<line>:" in the head, or "<line>:" for a name too long.
inline void set_head(Head& head, std::string_view name,
                     std::int64_t line_number) {
  // A line a little after the last one reported on, in the same hundred,
  // changes only the last two digits: most lines with a fault are (on the
  // "real" corpus, 130 instructions a line became about 60).
  if (head.valid && head.last_two >= 0 && line_number > head.line_number &&
      line_number - head.line_number < 100 - head.last_two) {
    head.last_two += static_cast<std::int32_t>(line_number - head.line_number);
    std::memcpy(head.text + head.size - 3,
                kTwoDigits.data() + 2 * head.last_two, 2);
    head.line_number = line_number;
    return;
  }
  char number[20];
  const std::size_t digits =
      static_cast<std::size_t>(write_number(number, line_number) - number);
  head.named = name.size() + 1 + digits + 1 <= Head::kCapacity;
  char* at = head.text;
  if (head.named) {
    std::memcpy(at, name.data(), name.size());
    at += name.size();
    *at++ = ':';
  }
  // A copy of a size known here is a few moves, not a call.
  if (at + sizeof number <= head.text + Head::kCapacity)
    std::memcpy(at, number, sizeof number);
  else
    std::memcpy(at, number, digits);
  at += digits;
  *at++ = ':';
  head.size = static_cast<std::size_t>(at - head.text);
  head.name = name;
  head.line_number = line_number;
  head.last_two =
      line_number >= 10 ? static_cast<std::int32_t>(line_number % 100) : -1;
  head.valid = true;
}

// The head of `out` for the state's line. Inlined with osklet's output,
// whose name is a constant, the name's copy is a single store.
template <class Output>
const Head& head_for(const CheckerState& state, Output& out) {
  Head& head = out.head();
  if (!head.valid || head.line_number != state.line_number)
    set_head(head, out.name(), state.line_number);
  return head;
}

// ":<message>" and a LF, the end of a line, in whole 16-byte pieces, which
// is how it is copied: the bytes after its end are written over by what
// follows it, or lie past the line.
template <std::size_t kMessage>
struct LineTail {
  static constexpr std::size_t kSize = kMessage + 2;
  std::array<char, (kSize + 15) / 16 * 16> text{};

  explicit constexpr LineTail(std::string_view message) {
    text[0] = ':';
    for (std::size_t i = 0; i < kMessage; ++i)
      text[i + 1] = message[i];
    text[kMessage + 1] = '\n';
  }
  char* copy_to(char* into) const {
    std::memcpy(into, text.data(), text.size());
    return into + kSize;
  }
};
inline constexpr LineTail<kTabMessage.size()> kTabTail(kTabMessage);
inline constexpr LineTail<kDoubleSpaceMessage.size()> kDoubleSpaceTail(
    kDoubleSpaceMessage);

// Both tails, each in as many bytes as the longer one's pieces: a line
// copies one or the other without a branch on which.
inline constexpr std::size_t kTailCopy =
    std::max(kTabTail.text.size(), kDoubleSpaceTail.text.size());
inline constexpr auto kTails = [] {
  std::array<char, 2 * kTailCopy> tails{};
  for (std::size_t i = 0; i < kTabTail.text.size(); ++i)
    tails[i] = kTabTail.text[i];
  for (std::size_t i = 0; i < kDoubleSpaceTail.text.size(); ++i)
    tails[kTailCopy + i] = kDoubleSpaceTail.text[i];
  return tails;
}();

// The room a line made from a head that holds the name may write in: the
// head copied whole, a column of up to eleven characters and a tail's copy.
inline constexpr std::size_t kNamedLine = Head::kCapacity + 11 + kTailCopy;

// The decimal text of a column at `into`; returns its end, and may write
// one byte past it. Most columns have one or two digits, which need
// neither a division nor a loop: two bytes are copied from the table, for
// one digit from its second half of "0N".
inline char* write_column(char* into, std::int32_t column) {
  if (column >= 100 || column < 0)
    return std::to_chars(into, into + 11, column).ptr;
  const int one_digit = column < 10;
  std::memcpy(into, kTwoDigits.data() + 2 * column + one_digit, 2);
  return into + 2 - one_digit;
}

// The line at `into` from a head that holds the name; returns its end.
inline char* make_named_line(char* into, const Head& head,
                             std::int32_t column, bool tab) {
  // Copies of sizes known here are a few moves, not calls.
  std::memcpy(into, head.text, Head::kCapacity);
  char* at = write_column(into + head.size, column);
  std::memcpy(at, kTails.data() + (tab ? 0 : kTailCopy), kTailCopy);
  return at + (tab ? kTabTail.kSize : kDoubleSpaceTail.kSize);
}

// One line for write_made: its head, column and rule.
struct Diagnostic {
  const Head* head;
  std::int32_t column;
  bool tab;
};

// The whole line of a Diagnostic at `into`, the name first where the head
// lacks it.
char* make_diagnostic(char* into, const void* context);

// The room make_diagnostic may write in: the name and its ':' where the
// head lacks them, and a line from a head that holds the name.
inline std::size_t room(const Head& head) {
  return (head.named ? 0 : head.name.size() + 1) + kNamedLine;
}

// The texts of the columns 0 to 9 each followed by the ':' after it, as
// two-byte pairs like kTwoDigits'.
inline constexpr auto kOneDigit = [] {
  std::array<char, 20> digits{};
  for (int i = 0; i < 10; ++i) {
    digits[2 * i] = static_cast<char>('0' + i);
    digits[2 * i + 1] = ':';
  }
  return digits;
}();

// Eight two-byte lanes: sixteen bytes of a line, held in a register where
// the target has them.
typedef std::uint16_t Lanes __attribute__((vector_size(16)));

// Double-space lines at consecutive columns that share all digits but the
// last two (or the one, before 10): from 10 on, each hundred's. The line
// is made once, then copied with only two bytes changed for each column:
// the digits, or the one digit and its ':'.
struct SpacesLine {
  static constexpr std::size_t kPiece = 32;
  // Before the line, the end of one like it.
  static constexpr std::size_t kBefore = kDoubleSpaceTail.kSize;
  // The head, the column's digits before its last two (eight at most),
  // those two and the tail in whole pieces, within two pieces.
  static_assert(Head::kCapacity + 8 + 2 + kDoubleSpaceTail.text.size() <=
                2 * kPiece);

  // For the columns from 2 to 9, or the columns from 10 on whose hundreds
  // are `hundreds`.
  SpacesLine(const Head& head, std::uint32_t hundreds, bool one_digit) {
    std::memcpy(text.data(), kDoubleSpaceTail.text.data(), kBefore);
    char* const line = text.data() + kBefore;
    std::memcpy(line, head.text, Head::kCapacity);
    char* at = line + head.size;
    if (hundreds > 0)
      at = write_number(at, hundreds);
    pair_at = static_cast<std::size_t>(at - line);
    at = kDoubleSpaceTail.copy_to(at + (one_digit ? 1 : 2));
    size = static_cast<std::uint32_t>(at - line);
  }

  // `count` lines at `into`, the columns' pairs of bytes from `pair` on;
  // returns their end. Each line is written in kPieces pieces of kPiece
  // bytes.
  template <std::size_t kPieces>
  char* make(char* into, const char* pair, std::uint32_t count) const {
    const char* const line = text.data() + kBefore;
    const std::size_t step = size;
    const char* const end = pair + 2 * count;
    if constexpr (kPieces == 1) {
      if (pair != end && pair_at <= 14) {
        // The first line whole, then each after it from two registers
        // that begin before it, in the line before, so that the pair is
        // the first one's last lane. Written into the line's place, the pair
        // alone is the work of a store of its own, which costs as much again as
        // the two (callgrind cannot tell; "dense" ran 15 % faster).
        std::memcpy(into, line, kPiece);
        std::memcpy(into + pair_at, pair, 2);
        into += step;
        pair += 2;
        const std::size_t back = 14 - pair_at;
        Lanes low;
        Lanes high;
        std::memcpy(&low, line - back, sizeof low);
        std::memcpy(&high, line - back + sizeof low, sizeof high);
        for (; pair != end; pair += 2) {
          std::uint16_t digits;
          std::memcpy(&digits, pair, 2);
          low[7] = digits;
          std::memcpy(into - back, &low, sizeof low);
          // In this order: a store over part of the one before it costs
          // more than one after it.
          std::atomic_signal_fence(std::memory_order_seq_cst);
          std::memcpy(into - back + sizeof low, &high, sizeof high);
          into += step;
        }
        return into;
      }
    }
    for (; pair != end; pair += 2) {
      std::memcpy(into, line, kPieces * kPiece);
      std::memcpy(into + pair_at, pair, 2);
      into += step;
    }
    return into;
  }

  std::array<char, kBefore + 2 * kPiece> text{};
  std::size_t pair_at = 0;  // where the bytes that change go
  std::uint32_t size = 0;   // of one line
};

}  // namespace line_detail

// A run of double spaces is one line's: it is dropped or counted at once,
// not for every column (a line of spaces has thousands).
inline void DiagnosticOutput::Lines::put_spaces(std::int32_t column,
                                                std::int32_t count) {
  if (dropped(count))
    return;
  for (const std::int32_t end = column + count; column != end; ++column)
    emit(column, false);
}

inline void DiagnosticOutput::Lines::put(std::int32_t column, bool tab) {
  if (!dropped(1))
    emit(column, tab);
}

inline bool DiagnosticOutput::Lines::dropped(std::int32_t count) {
  if (out_.filter_ != nullptr && out_.filter_->off(out_.head().line_number))
    return true;
  out_.fault_count_ += static_cast<std::uint64_t>(count);
  return false;
}

inline void DiagnosticOutput::Lines::emit(std::int32_t column, bool tab) {
  const line_detail::Head& head = out_.head();
  if (out_.takes_faults_) {
    out_.take_fault({head.line_number, column, tab});
    return;
  }
  const line_detail::Diagnostic diagnostic{&head, column, tab};
  out_.write_made(line_detail::room(head), line_detail::make_diagnostic,
                  &diagnostic);
}

inline void FrameOutput::Lines::put_line(std::int32_t column, bool tab) {
  // The line is made where it is to go: a copy of a line just made would
  // wait for the stores that made it.
  if (room_.size() > line_detail::kNamedLine) {
    room_.made(line_detail::make_named_line(room_.at(), head_, column, tab));
    return;
  }
  char piece[line_detail::kNamedLine];
  const char* end = line_detail::make_named_line(piece, head_, column, tab);
  room_.write({piece, static_cast<std::size_t>(end - piece)});
}

inline void FrameOutput::Lines::make_spaces(std::int32_t first,
                                            std::int32_t count) {
  using line_detail::SpacesLine;
  // A line is at most 2^31 - 1 bytes long: no sum here passes 2^32.
  auto column = static_cast<std::uint32_t>(first);
  const std::uint32_t end = column + static_cast<std::uint32_t>(count);
  while (column != end) {
    // The columns up to 9, or to the end of the hundred, share a line.
    const std::uint32_t hundreds = column / 100;
    std::uint32_t two = column - 100 * hundreds;
    const bool one_digit = column < 10;
    const std::uint32_t stop =
        std::min(end, one_digit ? 10 : 100 * hundreds + 100);
    const SpacesLine line(head_, hundreds, one_digit);
    const bool one_piece = line.size <= SpacesLine::kPiece;
    const std::size_t reach = (one_piece ? 1 : 2) * SpacesLine::kPiece;
    while (column != stop) {
      // The lines whose pieces fit the room, which they may not fill; it
      // is never more than a block.
      const std::size_t room = room_.size();
      const std::uint32_t fit =
          room > reach
              ? static_cast<std::uint32_t>(room - reach - 1) / line.size + 1
              : 0;
      const std::uint32_t n = std::min(fit, stop - column);
      if (n > 0) {
        char* const at = room_.at();
        const char* const pair = one_digit
                                     ? line_detail::kOneDigit.data() + 2 * two
                                     : line_detail::kTwoDigits.data() + 2 * two;
        room_.made(one_piece ? line.make<1>(at, pair, n)
                             : line.make<2>(at, pair, n));
        column += n;
        two += n;
      }
      if (column != stop) {
        // The room is full: this line goes through write, which takes new.
        put_line(static_cast<std::int32_t>(column), false);
        ++column;
        ++two;
      }
    }
  }
}

}  // namespace checker
