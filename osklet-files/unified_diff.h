// The diff that --diff writes for a file's fix: a unified diff, three
// lines of context, its bytes as they are (CR, Ctrl-Z and bytes that are
// not UTF-8 included), that `git apply` and `patch -p1` apply from the
// folder the run was in.
#pragma once

#include <string>
#include <string_view>

#include "checker/layout_fix.h"

namespace osklet_files {

// The name as the diff writes it after "a/" or "b/": without a leading
// "./", with '/' between folders; quoted as git quotes a name in a diff,
// C-style, when it holds a control byte, '"', '\\' or a byte above 127.
std::string diff_name(std::string_view prefix, std::string_view shown);

// The diff of `text` fixed by `fix`, the file shown as `name`: its head,
// then its hunks, each given to put(context, piece) as it is made; nothing
// when the fix rewrites no run.
void unified_diff(std::string_view name, std::string_view text,
                  const checker::TextFix& fix,
                  void (*put)(void* context, std::string_view piece),
                  void* context);

}  // namespace osklet_files
