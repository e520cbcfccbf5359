// SHOW DETAILTRACE: the emulator's trace listed instruction by instruction
// with the data accesses after the instruction they belong to. The listing
// walks groups of frames: on the cycle trace (chip 356) a fetch and its
// data frames, on a branch trace (chips 100 and 354) the instructions a
// branch frame implies since the previous branch. It pages by lines and
// keeps where it stopped (the group's first frame and the lines of the
// group already shown) for the next command.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/services.h"
#include "handlers.h"
#include "run/capabilities.h"
#include "run/line_assembler.h"
#include "run/memory.h"
#include "run/trace.h"

namespace detail_cmd {
namespace {

using namespace cmdl;

constexpr int32_t kLowestFrame = INT32_MIN;
constexpr int kPage = 12;              // lines of a page
constexpr uint32_t kWidth = 2048;      // line width of the formatters
constexpr uint32_t kMostLines = 8;     // lines of one frame
constexpr int kMostInstructions = 65536;  // implied instructions of one group

// Lines already shown of the group that starts at g_group (the shared
// position stays there; SHOW TRACE moving it forgets them).
int32_t g_group = INT32_MIN;
int g_lines = 0;

void keep(int32_t group, int lines) {
  setTracePosition(group);
  g_group = group;
  g_lines = lines;
}

bool emulator() { return engServices().getDebugType() == 0; }
uint32_t chip() { return ueChipId() & 0xFFF; }

int passOn(int r) { return r == 0 ? 0 : dbgGetErrorCount() ? -1 : dbgSetError(uint16_t(r > 0 ? r : 6)); }

using Record = std::vector<uint32_t>;

class Walker {
 public:
  Walker(int kind, int32_t first, int32_t last)
      : first_(first), last_(last), base_(utTraceBase(first)), branchTrace_(utIsInstructionTrace() != 0),
        withSource_(kind == kUtDisplaySource || utGetSourceDisplay() != 0) {}

  // The frame's record; false when it cannot be read.
  bool frame(int32_t n, Record* out) {
    out->assign(kUtFrameWords, 0);
    if (n < first_ || n > last_) return false;
    uint32_t count = 1;
    const int r = branchTrace_ ? utReadSummary(n, &count, base_, out->data())
                               : utReadFrames(n, &count, base_, out->data());
    if (r != 0 || count == 0) {
      dbgClearErrors();
      return false;
    }
    return true;
  }

  // The first frame of the group that holds frame n.
  int32_t groupOf(int32_t n) {
    Record r;
    if (branchTrace_) {
      // After the branch before n (a branch frame ends its own group).
      for (int32_t k = n - 1; k >= first_; --k)
        if (frame(k, &r) && utIsBranchFrame(r.data())) return k + 1;
      return first_;
    }
    // A data frame belongs to the fetch before it when the fetch's
    // instruction accesses that far; else it stands alone.
    int32_t g = n;
    while (g > first_ && frame(g, &r) && utIsDataAccessFrame(r.data())) --g;
    std::vector<std::string> lines;
    for (int32_t next = g; g < n; g = next)
      if (group(g, &lines, &next) != 0 || next > n) break;
    return g;
  }

  // The lines of the group that starts at frame g; the first frame of the
  // next group in *next. 0, or -1 with an error of the formatters.
  int group(int32_t g, std::vector<std::string>* lines, int32_t* next) {
    lines->clear();
    return branchTrace_ ? branchGroup(g, lines, next) : fetchGroup(g, lines, next);
  }

 private:
  // The frame's lines by utFormatFrame: an instruction in the mnemonic
  // form (with its source when asked), any other frame in the data form.
  void frameLines(int32_t n, const Record& r, bool source, std::vector<std::string>* lines) {
    std::vector<char>& text = text_;
    uint32_t count = 0;
    const int kind = (r[kUtContent] & 1) ? kUtDisplayMnemonic : kUtDisplayData;
    if (utFormatFrame(text.data(), kWidth, &count, kind, n, r.data(), source ? 1 : 0) != 0) {
      dbgClearErrors();
      return;
    }
    for (uint32_t i = 0; i < count && i < kMostLines; ++i) lines->push_back(text.data() + size_t(i) * (kWidth + 1));
  }

