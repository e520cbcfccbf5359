// The trace commands: ENABLE, DISABLE, CLEAR, SET, SHOW and SEARCH TRACE
// over the engine's trace services. SHOW TRACE keeps its display position
// between commands; the command state reset returns it to the lowest frame.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/services.h"
#include "files_internal.h"
#include "handlers.h"
#include "kzsys/files.h"
#include "run/capabilities.h"
#include "run/event_slots.h"
#include "run/events.h"
#include "run/timers.h"
#include "run/vectors.h"
#include "run/trace.h"

namespace trace_cmd {
namespace {

using namespace cmdl;

// Below the first frame number a trace can be expected to have, so listingSpan finds it out of
// range and starts the next listing at the first frame actually held.
constexpr int32_t kLowestFrame = INT32_MIN;
constexpr int kPage = 12;  // frames of a page
constexpr uint32_t kLineWidth = 2048;
constexpr uint32_t kLinesPerFrame = 8;

int32_t g_position = kLowestFrame;

int debugType() { return engServices().getDebugType(); }
bool emulator() { return debugType() == 0; }
bool simulator() { return debugType() == 1; }
uint32_t chip() { return ueChipId() & 0xFFF; }
// The monitor id is tested first, so the event level is queried on a 356 monitor and nowhere else.
bool extendedLevel() { return (ueMonitorId() & 0xFFF) == 356 && ueGetExtraEventLevel() != 0; }
// A failed read counts as mode 0, so checks such as runMode() <= 1 in cmdSetTrace then refuse.
uint32_t runMode() {
  uint32_t mode = 0;
  return ugReadRunMode(&mode) == 0 ? mode : 0;
}

// With the emulator the trace commands need the trace event mode.
bool eventModeRefused() { return emulator() && utCheckEventMode(0) != 0; }

// Turns a service result into a command result. An error already recorded is kept and gives -1;
// otherwise a positive r becomes the error number and a negative one becomes error 6. With nothing
// recorded, 25 reports error 25 and -1 reports error 6.
int passOn(int r) { return r == 0 ? 0 : dbgGetErrorCount() ? -1 : dbgSetError(uint16_t(r > 0 ? r : 6)); }

// Where the lines of a listing go: the command window or a file.
struct Sink {
  kzsys::OutputFile* file = nullptr;
  std::FILE* append = nullptr;
  // Sticky: one failed write marks the whole listing, and showToFile looks at it after the last
  // line.
  bool failed = false;
  void put(const char* line) {
    if (append) {
      failed |= std::fprintf(append, "%s\n", line) < 0;
    } else if (file) {
      failed |= std::fprintf(file->fp(), "%s\n", line) < 0;
    } else {
      putLine(line);
    }
  }
};

// Reads and formats frames: the lines of one frame.
class FrameReader {
 public:
  // The base is taken once from the first frame, so a reader belongs to one listing and must be
  // given the same first frame as the range it reads.
  FrameReader(int kind, int32_t first) : kind_(kind), base_(utTraceBase(first)) {}
  // 0 and the lines; a frame that cannot be formatted gives no line.
  int lines(int32_t frame, std::vector<std::string>* out) {
    out->clear();
    uint32_t record[kUtFrameWords] = {};
    uint32_t n = 1;
    // Both calls fill the same record and set n to the number of frames read; 0 is a gap, which
    // gives no lines and no error.
    const int r = utIsInstructionTrace() ? utReadSummary(frame, &n, base_, record)
                                         : utReadFrames(frame, &n, base_, record);
    if (r != 0) return passOn(r);
    if (n == 0) return 0;
    uint32_t count = 0;
    if (utFormatFrame(text_.data(), kLineWidth, &count, kind_, frame, record, utGetSourceDisplay() != 0) != 0) {
      // The formatter's error must go, because passOn takes any recorded error as the reason for a
      // later failure.
      dbgClearErrors();
      return 0;
    }
    for (uint32_t i = 0; i < count && i < kLinesPerFrame; ++i) out->push_back(text_.data() + size_t(i) * (kLineWidth + 1));
    return 0;
  }

