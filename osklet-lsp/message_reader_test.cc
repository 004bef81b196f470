/*
 * Checks read_header on its own with a table of headers, then MessageReader on a made-up input.
 * The reader takes a plain function pointer, which can carry no state, so read_pieces works on the
 * globals `input` and `piece`. Each reader test sets both before its first next(), and reading
 * uses `input` up.
 */
#include "osklet-lsp/message_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using osklet_lsp::Header;
using osklet_lsp::MessageReader;
using osklet_lsp::read_header;

TEST(ReadHeader, TakesTheLengthOrSaysWhatIsWrong) {
  struct Case {
    std::string bytes;
    Header::State state;
    // Compared for complete headers only; the other rows hold 0 as a filler.
    std::uint64_t length;
  };
  using S = Header::State;
  // Past 64 KiB in lines that are each short.
  std::string many_short_lines;
  // Each line has 8 bytes, so 8192 of them make exactly 64 KiB and the loop adds one more. The LF
  // of that last line is past the limit, which makes the header a fault although a valid length
  // follows.
  while (many_short_lines.size() <= 64 * 1024)
    many_short_lines += "X-A: b\r\n";
  // 268435456 is the limit of 256 MiB itself and is taken; one more is a fault. A valid field
  // without the empty line is still incomplete.
  const Case cases[] = {
      {"Content-Length: 12\r\n\r\n", S::complete, 12},
      {"content-length:7\r\n\r\n", S::complete, 7},
      {"Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n"
       "Content-Length: 3\r\n\r\n",
       S::complete, 3},
      {"Content-Length: 3\n\n", S::complete, 3},
      {"Content-Length: 0\r\n\r\n", S::complete, 0},
      {"Content-Length: 268435456\r\n\r\n", S::complete, 268435456},
      {"Content-Length: 12\r\n", S::incomplete, 0},
      {"Content-Len", S::incomplete, 0},
      {"", S::incomplete, 0},
      {"Content-Length: 268435457\r\n\r\n", S::fault, 0},
      {"Content-Length: 99999999999999999999999\r\n\r\n", S::fault, 0},
      {"Content-Length: -1\r\n\r\n", S::fault, 0},
      {"Content-Length: 1 2\r\n\r\n", S::fault, 0},
      {"Content-Length:\r\n\r\n", S::fault, 0},
      {"Content-Type: x\r\n\r\n", S::fault, 0},
      {"\r\n", S::fault, 0},
      {"garbage\r\n\r\n", S::fault, 0},
      {"Content-Length: 1\r\nContent-Length: 1\r\n\r\n", S::fault, 0},
      {std::string(70000, 'x'), S::fault, 0},
      {many_short_lines + "Content-Length: 1\r\n\r\n", S::fault, 0},
  };
  for (const Case& c : cases) {
    const Header h = read_header(c.bytes);
    EXPECT_EQ(h.state, c.state) << c.bytes.substr(0, 60);
    if (c.state == S::complete) {
      EXPECT_EQ(h.content_length, c.length) << c.bytes;
      // Holds because no complete row has bytes after its empty line.
      EXPECT_EQ(h.size, c.bytes.size()) << c.bytes;
    } else if (c.state == S::fault) {
      EXPECT_FALSE(h.fault.empty()) << c.bytes.substr(0, 60);
    }
  }
}

// Input handed over in pieces of a given size.
std::string_view input;
std::size_t piece = 1;
// Once the input is used up this returns 0 bytes without an error, which the reader takes for the
// end.
frame::ReadResult read_pieces(char* into, std::size_t capacity) {
  const std::size_t n = std::min({capacity, piece, input.size()});
  std::memcpy(into, input.data(), n);
  input.remove_prefix(n);
  return {n, 0};
}

TEST(MessageReader, SplitsMessagesWhateverThePieces) {
  const std::string big(300000, 'b');
  const std::string stream = "Content-Length: 2\r\n\r\n{}"
                             "Content-Length: 300000\r\n\r\n" + big +
                             "Content-Length: 0\r\n\r\n"
                             "Content-Length: 5\r\n\r\nab";
  // Pieces of 1 byte split every header and leave none of the large body held when its header
  // completes. With 1000000 the reader's own capacity is the bound, so one read brings the first
  // message, the second header and the start of its body.
  for (std::size_t size : {1, 7, 4096, 1000000}) {
    input = stream;
    piece = size;
    MessageReader reader(read_pieces);
    std::string body, error;
    ASSERT_EQ(reader.next(body, error), MessageReader::Outcome::message);
    EXPECT_EQ(body, "{}");
    ASSERT_EQ(reader.next(body, error), MessageReader::Outcome::message);
    EXPECT_EQ(body, big);
    // `body` still holds the 300000 bytes of the message before, so this also shows that an empty
    // message clears it.
    ASSERT_EQ(reader.next(body, error), MessageReader::Outcome::message);
    EXPECT_EQ(body, "");
    // The last is cut short: the end, not a message.
    EXPECT_EQ(reader.next(body, error), MessageReader::Outcome::end);
    // An empty `error` is what sets the end of the input apart from a fault.
    EXPECT_EQ(error, "");
  }
}

TEST(MessageReader, TellsWhetherAWholeMessageIsHeld) {
  // The second message ends exactly where the read does.
  input = "Content-Length: 1\r\n\r\naContent-Length: 1\r\n\r\nb";
  // One read brings everything, so the second message is already held when the first is returned.
  piece = input.size();
  {
    MessageReader reader(read_pieces);
    std::string body, error;
    ASSERT_EQ(reader.next(body, error), MessageReader::Outcome::message);
    EXPECT_TRUE(reader.message_held());
  }
  input = "Content-Length: 1\r\n\r\naContent-Length: 1\r\n\r\nbContent-Len";
  piece = input.size();
  MessageReader reader(read_pieces);
  std::string body, error;
  ASSERT_EQ(reader.next(body, error), MessageReader::Outcome::message);
  EXPECT_TRUE(reader.message_held());
  ASSERT_EQ(reader.next(body, error), MessageReader::Outcome::message);
  EXPECT_EQ(body, "b");
  // The start of a third header is held, but a header without its end is no whole message.
  EXPECT_FALSE(reader.message_held());
}

// The message before the bad header is still delivered; the fault comes only with the next call.
TEST(MessageReader, EndsAtABadHeader) {
  input = "Content-Length: 1\r\n\r\naContent-Length: x\r\n\r\n";
  piece = 3;
  MessageReader reader(read_pieces);
  std::string body, error;
  ASSERT_EQ(reader.next(body, error), MessageReader::Outcome::message);
  EXPECT_EQ(reader.next(body, error), MessageReader::Outcome::fault);
  EXPECT_NE(error, "");
}

}  // namespace
