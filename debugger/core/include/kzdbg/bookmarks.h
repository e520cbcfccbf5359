// kzdbg/bookmarks.h: the records of the bookmark store that CDebSetting
// keeps (bookmarks.cpp): source bookmarks by file and line, coloured memory
// marks by address range, and the engine services the store asks when it
// sets and moves anchored marks (a seam, so tests can answer for the engine).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pqdi.h"

// One source bookmark. The label never holds a comma; the anchor is the
// engine's text of the line's position ("" when it had none); only
// anchored bookmarks move after a new load.
struct SrcMark {
  std::string label;
  std::string file;
  uint32_t line = 0;  // 1-based
  std::string anchor;
  bool operator==(const SrcMark&) const = default;
};
// A file's bookmarks, ascending by line (several may share a line).
using SrcMarkList = std::vector<SrcMark>;
// Files by exact path, walked in byte order of the paths.
using SrcMarkMap = std::map<std::string, SrcMarkList>;
using SrcMarkPos = SrcMarkMap::const_iterator;

// One memory mark: [start.offset, end] inclusive, colour index 1-7 (0 no
// mark); the anchor names the variable whose storage the range covers.
struct MemMark {
  std::string label;
  TargetAddress start{};
  uint32_t end = 0;
  int color = 0;
  std::string anchor;
};

// What the store asks of the engine. Each answer that fails leaves no
// error behind (the store clears the error stack after each call).
struct BookmarkEngine {
  // An expression as an address: 1 and the address, or 0.
  int (*evalAddress)(const char* text, TargetAddress* out);
  // The engine's anchor text of a line's address ("" when it has none).
  std::string (*positionText)(const TargetAddress& address);
  // The source file (as the debugging information names it) and line
  // that begin at the address: 1, or 0.
  int (*lineOfAddress)(const TargetAddress& address, std::string* file, uint32_t* line);
  // The source file found along the search path, absolute against the
  // base directory of source paths.
  std::string (*sourcePath)(const std::string& name);
  // A program variable with storage: 1 and its address and size in
  // bytes, or 0.
  int (*variableRange)(const char* name, TargetAddress* address, uint32_t* size);
  // Whether a program is loaded, so that anchors can be moved.
  int (*programLoaded)();
};
// The engine services in use (the real engine by default); a null entry
// of a replacement falls back to the real engine's.
BookmarkEngine& BookmarkEngineOf();
void SetBookmarkEngine(const BookmarkEngine* engine);