  void dataLine(int32_t n, const Record& r, std::vector<std::string>* lines) {
    std::vector<char>& text = text_;
    uint32_t count = 0;
    if (utFormatDataFrame(text.data(), kWidth, &count, n, r.data()) != 0) {
      dbgClearErrors();
      return;
    }
    for (uint32_t i = 0; i < count && i < kMostLines; ++i) lines->push_back(text.data() + size_t(i) * (kWidth + 1));
  }

  static uint32_t dataItems(const uint8_t* code) { return utGetFrameDataLength(code[0], code[1]); }

  // The data frames from *n on, at most count of them, each as a line.
  void dataFrames(int32_t* n, uint32_t count, std::vector<std::string>* lines) {
    Record r;
    for (uint32_t i = 0; i < count && *n <= last_; ++i) {
      if (!frame(*n, &r) || !utIsDataAccessFrame(r.data())) break;
      dataLine(*n, r, lines);
      ++*n;
    }
  }

  // Cycle trace: a fetch with its bytes from target memory, the source
  // before it when asked, then its data frames; any other frame alone.
  int fetchGroup(int32_t g, std::vector<std::string>* lines, int32_t* next) {
    Record r;
    *next = g + 1;
    if (!frame(g, &r)) return 0;
    if (!(r[kUtContent] & 1) || !r[kUtValid]) {
      frameLines(g, r, false, lines);
      return 0;
    }
    uint8_t* bytes = reinterpret_cast<uint8_t*>(r.data() + kUtCode);
    const TargetAddress at{r[kUtAddress], 0, 0};
    uint8_t code[8] = {};
    if ((umReadMemory(&at, 1, 7, code) & 0xFFFF) == 7)
      std::memcpy(bytes, code, 7);
    else
      dbgClearErrors();
    frameLines(g, r, withSource_, lines);
    dataFrames(next, dataItems(bytes), lines);
    // A fetch of a block holds more instructions: each as an implied line
    // with its data frames.
    const uint32_t held = r[kUtCount] & 0xFFFF;
    const uint32_t length = uaGetInstrLength(bytes, 6);
    if (held < 2 || length == 0 || length > 6) return 0;
    TargetAddress pos{r[kUtAddress] + length, 0, 0};
    for (uint32_t i = 1; i < held && i < uint32_t(kMostInstructions); ++i) {
      if (!implied(&pos, i == 1, lines)) break;
      dataFrames(next, implied_, lines);
    }
    return 0;
  }

  // The source line at the address when a new one begins there (none
  // without a source line).
  void sourceLine(uint32_t address, std::vector<std::string>* lines, bool firstLine = false) {
    char text[kWidth] = "";
    TargetAddress at{address, 0, 0};
    if (utFormatInstrFrame(text, sizeof text, firstLine ? 1 : 0, 2, &at, nullptr) != 0)
      dbgClearErrors();
    else if (text[0])
      lines->push_back(text);
  }

  // The instruction at *pos read from memory as an implied line, its
  // source line before it when asked; its data items in implied_. False
  // when it cannot be decoded.
  bool implied(TargetAddress* pos, bool firstLine, std::vector<std::string>* lines) {
    char text[kWidth] = "";
    if (withSource_) sourceLine(pos->offset, lines, firstLine);
    uint32_t code[kUtFrameWords] = {};
    const uint32_t at = pos->offset;
    if (utFormatInstrFrame(text, sizeof text, firstLine ? 1 : 0, 1, pos, code) != 0 || pos->offset <= at) {
      dbgClearErrors();
      return false;
    }
    lines->push_back(text);
    implied_ = dataItems(reinterpret_cast<const uint8_t*>(code + kUtCode));
    return true;
  }