 private:
  int kind_;
  int32_t base_;
  // The formatter's lines, allocated once for the listing.
  std::vector<char> text_ = std::vector<char>(size_t(kLineWidth + 1) * kLinesPerFrame);
};

int displayKind(const CmdParsed* p, int* kind) {
  *kind = utGetTraceKind();
  // On these emulator chips the display qualifiers are ignored without an error and the current
  // trace kind is used.
  const bool fixed = emulator() && (chip() == 100 || chip() == 354 || chip() == 356);
  if (!fixed) {
    switch (qual(p, 0)) {
      case QUAL_CYCLE: *kind = kUtDisplayData; break;
      case QUAL_INSTRUCTION: *kind = kUtDisplayMnemonic; break;
      case QUAL_SOURCE: *kind = kUtDisplaySource; break;
      default: break;
    }
  }
  // Checked for the current kind as well as for one chosen by a qualifier.
  if (!utIsDisplayModeValid(*kind)) return dbgSetError(287);
  return 0;
}

std::string header(int kind, int32_t first, int32_t last) {
  char h[256] = "";
  // A header that cannot be formatted is not fatal: its error is dropped and the listing goes on.
  if (utFormatFrameHeader(kind, h, sizeof h, first, last) != 0) dbgClearErrors();
  return h;
}

int showStatus(const CmdParsed* p) {
  if (argCount(p) > 0 && !omitted(p, 0)) return dbgSetError(4);
  putLinef("en/dis      = %s", utIsTraceOn() ? "enable" : "disable");
  if (utGetBufferFullMode()) {
    putLine("buffer full = break");
  } else {
    uint32_t stop = 0;
    // The stop setting is read at the extended level alone; when the read fails the line shows
    // plain nobreak.
    const bool traceStop = extendedLevel() && utReadBufferFullTrace(&stop) == 0 && stop == 1;
    putLine(traceStop ? "buffer full = nobreak(trace stop)" : "buffer full = nobreak");
  }
  if (emulator() && chip() == 99) putLinef("trace lost  = %s", utGetTraceLostBreak() ? "break" : "nobreak");
  if (emulator() && chip() == 100) putLinef("trace start = %s", utIsTriggerModeOn() ? "trace trigger" : "trace full");
  int32_t first = 1, last = 0;
  if (int r = utGetFrameRange(&first, &last)) return passOn(r);
  if (first > last) {
    cmdPutNotFound();
    return 0;
  }
  char line[96];
  // Frame 0 is written with five digits and others with a width of six that includes the sign: -12
  // gives -00012, 0 gives 00000. The second call continues at n, the length of the first part.
  const int n = std::snprintf(line, sizeof line, first == 0 ? "frame no.   =  %05ld" : "frame no.   =  %06ld", long(first));
  std::snprintf(line + n, sizeof line - n, last == 0 ? " to %05ld" : " to %06ld", long(last));
  putLine(line);
  return 0;
}

// Writes every frame of the trace to the file of the argument.
int showToFile(const CmdParsed* p, int kind, int32_t first, int32_t last) {
  const char* name = omitted(p, 0) ? "TRACE.LOG" : argText(p, 0);
  std::string path;
  if (!fileResolveName(name, ".log", &path)) return -1;
  Sink sink;
  kzsys::OutputFile out;
  // Appending writes straight to the named file, so lines already written stay there after a
  // cancel or a read error. The other branch goes through OutputFile, which ends in either commit
  // or discard.
  if (hasQual(p, QUAL_APPEND)) {
    sink.append = std::fopen(path.c_str(), "a");
    if (!sink.append) return dbgSetErrorText(515, path.c_str());
  } else {
    if (!out.open(path, false)) return dbgSetErrorText(515, path.c_str());
    sink.file = &out;
  }
  FrameReader reader(kind, first);
  std::vector<std::string> lines;
  // Unlike Listing, the file gets its header before any frame is read, even if no frame gives a
  // line.
  sink.put(header(kind, first, last).c_str());
  int r = 0;
  int written = 0;
  for (int32_t f = first; f <= last && r == 0; ++f) {
    if ((r = reader.lines(f, &lines)) != 0) break;
    for (const std::string& l : lines) sink.put(l.c_str());
    written += int(lines.size());
    // Setting r ends the loop through its condition, so a cancel takes the same closing path as a
    // read error.
    if (listingCancelled(written)) r = -2;
  }
  if (sink.append) {
    // Buffered lines may reach the disk only at the close, so its result counts as a write too. A
    // read error or cancel in r takes precedence over a write failure.
    sink.failed |= std::fclose(sink.append) != 0;
    if (sink.failed && r == 0) return dbgSetErrorText(516, path.c_str());
    return r;
  }
  if (r != 0) {
    out.discard();
    return r;
  }
  // The order matters: after a failed write commit is not called, and the output is discarded.
  if (sink.failed || !out.commit()) {
    out.discard();
    return dbgSetErrorText(516, path.c_str());
  }
  return 0;
}

// Lines of frames to the command window, the header before the first.
struct Listing {
  Listing(int k, int32_t f, int32_t l) : kind(k), first(f), last(l) {}
  int kind;
  int32_t first, last;
  // Initialised from kind and first, so it must stay declared after them; members are initialised
  // in declaration order.
  FrameReader reader{kind, first};
  std::vector<std::string> lines;
  int written = 0;
  bool headed = false;
  // Shows one frame: 0, and in lines what it gave.
  int show(int32_t frame) {
    if (int r = reader.lines(frame, &lines)) return r;
    for (const std::string& l : lines) {
      // The header waits for the first real line, so headed still being false at the end tells the
      // callers that nothing was shown.
      if (!headed) {
        putLine(header(kind, first, last).c_str());
        headed = true;
      }
      putLine(l.c_str());
    }
    // Counts lines, not frames, and leaves out the header; the callers hand it to
    // listingCancelled.
    written += int(lines.size());
    return 0;
  }
};

// Lists frames [from, to] to the command window, at most a page of lines
// unless all; the frame after the last shown.
int listFrames(int kind, int32_t first, int32_t last, int32_t from, int32_t to, bool oneFrame, bool page,
               int32_t* next) {
  Listing out(kind, first, last);
  // An alias of the lines of the latest show call, used to tell whether that frame gave any.
  const std::vector<std::string>& lines = out.lines;
  int shown = 0;
  int32_t f = from;
  for (; f <= to; ++f) {
    // On an error next is left alone, so the caller's initial value stands.
    if (int r = out.show(f)) return r;
    if (listingCancelled(out.written)) {
      *next = f + 1;
      return -2;
    }
    // Frames without lines are passed over, so the one frame shown may lie after from. The ++f
    // makes next point past it.
    if (oneFrame && !lines.empty()) {
      ++f;
      break;
    }
    // A page counts frames that gave lines, not lines: twelve frames of three lines each print 36
    // lines and still make one page.
    if (!lines.empty()) ++shown;
    if (page && shown >= kPage) {
      ++f;
      break;
    }
  }
  *next = f;
  if (!out.headed) cmdPutNotFound();
  return 0;
}

}  // namespace
}  // namespace trace_cmd

