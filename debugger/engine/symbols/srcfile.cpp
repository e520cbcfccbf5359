// The source search path and base directory, the resolution of a recorded
// source name to a readable file (remembered in the source-file entry),
// the one current source file and its cache of the last 100 lines read.
//
// Names may carry the debug information's '\' separators; a candidate is
// handed to the file system with '\' read as '/'. A name with a drive
// letter names no file here.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/errors.h"
#include "base/text.h"
#include "symbols/sources.h"

namespace {

constexpr size_t kPathMax = 520;
constexpr size_t kPieceChars = 255;
constexpr size_t kCachedLines = 100;

std::string g_searchPath;
std::string g_baseDir;

struct CurrentFile {
  std::string name;  // as requested
  std::string path;  // resolved
  std::FILE* file = nullptr;
  bool open = false;
  bool notToRead = false;
  // The last lines read, oldest first; they are consecutive lines and the
  // newest is lastLine.
  std::deque<std::string> cache;
  uint32_t lastLine = 0;
};
CurrentFile g_currentFile;
std::string g_lineOut;

bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

// The form handed to the file system.
std::string nativeForm(const char* path) {
  std::string s = path;
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

bool hasDrive(const char* path) { return std::strchr(path, ':') != nullptr; }

void clearCache() {
  g_currentFile.cache.clear();
  g_currentFile.lastLine = 0;
}

// Appends ".c" to a name without an extension ('.' that starts a ".." pair
// does not count).
void addDefaultExtension(char* name) {
  const size_t n = std::strlen(name);
  for (size_t i = 0; i < n; ++i) {
    if (name[i] != '.') continue;
    if (i + 1 < n && name[i + 1] == '.') {
      ++i;
      continue;
    }
    return;
  }
  if (n < kPathMax - 1) std::strcat(name, ".c");
}

// A candidate passes the hook and the base directory and must be a
// readable regular file.
bool acceptCandidate(const std::string& candidate, char* out) {
  char path[kPathMax + 1];
  std::snprintf(path, sizeof path, "%s", candidate.c_str());
  srcConvertPath(path);
  srcMakeAbsolute(path);
  if (!txtIsRegularFile(path, 0)) return false;
  std::memcpy(out, path, std::strlen(path) + 1);
  return true;
}

// Reads the next line of the current file in pieces of 255 characters: the
// first piece stays, the rest of a longer line is dropped. False at the end.
bool readLine(std::string* line) {
  char piece[kPieceChars + 1];
  if (!std::fgets(piece, sizeof piece, g_currentFile.file)) return false;
  *line = piece;
  bool complete = !line->empty() && line->back() == '\n';
  while (!complete && std::fgets(piece, sizeof piece, g_currentFile.file)) {
    const size_t n = std::strlen(piece);
    complete = n && piece[n - 1] == '\n';
  }
  while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) line->pop_back();
  return true;
}

}  // namespace

void srcSetSearchPath(const char* text) { g_searchPath = text ? text : ""; }
const char* srcGetSearchPath() { return g_searchPath.c_str(); }
const char* srcGetBaseDir() { return g_baseDir.c_str(); }

void srcSetBaseDir(const char* path, int isFile) {
  g_baseDir.clear();
  if (!path) return;
  std::string p = txtSkipBlanks(path);
  if (isFile) p.resize(static_cast<size_t>(txtFindFileName(p.c_str()) - p.c_str()));
  if (p.empty() || p.size() >= kPathMax) return;
  if (!isPathSeparator(p.back())) p += p.find('\\') != std::string::npos || hasDrive(p.c_str()) ? '\\' : '/';
  if (hasDrive(p.c_str()) || (p.size() >= 2 && isPathSeparator(p[0]) && isPathSeparator(p[1]))) {
    g_baseDir = p;
    return;
  }
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return;
  if (isPathSeparator(p[0])) {
    // The drive of the current directory (none here) before the path.
    g_baseDir = p;
    return;
  }
  std::string base = std::string(cwd) + "/" + p;
  if (base.size() > kPathMax) base.resize(kPathMax);
  g_baseDir = base;
}

void srcMakeAbsolute(char* path) {
  if (g_baseDir.empty() || hasDrive(path)) return;
  std::string result;
  if (!isPathSeparator(path[0])) {
    result = g_baseDir + path;
  } else {
    if (path[0] == '\\' && path[1] == '\\') return;
    const size_t colon = g_baseDir.find(':');
    if (colon == std::string::npos) return;
    result = g_baseDir.substr(0, colon + 1) + path;
  }
  if (result.size() > kPathMax) result.resize(kPathMax);
  std::memcpy(path, result.c_str(), result.size() + 1);
}

int srcConvertPath(char*) { return 1; }

int txtIsRegularFile(const char* path, int flags) {
  if (!path || !*path || hasDrive(path)) return 0;
  const std::string native = nativeForm(path);
  struct stat st {};
  if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  if (flags == 0 && access(native.c_str(), R_OK) != 0) return 0;
  return 1;
}

