// kzdbg/console_input.h: the storage of the input terminal (dialog 2249).
// What the user entered and no request has taken yet stays pending, for
// the life of the module, across dialogs: the ASCII text and a queue of
// 32-bit values. Console reads and terminal input ports take from it one
// item at a time and show the dialog only when nothing of the kind is left.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// One confirmed entry of the dialog: the ASCII field's text (as typed,
// escapes decoded when taken) and the values of the binary field.
struct ConsoleEntry {
  std::string ascii;
  std::vector<uint32_t> values;
};

// Adds an entry behind the pending input: the text to the pending text,
// the values in order to the end of the pending queue.
void ConsoleInputAppend(const ConsoleEntry& entry);
// Takes the next pending item into *value: for a binary request the first
// value of the queue; else the next character of the text, read by the
// command language's character reader (a '"' gives 34, a character it
// refuses gives 255 and one character is consumed). 1, or 0 when nothing
// of the kind is pending.
int ConsoleInputNextItem(bool binary, uint32_t* value);
// The pending text, the pending values and the values as the binary field
// writes them ("H'41, H'42"; at most 2048 characters).
const std::string& ConsolePendingText();
const std::deque<uint32_t>& ConsolePendingValues();
std::string ConsolePendingValuesText();
void ConsoleInputClear();

// Reads the binary field: blanks alone push error 5; otherwise the whole
// text is a comma-separated list of expressions of 32-bit values (the
// first failing one leaves its error pushed). 0 or the error code.
int ConsoleParseValues(const std::string& text, std::vector<uint32_t>* values);
// The values as the binary field shows them.
std::string ConsoleValuesText(const std::vector<uint32_t>& values);