namespace cmdl {
void resetTraceState() {
  trace_cmd::g_position = trace_cmd::kLowestFrame;
  // The detail listing keeps a place of its own, which has to be reset together with this one.
  resetDetailTraceState();
}
// Works out which frames a listing covers. Without a decimal argument it continues at the stored
// position, a page at a time; a single number starts a page there; a range sets both ends and
// turns paging off. Both SHOW TRACE and SHOW TTRACE use it, each with its own position.
int listingSpan(const CmdParsed* p, int32_t first, int32_t last, int32_t* position, int32_t* from, int32_t* to,
                bool* page) {
  // Covers the reset value, a buffer whose range has moved, and a listing that reached the end:
  // with frames -499 to 0 the position is then 1, and the next listing starts again at -499.
  if (*position < first || *position > last) *position = first;
  *from = *position;
  *to = last;
  *page = true;
  const CmdArg* a = arg(p, 0);
  if (!a || a->kind != CMD_ARG_DECIMAL || !a->value) return 0;
  const CmdDecimalRange* r = static_cast<const CmdDecimalRange*>(a->value);
  *from = int32_t(r->first);
  if (r->isRange) {
    const int32_t end = int32_t(r->last);
    if (*from > end) return dbgSetError(25);
    *to = end < last ? end : last;
    *page = false;
  }
  // Only the lower end is raised, so the result can be empty and the caller must check. With
  // frames -100 to 0, the range -300 to -200 gives from = -100 and to = -200.
  if (*from < first) *from = first;
  return 0;
}
int32_t tracePosition() { return trace_cmd::g_position; }
// Takes any number, since listingSpan checks the position against the current range before using
// it.
void setTracePosition(int32_t frame) { trace_cmd::g_position = frame; }
}  // namespace cmdl

