// write_made for frames whose standard output has no room to make a piece
// in: the piece is made in a scratch area and written like any other. On
// Windows every LF leaves as CR LF, so a piece is always translated on its
// way into the buffer and there is nothing to gain from making it there.

#include "common/frame.h"

namespace frame {

void write_made(Maker make, const void* context) {
  char piece[kMadePiece];
  const char* end = make(piece, context);
  write({piece, static_cast<std::size_t>(end - piece)});
}

}  // namespace frame
