// Path, token and cursor helpers over code page 932 texts.
#include "base/text.h"

#include <cctype>
#include <cstring>

#include "kzsys/text.h"

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// Steps over one character.
const char* next(const char* p) { return p + (txtDbcsLength(p) ? 2 : 1); }

}  // namespace

int txtDbcsLengthHigh(const char* p) {
  return kzsys::sjis_is_lead(static_cast<uint8_t>(p[0])) && p[1] != '\0' ? 2 : 0;
}

const char* txtFindFileName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; p = next(p))
    if (!txtDbcsLength(p) && isSeparator(*p)) name = p + 1;
  return name;
}

const char* txtFindNativeFileName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

char* txtGetDirectory(const char* path, char* out) {
  const size_t n = static_cast<size_t>(txtFindFileName(path) - path);
  std::memmove(out, path, n);
  out[n] = '\0';
  return out;
}

char* txtGetFileName(const char* path, char* out) {
  const char* name = txtFindFileName(path);
  std::memmove(out, name, std::strlen(name) + 1);
  return out;
}

const char* txtFindExtension(const char* path) {
  const char* dot = nullptr;
  for (const char* p = txtFindFileName(path); *p; p = next(p))
    if (!txtDbcsLength(p) && *p == '.') dot = p;
  return dot;
}

char* txtStripExtension(const char* path, char* out) {
  const size_t n = std::strlen(path);
  std::memmove(out, path, n + 1);
  const char* dot = txtFindExtension(out);
  if (!dot) return nullptr;
  char* cut = out + (dot - out);
  *cut = '\0';
  return cut;
}

char* txtAddDefaultExtension(const char* path, char* out, const char* extension) {
  const size_t n = std::strlen(path);
  std::memmove(out, path, n + 1);
  if (!txtFindExtension(out)) std::strcat(out, extension);
  return out;
}

char* txtTrimRight(char* text) {
  char* end = text;
  for (char* p = text; *p; p += txtDbcsLength(p) ? 2 : 1) {
    if (txtDbcsLength(p) || !std::isspace(static_cast<unsigned char>(*p))) end = p + (txtDbcsLength(p) ? 2 : 1);
  }
  *end = '\0';
  return text;
}

const char* txtCopyToken(const char* from, char* to, char stop) {
  const bool blankStops = std::isspace(static_cast<unsigned char>(stop));
  const char* p = from;
  while (*p) {
    if (txtDbcsLength(p)) {
      *to++ = *p++;
      *to++ = *p++;
      continue;
    }
    if (*p == stop || (blankStops && std::isspace(static_cast<unsigned char>(*p)))) break;
    *to++ = *p++;
  }
  *to = '\0';
  return p;
}

const char* txtFindChar(const char* p, char ch) {
  while (*p && *p != ch) p = next(p);
  return p;
}

// ---- Text cursor ---------------------------------------------------------------

namespace {
char* g_out = nullptr;
uint32_t g_room = 0;
}

void txtOutBegin(char* buffer, uint32_t capacity) {
  g_out = buffer;
  g_room = capacity;
  if (g_out) *g_out = '\0';
}

char* txtOutAppend(const char* text) {
  if (!g_out) return nullptr;
  while (*text && g_room > 0) {
    *g_out++ = *text++;
    --g_room;
  }
  *g_out = '\0';
  return g_out;
}

void txtOutBackUp(uint32_t n) {
  if (!g_out) return;
  g_out -= n;
  g_room += n;
  *g_out = '\0';
}

uint32_t txtOutRemaining() { return g_room; }

namespace {
void (*g_commandReset)(void) = nullptr;
}

void engSetCommandStateReset(void (*reset)(void)) { g_commandReset = reset; }

int engResetCommandState() {
  if (g_commandReset) g_commandReset();
  return 0;
}