// The handlers see this file's helpers; their names stay out of the
// other sources of the batch.
namespace trace_cmd {
using namespace cmdl;
extern "C" {

int cmdEnableTrace(CmdParsed*) {
  if (eventModeRefused()) return -1;
  return passOn(utSetTraceControl(1));
}

int cmdDisableTrace(CmdParsed*) {
  if (eventModeRefused()) return -1;
  return passOn(utSetTraceControl(0));
}

int cmdClearTrace(CmdParsed*) {
  if (eventModeRefused()) return -1;
  return passOn(utClear());
}

int cmdSetTrace(CmdParsed* p) {
  if (eventModeRefused()) return -1;
  const uint16_t full = qual(p, 0), start = qual(p, 1);
  if (!full && !start) return 0;
  // The current settings are read first because the writes below set each value again; a qualifier
  // that was not given thus keeps what was there.
  uint32_t breakFull = utGetBufferFullMode();
  uint32_t stop = 0;
  uint32_t lost = emulator() ? uint32_t(utGetTraceLostBreak()) : 0;
  uint32_t trigger = emulator() ? uint32_t(utIsTriggerModeOn()) : 0;
  switch (full) {
    case QUAL_BREAK: breakFull = 1; break;
    case QUAL_NOBREAK: breakFull = 0; break;
    case QUAL_STOP:
    case QUAL_NOSTOP:
      // The trace stop exists at the extended level alone; both of its qualifiers also turn the
      // break on buffer full off.
      if (!extendedLevel()) return dbgSetErrorNumber(299, 1);
      breakFull = 0;
      stop = full == QUAL_STOP;
      break;
    default: break;
  }
  if (start) {
    if (!emulator()) return dbgSetError(287);
    if (extendedLevel()) return dbgSetErrorNumber(299, 1);
    if (start == QUAL_TRIGGER && runMode() <= 1) return dbgSetError(2);
    trigger = start == QUAL_TRIGGER ? 1 : 0;
  }
  // The qualifier checks come before this first write, so a refused combination changes nothing.
  if (int r = utSetBufferFullMode(breakFull)) return passOn(r);
  if (!emulator()) return 0;
  // With start refused at this level, a buffer qualifier must have been given here. BREAK and
  // NOBREAK leave stop at 0 and so clear the trace stop.
  if (extendedLevel()) return passOn(utSetBufferFullTrace(stop));
  if (int r = utSetTraceLostBreak(lost)) return passOn(r);
  return passOn(utSetTriggerMode(trigger));
}

int cmdShowTrace(CmdParsed* p) {
  if (eventModeRefused()) return -1;
  if (hasQual(p, QUAL_STATUS)) return showStatus(p);
  int kind = 0;
  if (displayKind(p, &kind)) return -1;
  int32_t first = 1, last = 0;
  if (int r = utGetFrameRange(&first, &last)) return passOn(r);
  if (first > last) {
    cmdPutNotFound();
    return 0;
  }
  // Leaves before listingSpan, so writing to a file does not move the display position.
  if (hasQual(p, QUAL_FILE)) return showToFile(p, kind, first, last);
  int32_t from = 0, to = 0;
  bool page = true;
  if (listingSpan(p, first, last, &g_position, &from, &to, &page)) return -1;
  // A first frame beyond the end, such as 5 in a trace ending at 0, is reported as not found, not
  // as an error.
  if (from > last || to < first || from > to) {
    cmdPutNotFound();
    return 0;
  }
  int32_t next = from;
  const int r = listFrames(kind, first, last, from, to, hasQual(p, QUAL_ONEFRAME), page, &next);
  // Stored whatever the result: after a cancel it is the frame after the last one shown, after a
  // read error it is still from.
  g_position = next;
  resetDetailTraceState();  // the detail listing's place inside a group is gone
  return r;
}

// Builds one condition from qualifiers and arguments, then searches in batches and shows the hits
// through a Listing. The display position of SHOW TRACE is left as it was.
int cmdSearchTrace(CmdParsed* p) {
  bool instruction = simulator();
  if (qual(p, 1) == QUAL_CYCLE) {
    if (simulator()) return dbgSetError(287);
    instruction = false;
  } else if (qual(p, 1) == QUAL_INSTRUCTION) {
    instruction = true;
  }
  const bool read = hasQual(p, QUAL_READ), write = hasQual(p, QUAL_WRITE), code = hasQual(p, QUAL_CODE);
  if ((qual(p, 2) || read || write || code) && !emulator()) return dbgSetError(287);
  if ((read || write || code) && chip() != 100) return dbgSetError(2);
  if (code && (read || write)) return dbgSetError(2);

  int32_t first = 1, last = 0;
  if (int r = utGetFrameRange(&first, &last)) return passOn(r);
  // An empty trace is an error here, whereas SHOW TRACE reports it as not found.
  if (first > last) return dbgSetError(25);

  // Condition: frames, address and mask, data and mask, size, access,
  // level, kind.
  uint32_t c[15] = {};
  int32_t start = first;
  c[3] = 0;
  c[4] = 0xFFFFFFFFu;
  c[6] = 0;  // no address given: any address
  c[10] = qual(p, 2) == CMD_SIZE_BYTE ? 0 : qual(p, 2) == CMD_SIZE_HALFWORD ? 1 : qual(p, 2) == CMD_SIZE_WORD ? 2 : 3;
  // One bit for each access: read 1, write 2, code 4, so read with write gives 3 and no qualifier
  // gives 0.
  c[11] = (read ? 1u : 0u) | (write ? 2u : 0u) | (code ? 4u : 0u);
  c[13] = instruction ? 1 : 0;
  for (int i = 0; i < argCount(p); ++i) {
    const CmdArg* a = arg(p, i);
    if (!a || a->kind == CMD_ARG_OMITTED) continue;
    if (a->kind == CMD_ARG_DATA_ADDRESS && a->value) {
      const CmdDataAddress* d = static_cast<const CmdDataAddress*>(a->value);
      c[3] = d->address.offset;
      c[6] = d->hasMask ? d->mask : 0xFFFFFFFFu;
      // Address bits outside the mask are cleared: 0x1234 with mask 0xFFFFFF00 becomes 0x1200.
      c[3] &= c[6];
    } else if (a->kind == CMD_KW_F) {
      // A keyword's value is the argument after it; ++i consumes it so that the loop does not take
      // it for an argument of its own.
      start = int32_t(argU32(p, ++i));
    } else if (a->kind == CMD_KW_D) {
      if (!emulator()) return dbgSetError(287);
      const CmdArg* v = arg(p, ++i);
      if (v && v->value) {
        const CmdDataValue* d = static_cast<const CmdDataValue*>(v->value);
        c[9] = 1;
        c[7] = d->value.value.integer.low;
        c[8] = d->hasMask ? d->mask.low : 0xFFFFFFFFu;
      }
    } else if (a->kind == CMD_KW_R) {
      if (!emulator()) return dbgSetError(287);
      const uint32_t level = argU32(p, ++i);
      if (level > 7) return dbgSetError(6);
      c[12] = level;
    }
  }
  // A start before the trace is moved up to its first frame; one after the end finds nothing.
  if (start < first) start = first;
  if (start > last) {
    cmdPutNotFound();
    return 0;
  }
  const int kind = instruction ? kUtDisplayMnemonic : kUtDisplayData;
  const int32_t base = utTraceBase(first);
  Listing out(kind, first, last);
  const bool oneHit = hasQual(p, QUAL_ONEFRAME);
  constexpr uint32_t kLimit = 64;
  // Word 0 tells whether the search is complete, word 1 holds the number of hits, and the frame
  // numbers follow from word 2.
  uint32_t result[2 + kLimit];
  for (int32_t from = start; from <= last;) {
    c[0] = uint32_t(from);
    c[2] = uint32_t(last);
    std::memset(result, 0, sizeof result);
    if (int r = utSearchFrames(c, result, kLimit, base)) return passOn(r);
    // Limits the loop to the frame numbers that result has room for.
    const uint32_t hits = result[1] < kLimit ? result[1] : kLimit;
    if (hits == 0) break;
    int32_t hit = from;
    for (uint32_t k = 0; k < hits; ++k) {
      hit = int32_t(result[2 + k]);
      if (int r = out.show(hit)) return r;
      if (listingCancelled(out.written)) return -2;
      // A hit on the last frame leaves nothing to search, so no further call is made.
      if (oneHit || hit >= last) return 0;
    }
    if (result[0] == 1) break;  // the search covered the range
    // A full batch may leave hits behind it. If its last hit was frame 200, the next search starts
    // at 201, so no frame is shown twice and the loop moves on.
    from = hit + 1;
  }
  if (!out.headed) cmdPutNotFound();
  return 0;
}

// ---- Data trace area

namespace {
// Shared gate of the three data area commands: the monitor must be one of these, and run mode 2 is
// refused.
int dataAreaRefused() {
  const uint32_t id = ueMonitorId() & 0xFFF;
  if (id != 100 && id != 354 && id != 356) return dbgSetError(1);
  if (runMode() == 2) return dbgSetError(1);
  return 0;
}
}  // namespace

int cmdSetDataTraceArea(CmdParsed* p) {
  if (dataAreaRefused()) return -1;
  const CmdArg* a = arg(p, 0);
  if (!a || a->kind != CMD_ARG_DATA_ADDRESS || !a->value) return dbgSetError(5);
  const CmdDataAddress* d = static_cast<const CmdDataAddress*>(a->value);
  const uint32_t mask = d->hasMask ? d->mask : 0xFFFFFFFFu;
  uint32_t access = (hasQual(p, QUAL_READ) ? 1u : 0u) | (hasQual(p, QUAL_WRITE) ? 2u : 0u) |
                    (hasQual(p, QUAL_CODE) ? 4u : 0u);
  // Run mode 3 needs the extended level and accepts code access; with no access qualifier all
  // three kinds are set (7). In the other modes code is refused and the default is read and write
  // (3).
  if (runMode() == 3) {
    if (!extendedLevel()) return dbgSetError(1);
    // The extended event unit keeps its area for a mode change.
    return passOn(utSetDataTraceArea(&d->address, mask, access ? access : 7));
  }
  if (access & 4) return dbgSetError(2);
  return passOn(utSetDataArea(&d->address, mask, access ? access : 3));
}

int cmdShowDataTraceArea(CmdParsed*) {
  if (dataAreaRefused()) return -1;
  TargetAddress at{};
  uint32_t mask = 0, access = 0;
  if (int r = utReadDataArea(&at, &mask, &access)) return passOn(r);
  static const char* const kKinds[8] = {"",     "read",      "write",      "read/write",
                                        "code", "read/code", "write/code", "read/write/code"};
  putLine("address  mask     access");
  // Masking to three bits keeps the index inside the eight names: 5 is read/code, and 0 means no
  // area is set.
  if ((access & 7) == 0) putLine("none");
  else putLinef("%08X %08X %s", at.offset, mask, kKinds[access & 7]);
  return 0;
}

int cmdCancelDataTraceArea(CmdParsed*) {
  if (dataAreaRefused()) return -1;
  // Follows the split in cmdSetDataTraceArea: the extended unit's area in mode 3, the ordinary one
  // otherwise.
  if (extendedLevel() && runMode() == 3) return passOn(utClearDataTraceArea());
  return passOn(utCancelDataTraceArea());
}

// ---- Timer

int cmdShowTimer(CmdParsed*) {
  uint32_t record[19] = {};
  if (int r = upReadTimer(record)) return passOn(r);
  using Format = int (*)(int, const uint32_t*, char*, uint32_t);
  // Each part is formatted twice, for kind 0 and kind 1. The leads are all seven characters wide,
  // matching the blanks put before the second line.
  const struct {
    const char* lead;
    Format format;
  } parts[] = {{"<timer>", upFormatTime}, {"<cycle>", upFormatCycles}, {"<step> ", upFormatSteps}};
  for (const auto& part : parts)
    for (int kind = 0; kind < 2; ++kind) {
      char text[2200] = "";
      // A value the record does not hold leaves its line out.
      if (part.format(kind, record, text, sizeof text) != 0 || !text[0]) {
        // A missing value is no failure of the command, so its error is dropped and the remaining
        // lines still appear.
        dbgClearErrors();
        continue;
      }
      putLinef("%s%s", kind == 0 ? part.lead : "       ", text);
    }
  return 0;
}

int cmdClearTimer(CmdParsed*) { return passOn(upClearTimer()); }

}  // extern "C"
}  // namespace trace_cmd