int srcFindFile(const char* name, char* out) {
  if (!name || !out) return 0;
  char copy[kPathMax + 1];
  std::snprintf(copy, sizeof copy, "%s", name);
  addDefaultExtension(copy);
  const char* filePart = txtFindFileName(copy);
  const uint32_t state = symGetSourceSearchState(filePart);
  if (filePart != copy || state == 0xFFFFFFFFu) return acceptCandidate(copy, out) ? 1 : 0;
  if (state == 2) {
    std::memcpy(out, filePart, std::strlen(filePart) + 1);
    return 1;
  }
  if (state == 1) {
    const char* found = symGetFoundSourcePath(filePart);
    if (!found) return 0;
    std::snprintf(out, kPathMax + 1, "%s", found);
    return 1;
  }
  char path[kPathMax + 1];
  bool ok = false;
  for (size_t from = 0; !ok && from <= g_searchPath.size();) {
    size_t end = g_searchPath.find(';', from);
    if (end == std::string::npos) end = g_searchPath.size();
    std::string dir = g_searchPath.substr(from, end - from);
    from = end + 1;
    if (dir.empty()) continue;
    const char last = dir.back();
    if (last != ':' && !isPathSeparator(last)) dir += dir.find('\\') != std::string::npos ? '\\' : '/';
    ok = acceptCandidate(dir + filePart, path);
  }
  char recorded[2 * kPathMax + 2];
  if (!ok && symMakeSourcePath(filePart, recorded, sizeof recorded)) ok = acceptCandidate(recorded, path);
  if (!ok) ok = acceptCandidate(filePart, path);
  if (!ok) return 0;
  symSetFoundSourcePath(filePart, path);
  std::memcpy(out, path, std::strlen(path) + 1);
  return 1;
}

void srcCloseFile() {
  if (g_currentFile.file) std::fclose(g_currentFile.file);
  g_currentFile = CurrentFile{};
}

int srcOpenFile(const char* name) {
  if (!name || !*name) return g_currentFile.open || g_currentFile.notToRead ? 0 : 515;
  if ((g_currentFile.open || g_currentFile.notToRead) && g_currentFile.name == name) return 0;
  char path[kPathMax + 1];
  if (!srcFindFile(name, path)) return 515;
  if (!g_currentFile.path.empty() && g_currentFile.path == path) return g_currentFile.open || g_currentFile.notToRead ? 0 : 515;
  srcCloseFile();
  char copy[kPathMax + 1];
  std::snprintf(copy, sizeof copy, "%s", name);
  addDefaultExtension(copy);
  if (symGetSourceSearchState(txtFindFileName(copy)) == 2) {
    g_currentFile.name = name;
    g_currentFile.path = path;
    g_currentFile.notToRead = true;
    return 0;
  }
  std::FILE* f = std::fopen(nativeForm(path).c_str(), "r");
  if (!f) return 515;
  g_currentFile.name = name;
  g_currentFile.path = path;
  g_currentFile.file = f;
  g_currentFile.open = true;
  clearCache();
  return 0;
}

const char* srcGetLineText(uint32_t n, uint32_t width) {
  g_lineOut.clear();
  if (g_currentFile.notToRead) return g_lineOut.c_str();
  if (!g_currentFile.open || n == 0) return nullptr;
  CurrentFile& c = g_currentFile;
  const uint32_t oldest = c.lastLine - static_cast<uint32_t>(c.cache.size()) + 1;
  if (!c.cache.empty() && oldest > n) {
    clearCache();
    std::rewind(c.file);
  }
  while (c.lastLine < n) {
    std::string line;
    if (!readLine(&line)) return nullptr;
    c.cache.push_back(std::move(line));
    if (c.cache.size() > kCachedLines) c.cache.pop_front();
    ++c.lastLine;
  }
  const std::string& text = c.cache[c.cache.size() - 1 - (c.lastLine - n)];
  // Tabs to the next multiple of 8 columns, at most width - 1 characters;
  // a double-byte character is never split at the end.
  const size_t limit = width ? width - 1 : 0;
  for (size_t i = 0; i < text.size() && g_lineOut.size() < limit;) {
    const char ch = text[i];
    if (ch == '\t') {
      do g_lineOut += ' ';
      while (g_lineOut.size() % 8 && g_lineOut.size() < limit);
      ++i;
      continue;
    }
    const int len = txtDbcsLength(&text[i]);
    if (len == 2) {
      if (g_lineOut.size() + 2 > limit) break;
      g_lineOut.append(text, i, 2);
      i += 2;
      continue;
    }
    g_lineOut += ch;
    ++i;
  }
  return g_lineOut.c_str();
}

int srcFormatAddressLine(const TargetAddress* address, uint32_t width, char* out, uint32_t size) {
  SourcePosition pos{};
  if (!out || size == 0 || !symFindLineOfAddress(&pos, address, 1)) return 0;
  if (srcOpenFile(pos.fileName) != 0) return 0;
  const size_t nameLength = std::strlen(pos.fileName);
  std::string s = std::string(pos.fileName) + "$" + std::to_string(pos.line) + " ";
  const uint32_t textWidth = width > nameLength ? static_cast<uint32_t>(width - nameLength) : 0;
  if (const char* text = srcGetLineText(pos.line, textWidth)) s += text;
  std::snprintf(out, size, "%s", s.c_str());
  return 1;
}
