// Windows path texts (code page 932, "\" separators, drive letters) and
// native paths (UTF-8, "/"). A drive letter maps to a native folder through
// KZSUITE_DRIVES ("C=/srv/c;D=/mnt/d"); a path on a drive that is not mapped
// is never guessed.
#pragma once
#include <string>
#include <string_view>

namespace kzsys {

enum class NativeStatus { ok, unmapped_drive, bad_text };

// "C:\a\b" -> "/srv/c/a/b" (with C=/srv/c): "\" becomes "/" (double-byte
// characters stepped as wholes), the text is converted from CP932 to UTF-8,
// a drive goes through the map, "\\server\share" becomes "//server/share".
// A path without a drive keeps its form ("\tmp\x" -> "/tmp/x", "a\b" ->
// "a/b"). out is left empty unless the result is ok.
NativeStatus to_native(std::string_view win, std::string& out);
// The same, answering the native path or "" when it cannot be formed.
std::string to_native(std::string_view win);
// "/srv/c/a/b" -> "C:\a\b" when a mapped folder holds the path (the longest
// such folder wins), else "/" becomes "\" ("/tmp/x" -> "\tmp\x"); UTF-8 is
// converted to CP932 where it can be (bytes that cannot stay as they are).
std::string from_native(std::string_view native);
// The same, answering bad_text (out then the unconverted text) when the
// path has a character without a CP932 form: a path that a file in CP932
// must store is refused then, never stored in another code.
NativeStatus from_native(std::string_view native, std::string& out);
// Whether every mapped drive's folder is absolute: then from_native of a
// name of 7-bit bytes without "/" (a folder listing's) is the name itself.
bool drive_roots_absolute();

// A UTF-8 text (a native path) for a message in CP932: each character
// without a CP932 form named by its code point ("<U+00FC>"), a byte that
// is no UTF-8 by its value ("<FF>"), so that no name is shown as "?".
std::string message_form(std::string_view utf8);

// A path a person typed into a dialog, in the stored Windows form: a text
// already in that form (a drive "X:", or holding "\" and no "/") stays as
// it is; a native path, absolute or relative to base (a native folder), is
// made absolute and converted with from_native. bad_text when it has a
// character without a CP932 form (the text is then refused, never stored
// in another code).
NativeStatus stored_from_typed(std::string_view typed, std::string_view base, std::string& out);
// A stored Windows path as a person reads it: its native form, or the text
// itself when it has none (a drive that is not mapped).
std::string shown_path(std::string_view win);
// The same for a text that is held in code page 932 (a report, a list
// cell, a message): the native form in CP932, a character of it without a
// CP932 form named as message_form names it; the text itself when it has
// no native form.
std::string shown_path_cp932(std::string_view win);
// A text that names stored paths in double quotes (a tool's "***" line, a
// command line) as a person reads it, in UTF-8: each quoted Windows path in
// its shown form. From a text in code page 932 (cp932) the rest is
// converted too (a piece that is no CP932 kept as it is); a UTF-8 text
// keeps it.
std::string shown_text(std::string_view text, bool cp932 = true);

}  // namespace kzsys
