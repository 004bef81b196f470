/*
 * Joins program and version with a space, both taken as they are, adds a fixed notice and returns
 * the text, ending in LF, without printing it.
 */
#include "common/version_text.h"

namespace frame {

std::string version_text(std::string_view program, std::string_view version) {
  std::string text;
  text.append(program).append(" ").append(version).append("\n");
  text +=
      "Copyright (C) 2026 the vantrel and osklet authors.\n"
      "License MIT: <https://opensource.org/licenses/MIT>.\n"
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n";
  return text;
}

}  // namespace frame
