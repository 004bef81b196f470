// OutputRoom for frames whose standard output lends no room to make a piece
// in: every piece is made elsewhere and written like any other. On Windows
// every LF leaves as CR LF, so a piece is always translated on its way
// into the buffer and there is nothing to gain from making it there.

#include "common/frame.h"

namespace frame {

OutputRoom::Span OutputRoom::lend() { return {nullptr, nullptr}; }

void OutputRoom::give_back(char*) {}

OutputRoom::Span OutputRoom::write_after(char*, std::string_view piece) {
  frame::write(piece);
  return {nullptr, nullptr};
}

}  // namespace frame
