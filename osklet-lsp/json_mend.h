// What editors send that the JSON parser refuses, mended where it can be
// without moving a position: an unpaired surrogate escape.
#pragma once

#include <string>
#include <string_view>

namespace osklet_lsp {

// Replaces each \uXXXX escape of an unpaired surrogate with \ufffd, in
// place: the replacement character is one UTF-16 unit and three UTF-8
// bytes, as the surrogate itself is to an editor that counts it, so that
// the positions after it stay where the editor has them. True when it
// changed anything.
bool mend_surrogates(std::string& body);

// `bytes` with every byte that begins no valid UTF-8 sequence replaced by
// U+FFFD: only to learn what a message was about after the parser refused
// it, never to check its text.
std::string replace_invalid_utf8(std::string_view bytes);

}  // namespace osklet_lsp
