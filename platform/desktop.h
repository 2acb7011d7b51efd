// The desktop's own applications: a web page in the default browser, a file in
// the application registered for its type, a text file in the user's editor.
// Programs are started directly (no shell reads the names) and not waited for.
#pragma once

#include <string>

namespace zk::platform {

// Each returns empty when the program was started, else what went wrong.

// Opens `url` with xdg-open.
std::string open_url(const std::string& url);
// Opens `path` in the application registered for its type (xdg-open).
std::string open_document(const std::string& path);
// Starts the text editor on `path`: $VISUAL, else $EDITOR (each may carry
// arguments, split at blanks), else xdg-open.
std::string open_in_editor(const std::string& path);

}  // namespace zk::platform
