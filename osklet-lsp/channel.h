// The server's standard streams, untranslated: the protocol counts bytes,
// so on Windows no CR LF translation may touch them (the handles are read
// and written as they are, which is binary mode). One header; the platform
// half is channel-posix.cc or channel-win32.cc.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "common/frame.h"

namespace osklet_lsp::channel {

// Readies the streams: on POSIX a client that goes away must not end the
// server by SIGPIPE before it has seen the end of its input.
void start();

// One read of up to `capacity` bytes of standard input: size 0 at its end.
frame::ReadResult read_input(char* into, std::size_t capacity);

// True when a read of standard input would not wait: bytes are there (or
// its end is).
bool input_waiting();

// Writes all of it to standard output; false when it could not.
bool write_output(std::string_view bytes);

// One line on standard error, "osklet-lsp: " and the pieces; its line end
// is added. A failure loses it.
void log(std::initializer_list<std::string_view> pieces);

}  // namespace osklet_lsp::channel
