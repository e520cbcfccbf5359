// Text helpers of the engine: path and token handling of texts held as
// code page 932 (a lead byte and the byte after it are one character, so a
// second byte '\' is never a separator), and the bounded text cursor that
// builds names piece by piece. Native paths are split at '/' only, with a
// plain byte search (txtFindNativeFileName).
#pragma once

#include <cctype>
#include <cstdint>

// The lead-byte test of code page 932 for bytes above 0x7F.
int txtDbcsLengthHigh(const char* p);
// 2 when p starts a double-byte character, else 0. Inline with the plain
// byte test first: the expression scanner asks it of every character.
inline int txtDbcsLength(const char* p) { return static_cast<unsigned char>(*p) >= 0x80 ? txtDbcsLengthHigh(p) : 0; }
const char* txtFindFileName(const char* path);
const char* txtFindNativeFileName(const char* path);
char* txtGetDirectory(const char* path, char* out);
char* txtGetFileName(const char* path, char* out);
const char* txtFindExtension(const char* path);
char* txtStripExtension(const char* path, char* out);
char* txtAddDefaultExtension(const char* path, char* out, const char* extension);
inline const char* txtSkipBlanks(const char* p) {
  while (*p && !txtDbcsLength(p) && std::isspace(static_cast<unsigned char>(*p))) ++p;
  return p;
}
char* txtTrimRight(char* text);
const char* txtCopyToken(const char* from, char* to, char stop);
// 2 for a double-byte character, 1 for a letter, '_', any other byte above
// 0x7F or (digitsAllowed) a digit, else 0.
inline int txtIsIdentChar(const char* p, int digitsAllowed) {
  const unsigned char c = static_cast<unsigned char>(*p);
  if (c >= 0x80) return txtDbcsLengthHigh(p) ? 2 : 1;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') return 1;
  return digitsAllowed && c >= '0' && c <= '9' ? 1 : 0;
}
const char* txtFindChar(const char* p, char ch);

// The text cursor (one engine-wide write position).
void txtOutBegin(char* buffer, uint32_t capacity);
char* txtOutAppend(const char* text);
void txtOutBackUp(uint32_t n);
uint32_t txtOutRemaining();

// Session start: resets the command language's aliases and variables
// through the hook the command language sets; 0.
void engSetCommandStateReset(void (*reset)(void));
int engResetCommandState();
