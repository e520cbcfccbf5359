// Text helpers of the engine: path and token handling of texts held as
// code page 932 (a lead byte and the byte after it are one character, so a
// second byte '\' is never a separator), and the bounded text cursor that
// builds names piece by piece. Native paths are split at '/' only, with a
// plain byte search (txtFindNativeFileName).
#pragma once

#include <cstdint>

int txtDbcsLength(const char* p);
const char* txtFindFileName(const char* path);
const char* txtFindNativeFileName(const char* path);
char* txtGetDirectory(const char* path, char* out);
char* txtGetFileName(const char* path, char* out);
const char* txtFindExtension(const char* path);
char* txtStripExtension(const char* path, char* out);
char* txtAddDefaultExtension(const char* path, char* out, const char* extension);
const char* txtSkipBlanks(const char* p);
char* txtTrimRight(char* text);
const char* txtCopyToken(const char* from, char* to, char stop);
int txtIsIdentChar(const char* p, int digitsAllowed);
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
