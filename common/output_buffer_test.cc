/*
 * Drives the buffer through a sink that records its calls, so that a test sees both the bytes and
 * where they were divided. A test attaches a mode, writes pieces, often building the expected text
 * alongside, and usually ends with write_out() to get what is still held. Where the division
 * matters it looks at the entries of sent; where just the byte stream does, it compares joined().
 */
#include "common/output_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> sent;

void capture(const char* data, std::size_t size) {
  // Copies the bytes, because the buffer fills the same block again later; one entry per call
  // keeps the boundaries.
  sent.emplace_back(data, size);
}

struct OutputBufferTest : ::testing::Test {
  // The fixture and its buffer are new for each test, but the global record would carry over.
  void SetUp() override { sent.clear(); }
  frame::OutputBuffer out;
};

std::string joined() {
  std::string all;
  for (const std::string& s : sent)
    all += s;
  return all;
}

TEST_F(OutputBufferTest, BufferedHandsOnOnlyFullBlocksUntilWriteOut) {
  out.attach(capture, /*buffered=*/true, /*text_mode=*/false);
  std::string expected;
  // The pieces come to 70 + 720 + 8100 = 8890 bytes: two blocks of 4096 go out in the loop and 698
  // bytes wait for write_out().
  for (int i = 0; i < 1000; ++i) {
    const std::string piece = "line " + std::to_string(i) + "\n";
    out.write(piece);
    expected += piece;
  }
  for (const std::string& block : sent)
    EXPECT_EQ(block.size(), frame::OutputBuffer::kCapacity);
  const std::size_t before = sent.size();
  out.write_out();
  ASSERT_EQ(sent.size(), before + 1);
  EXPECT_LT(sent.back().size(), frame::OutputBuffer::kCapacity);
  EXPECT_EQ(joined(), expected);
  out.write_out();  // nothing left: nothing sent
  EXPECT_EQ(sent.size(), before + 1);
}

TEST_F(OutputBufferTest, BufferedTakesPiecesLargerThanTheBlock) {
  out.attach(capture, true, false);
  out.write("ab");
  const std::string big(3 * frame::OutputBuffer::kCapacity, 'x');
  out.write(big);
  out.write_out();
  EXPECT_EQ(joined(), "ab" + big);
  // 12290 bytes make three full blocks and a last one of 2 bytes.
  EXPECT_EQ(sent.size(), 4u);
}

// A piece that fills the block exactly hands it on at once, whatever the
// pieces before it; an empty piece changes nothing.
TEST_F(OutputBufferTest, APieceThatFillsTheBlockHandsItOnAtOnce) {
  const std::size_t full = frame::OutputBuffer::kCapacity;
  // Each row adds up to 4096. In {4000, 95, 1} the 95 bytes leave one place free and take
  // write()'s short copy; the last byte would leave none, so it goes to write_general().
  const std::vector<std::vector<std::size_t>> splits = {
      {full}, {full - 1, 1}, {1, full - 1}, {full / 2, 0, full / 2},
      {4000, 95, 1}, {30, 30, full - 60}};
  for (const std::vector<std::size_t>& sizes : splits) {
    sent.clear();
    out.attach(capture, true, false);
    std::string expected;
    for (std::size_t size : sizes) {
      // The letter follows from the offset, so that swapped pieces show: offsets 0, 30 and 60 give
      // a, e and i.
      const char fill = static_cast<char>('a' + expected.size() % 26);
      const std::string piece(size, fill);
      out.write(piece);
      expected += piece;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], expected);
    out.write_out();
    EXPECT_EQ(sent.size(), 1u);
  }
}

// Pieces made in the room at the end of the block join the pieces written
// around them, in order, and the blocks handed on stay whole; there is no
// room where a piece must go out at once or be translated, nor where it
// would reach the end of the block.
TEST_F(OutputBufferTest, PiecesMadeInTheRoomJoinTheBlock) {
  const std::size_t full = frame::OutputBuffer::kCapacity;
  out.attach(capture, true, false);
  std::string expected;
  std::size_t made = 0;
  while (expected.size() < 3 * full) {
    const std::string piece = "-:" + std::to_string(expected.size()) + ":\n";
    char* room = out.room();
    // A piece is at most 9 bytes here, so commit() stays short of the limit, as it must. Nearer
    // the end write() takes over and can fill the block.
    if (room != nullptr && out.limit() - room > 40) {
      std::memcpy(room, piece.data(), piece.size());
      out.commit(room + piece.size());
      ++made;
    } else {
      out.write(piece);
    }
    expected += piece;
  }
  out.write_out();
  EXPECT_GT(made, 100u);
  // The last entry is what write_out() sent and may be short.
  for (std::size_t i = 0; i + 1 < sent.size(); ++i)
    EXPECT_EQ(sent[i].size(), full);
  EXPECT_EQ(joined(), expected);

  out.attach(capture, true, false);
  out.write(std::string(full - 40, 'x'));
  ASSERT_NE(out.room(), nullptr);
  EXPECT_EQ(out.limit() - out.room(), 40);
  out.attach(capture, false, false);
  EXPECT_EQ(out.room(), nullptr);
  out.attach(capture, true, true);
  EXPECT_EQ(out.room(), nullptr);
}

TEST_F(OutputBufferTest, UnbufferedSendsEachPieceAtOnce) {
  out.attach(capture, false, false);
  out.write("-:1:2:double spaces\n");
  out.write("");
  out.write("x");
  EXPECT_EQ(sent, (std::vector<std::string>{"-:1:2:double spaces\n", "x"}));
  out.write_out();
  EXPECT_EQ(sent.size(), 2u);
}

TEST_F(OutputBufferTest, TextModeWritesEachLineFeedAsCrLf) {
  struct Case {
    bool buffered;
    std::vector<std::string> pieces;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {true, {"a\nb\n"}, "a\r\nb\r\n"},
      {true, {"\n\n", "x"}, "\r\n\r\nx"},
      {true, {"cr\r\n"}, "cr\r\r\n"},  // a CR in the data is just a byte
      {false, {"a\nb\n"}, "a\r\nb\r\n"},
      {false, {"no line end"}, "no line end"},
  };
  for (const Case& c : cases) {
    sent.clear();
    out.attach(capture, c.buffered, true);
    for (const std::string& piece : c.pieces)
      out.write(piece);
    out.write_out();
    EXPECT_EQ(joined(), c.expected);
  }
}

TEST_F(OutputBufferTest, TextModeSendsAWholeLineToACharacterDevice) {
  out.attach(capture, false, true);
  out.write("-:7:3:double spaces\n");
  // Compares sent, not joined(): the line and its CR LF must reach the sink in one call.
  EXPECT_EQ(sent, (std::vector<std::string>{"-:7:3:double spaces\r\n"}));
}

TEST_F(OutputBufferTest, TextModeSplitsCrLfAcrossBlocksWithoutLoss) {
  out.attach(capture, true, true);
  // 4095 bytes leave one place, which the CR takes; the LF opens the next block.
  const std::string filler(frame::OutputBuffer::kCapacity - 1, 'f');
  out.write(filler + "\n" + "tail\n");
  out.write_out();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0].size(), frame::OutputBuffer::kCapacity);
  EXPECT_EQ(sent[0].back(), '\r');
  EXPECT_EQ(joined(), filler + "\r\ntail\r\n");
}

}  // namespace
