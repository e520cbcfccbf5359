// Control blocks: IF / ELSEIF / ELSE / ENDIF, WHILE / ENDW, REPEAT / UNTIL
// with BREAK and QUIT. A block is read line by line until its nesting
// returns to zero, then run: the interpreter evaluates the conditions and
// hands out one ordinary command line at a time.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "internal.h"

using namespace cmdl;

namespace {

struct ControlWord {
  const char* text;
  int code;
};
const ControlWord kControlWords[] = {
    {"IF", CMD_CTL_IF},         {"WHILE", CMD_CTL_WHILE}, {"REPEAT", CMD_CTL_REPEAT},
    {"ELSE", CMD_CTL_ELSE},     {"ELSEIF", CMD_CTL_ELSEIF}, {"ENDIF", CMD_CTL_ENDIF},
    {"ENDW", CMD_CTL_ENDW},     {"UNTIL", CMD_CTL_UNTIL}, {"BREAK", CMD_CTL_BREAK},
    {"QUIT", CMD_CTL_QUIT},
};
constexpr int kMaxDepth = 255;
constexpr int kSeenElse = 0x100;  // stack flag: the IF has had its ELSE

int blockType(int code) { return code & 0x0F; }
bool isCloser(int code) { return code & 0x80; }
bool isBranch(int code) { return code & 0x30; }
bool isOpener(int code) { return code && code < 16; }

struct BlockLine {
  int code;
  int level;
  std::string text;
};

// The text after the line's first word.
const char* afterWord(const char* line) {
  char word[kWordMax + 1];
  return readWord(skipBlanks(line), word);
}

int noArgs(const char* line) {
  const char* p = skipBlanks(afterWord(line));
  return (*p && *p != ';' && *p != '#') ? dbgSetError(6) : 0;
}

int condition(const char* line, bool* value) {
  char text[kBufMax + 1];
  std::strncpy(text, afterWord(line), kBufMax);
  text[kBufMax] = 0;
  *cmdFindCommandEnd(text) = 0;
  if (cmdExpandLine(text)) return -1;
  if (*cmdFindSeparator(text, ",")) return dbgSetError(3);
  uint32_t v = 0;
  if (cmdEvaluator()->evalU32(text, &v)) return -1;
  *value = v != 0;
  return 0;
}

}  // namespace

struct CmdBlock {
  std::vector<BlockLine> lines;
  size_t cursor = 0;
  std::vector<uint8_t> jump;
  std::vector<int> stack;  // 256 words while the block is read; word 0 unused
  int depth = 0;
  int deepest = 0;
};