  // Branch trace: the instructions from the group's start address up to
  // the branch that ends it, each followed by its data frames; then the
  // branch frame, which stands for the group's last instruction.
  int branchGroup(int32_t g, std::vector<std::string>* lines, int32_t* next) {
    Record r, branch;
    int32_t end = g;
    while (end <= last_ && !(frame(end, &branch) && utIsBranchFrame(branch.data()))) ++end;
    uint32_t start = 0;
    if (g > first_ && frame(g - 1, &r) && utIsBranchFrame(r.data())) {
      start = r[kUtAddress2];
    } else if (end <= last_) {
      const uint32_t count = branch[kUtCount] & 0xFFFF;
      start = count ? branch[kUtAddress] - (2 * count - 2) : branch[kUtAddress];
    }
    int32_t data = g;
    // Frames before the group's branch that are not data accesses (a lost
    // frame, a marker) are listed where they stand.
    auto skipOthers = [&] {
      while (data < end && frame(data, &r) && !utIsDataAccessFrame(r.data())) {
        frameLines(data, r, false, lines);
        ++data;
      }
    };
    if (end <= last_) {
      TargetAddress pos{start, 0, 0};
      for (int i = 0; i < kMostInstructions && pos.offset < branch[kUtAddress]; ++i) {
        if (!implied(&pos, i == 0, lines)) break;
        skipOthers();
        dataFrames(&data, implied_, lines);
      }
    }
    // What is left before the branch, then the branch and its data.
    while (data < end) {
      if (frame(data, &r)) frameLines(data, r, false, lines);
      ++data;
    }
    *next = end + 1;
    if (end > last_) return 0;
    if (withSource_) sourceLine(branch[kUtAddress], lines);
    dataLine(end, branch, lines);
    dataFrames(next, dataItems(reinterpret_cast<const uint8_t*>(branch.data() + kUtCode)), lines);
    return 0;
  }

  int32_t first_, last_, base_;
  bool branchTrace_, withSource_;
  uint32_t implied_ = 0;  // data items of the last implied instruction
  // The formatters' lines, allocated once.
  std::vector<char> text_ = std::vector<char>(size_t(kWidth + 1) * kMostLines);
};

}  // namespace
}  // namespace detail_cmd

namespace cmdl {
void resetDetailTraceState() { detail_cmd::g_group = INT32_MIN, detail_cmd::g_lines = 0; }
}  // namespace cmdl

namespace detail_cmd {
using namespace cmdl;
extern "C" {

int cmdShowDetailTrace(CmdParsed* p) {
  const uint32_t c = chip();
  if (!emulator() || (c != 100 && c != 354 && c != 356)) return dbgSetError(1);
  const int kind = hasQual(p, QUAL_SOURCE) ? kUtDisplaySource : kUtDisplayMnemonic;
  if (!utIsDisplayModeValid(kind)) return dbgSetError(287);
  const bool oneLine = hasQual(p, QUAL_ONEFRAME), all = hasQual(p, QUAL_ALL);
  int32_t first = 1, last = 0;
  if (int r = utGetFrameRange(&first, &last)) return passOn(r);
  if (first > last) {
    cmdPutNotFound();
    return 0;
  }
  int32_t start = tracePosition();
  int skip = start == g_group ? g_lines : 0;
  if (start < first || start > last) start = first, skip = 0;
  // The frame first: the lines already shown count in its group.
  int shown = -1;
  for (int i = 0; i < argCount(p); ++i) {
    const CmdArg* a = arg(p, i);
    if (!a || omitted(p, i)) continue;
    if (a->kind == CMD_KW_F) {
      int32_t f = int32_t(argU32(p, ++i));
      if (f < first) f = first;
      start = f;
      skip = 0;
    } else if (a->kind == CMD_ARG_DECIMAL) {
      shown = int(argU32(p, i));
    }
  }
  if (shown >= 0) skip = shown;
  if (start > last) {
    cmdPutNotFound();
    return 0;
  }
  if (skip < 0) skip = 0;
  Walker walk(kind, first, last);
  const int limit = oneLine ? 1 : all ? INT_MAX : kPage;
  int32_t g = walk.groupOf(start);
  std::vector<std::string> lines;
  int written = 0;
  while (g <= last) {
    int32_t next = g + 1;
    if (int r = walk.group(g, &lines, &next)) return passOn(r);
    size_t i = size_t(skip) < lines.size() ? size_t(skip) : lines.size();
    for (; i < lines.size() && written < limit; ++i) {
      if (written == 0) {
        char h[256] = "";
        if (utFormatFrameHeader(kind, h, sizeof h, first, last) != 0) dbgClearErrors();
        putLine(h);
      }
      putLine(lines[i].c_str());
      ++written;
      if (listingCancelled(written)) {
        keep(g, int(i + 1));
        return -2;
      }
    }
    if (i < lines.size()) {
      // The page ended inside the group: the next listing resumes there.
      keep(g, int(i));
      return 0;
    }
    skip = 0;
    g = next > g ? next : g + 1;
    if (written >= limit) break;
  }
  if (g > last)
    keep(kLowestFrame, 0);
  else
    keep(g, 0);
  if (written == 0) cmdPutNotFound();
  return 0;
}

}  // extern "C"
}  // namespace detail_cmd
