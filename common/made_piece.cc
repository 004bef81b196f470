// OutputRoom for frames whose standard output lends no room to make a piece
// in: every piece is made elsewhere and written like any other. On Windows
// every LF leaves as CR LF, so a piece is always translated on its way
// into the buffer and there is nothing to gain from making it there.

#include "common/frame.h"

namespace frame {

OutputRoom::OutputRoom() = default;

OutputRoom::~OutputRoom() = default;

void OutputRoom::write(std::string_view piece) { frame::write(piece); }

}  // namespace frame