extern "C" {

int cmdFindControlWord(const char* line) {
  char word[kWordMax + 1];
  const char* p = skipBlanks(line);
  const char* e = readWord(p, word);
  if (isWordChar((unsigned char)*e)) return 0;
  for (const auto& c : kControlWords)
    if (equalNoCase(c.text, word)) return c.code;
  return 0;
}

CmdBlock* cmdBeginBlock(const char* line) {
  if (!isOpener(cmdFindControlWord(line))) return nullptr;
  CmdBlock* b = new (std::nothrow) CmdBlock;
  if (!b) {
    dbgSetError(264);
    return nullptr;
  }
  b->stack.assign(kMaxDepth + 1, 0);
  if (cmdAddBlockLine(b, line) < 0) return nullptr;
  return b;
}

int cmdAddBlockLine(CmdBlock* b, const char* line) {
  int code = cmdFindControlWord(line);
  BlockLine bl{code, b->depth, line};
  auto fail = [&](uint16_t e) {
    delete b;
    return dbgSetError(e);
  };
  if (code == CMD_CTL_BREAK || code == CMD_CTL_QUIT) {
    bool loop = false;
    for (int d = 1; d <= b->depth; ++d)
      if (blockType(b->stack[d]) == CMD_CTL_WHILE || blockType(b->stack[d]) == CMD_CTL_REPEAT) loop = true;
    if (!loop) bl.code = code = 0;
  }
  if (isCloser(code)) {
    if (b->depth <= 0 || blockType(b->stack[b->depth]) != blockType(code)) return fail(3);
    --b->depth;
  } else if (isBranch(code)) {
    int top = b->depth > 0 ? b->stack[b->depth] : 0;
    if (blockType(top) != CMD_CTL_IF || (top & kSeenElse)) return fail(3);
    bl.level = b->depth;
    if (code == CMD_CTL_ELSE) b->stack[b->depth] |= kSeenElse;
  } else if (isOpener(code)) {
    if (b->depth >= kMaxDepth) return fail(264);
    ++b->depth;
    bl.level = b->depth;
    b->stack[b->depth] = code;
  }
  if (isCloser(code)) bl.level = b->depth + 1;
  if (b->depth > b->deepest) b->deepest = b->depth;
  b->lines.push_back(std::move(bl));
  if (b->depth) return 0;
  b->jump.assign(b->deepest + 1, 0);
  b->cursor = 0;
  b->stack.clear();
  b->stack.shrink_to_fit();
  return 1;
}

int cmdNextBlockCommand(CmdBlock* b, char* out) {
  auto& L = b->lines;
  auto forward = [&](size_t from, int level, auto pred) {
    size_t i = from + 1;
    while (i < L.size() && !(L[i].level == level && pred(L[i].code))) ++i;
    return i;
  };
  auto backward = [&](size_t from, int level, int code) {
    size_t i = from;
    while (i > 0 && !(L[i].level == level && L[i].code == code)) --i;
    return i;
  };
  while (b->cursor < L.size()) {
    const BlockLine& l = L[b->cursor];
    const char* text = l.text.c_str();
    int lv = l.level;
    bool v = false;
    switch (l.code) {
      case CMD_CTL_IF:
      case CMD_CTL_ELSEIF:
      case CMD_CTL_ELSE: {
        if (l.code == CMD_CTL_IF) b->jump[lv] = 0;
        if (l.code == CMD_CTL_ELSE) {
          if (noArgs(text)) return -1;
          v = true;
        } else if (condition(text, &v)) {
          return -1;
        }
        if (v && !b->jump[lv]) {
          b->jump[lv] = 1;
          ++b->cursor;
        } else {
          b->cursor = forward(b->cursor, lv, [](int c) { return blockType(c) == CMD_CTL_IF && !isOpener(c); });
          if (b->cursor < L.size() && L[b->cursor].code == CMD_CTL_ENDIF) continue;
        }
        break;
      }
      case CMD_CTL_WHILE:
        if (condition(text, &v)) return -1;
        b->jump[lv] = v;
        if (v) ++b->cursor;
        else b->cursor = forward(b->cursor, lv, [](int c) { return c == CMD_CTL_ENDW; });
        if (!v) {
          // ENDW with a clear word leaves the loop.
          if (b->cursor < L.size() && noArgs(L[b->cursor].text.c_str())) return -1;
          ++b->cursor;
        }
        break;
      case CMD_CTL_REPEAT:
      case CMD_CTL_ENDIF:
        if (noArgs(text)) return -1;
        ++b->cursor;
        break;
      case CMD_CTL_ENDW:
        if (noArgs(text)) return -1;
        if (b->jump[lv]) b->cursor = backward(b->cursor, lv, CMD_CTL_WHILE);
        else ++b->cursor;
        break;
      case CMD_CTL_UNTIL:
        if (condition(text, &v)) return -1;
        if (!v) b->cursor = backward(b->cursor, lv, CMD_CTL_REPEAT) + 1;
        else ++b->cursor;
        break;
      case CMD_CTL_BREAK: {
        if (noArgs(text)) return -1;
        int look = lv;
        size_t i = b->cursor + 1;
        for (; i < L.size(); ++i) {
          if (L[i].level != look) continue;
          if (L[i].code == CMD_CTL_ENDW || L[i].code == CMD_CTL_UNTIL) break;
          if (L[i].code == CMD_CTL_ENDIF) --look;
        }
        if (i < L.size()) b->jump[L[i].level] = 0;
        b->cursor = i + 1;
        break;
      }
      case CMD_CTL_QUIT: {
        if (noArgs(text)) return -1;
        size_t last = b->cursor;
        for (size_t i = b->cursor; i < L.size(); ++i)
          if (L[i].code == CMD_CTL_ENDW || L[i].code == CMD_CTL_UNTIL) last = i;
        b->cursor = last + 1;
        break;
      }
      default:
        std::strncpy(out, text, CMD_LINE_MAX);
        out[CMD_LINE_MAX] = 0;
        ++b->cursor;
        return 0;
    }
  }
  return 1;
}

int cmdFreeBlock(CmdBlock* block) {
  delete block;
  return 1;
}

int cmdStartBlock(const char* line) {
  if (!cmdCore() || !cmdCore()->batchRunning()) return dbgSetError(1);
  return cmdCore()->runBlock(line);
}

}  // extern "C"
