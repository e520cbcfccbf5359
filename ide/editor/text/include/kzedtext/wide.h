// UTF-8 text in the editor's code page 932 text: each character with an exact
// code page 932 form takes it; every other character (one without a form, or
// whose form reads back as another character, or a private-use character)
// takes a user-defined double-byte code (lead bytes 0xF0-0xF9), handed out
// from the top down and kept for the whole process, so the text is shown and
// written back exactly as it came.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kzedtext {

// True when bytes are valid UTF-8 (no overlong forms, no surrogates, at most
// U+10FFFF) and hold at least one character beyond ASCII.
bool IsWideUtf8(std::string_view bytes);

// UTF-8 to the editor's bytes; false (out unspecified) on invalid UTF-8 or
// when the user-defined codes run out.
bool Utf8ToEditorText(std::string_view utf8, std::string& out);
// The editor's bytes to UTF-8 (user-defined codes through the table); false
// on bytes that are no character.
bool EditorTextToUtf8(std::string_view text, std::string& out);

// The character a user-defined code stands for, 0 when it stands for none.
char32_t WideCharOfCode(uint16_t code);
// The editor's bytes (1 or 2) of a character: its exact code page 932 form,
// or a user-defined code; empty when the codes run out.
std::string EditorBytesOf(char32_t c);

}  // namespace kzedtext
