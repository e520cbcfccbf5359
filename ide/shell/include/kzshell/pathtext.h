// Small text and path functions of the shell: the extension of a path, a
// search along a folder list and the quoting of a path.
#pragma once

#include <string>

namespace kzshell {

// 2 when p is a Shift-JIS lead byte followed by another byte, else 0.
int sjis_lead_length(const char* p);

// The last '.' of the path's last element (Shift-JIS aware), or nullptr.
const char* find_extension(const char* path);

// Looks for name in each folder of the ';'-separated list in turn; an empty
// element ends the search. On a hit name becomes the full path in native
// form (as the file system takes it): true.
bool search_path_list(const char* folders, std::string& name);

// The source unchanged when it begins with a double quote, else "source".
std::string quote_path(const std::string& source);

// Puts the text on the clipboard as plain text; false when there is none.
bool copy_text_to_clipboard(const std::string& text);

}  // namespace kzshell
