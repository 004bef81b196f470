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

}  // namespace osklet_lsp
