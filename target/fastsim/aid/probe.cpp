// The verbs of fsprobe over the engine's services. Numbers are decimal or
// 0x-hex; outputs give addresses, words, codes and CRCs in hex, counts in
// decimal.
#include "probe.h"

#include <zlib.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fastsim/executors.h"

namespace kzfs {
namespace {

// Stream the hooks and callbacks below print to. They are plain functions that the engine calls
// without a stream argument, so they reach the script's output through this pointer.
// RunProbeScript sets it before any verb can install a hook; it refers to the caller's stream and
// owns nothing.
std::ostream* gOut = nullptr;

// Thrown for a mistake in the script itself, as opposed to a non-zero engine result.
// RunProbeScript catches it, prints the message and stops the script with 2.
struct BadUse {
  std::string message;
};

// Upper-case digits without leading zeros: 255 gives "0xFF" and 0 gives "0x0".
std::string Hex(uint64_t v) {
  char b[24];
  std::snprintf(b, sizeof b, "0x%" PRIX64, v);
  return b;
}

// Takes decimal, or hex after 0x; a leading zero does not mean octal, so "010" is ten. The whole
// word must be consumed, which also rejects a bare "0x": it is too short to count as hex, and the
// decimal parse stops at the x.
uint32_t Number(const std::string& s) {
  if (s.empty()) throw BadUse{"missing number"};
  char* end = nullptr;
  const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  const unsigned long long v = std::strtoull(s.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
  if (*end || v > 0xFFFFFFFFull || (s[0] == '-')) throw BadUse{"bad number '" + s + "'"};
  return uint32_t(v);
}

// Two digits make one byte, in the order written: "12AB" gives 0x12, 0xAB. An empty string gives
// no bytes.
std::vector<uint8_t> HexBytes(const std::string& s) {
  if (s.size() % 2) throw BadUse{"odd hex length '" + s + "'"};
  std::vector<uint8_t> out;
  for (size_t i = 0; i < s.size(); i += 2) {
    char pair[3] = {s[i], s[i + 1], 0};
    char* end = nullptr;
    const unsigned long v = std::strtoul(pair, &end, 16);
    if (*end) throw BadUse{"bad hex '" + s + "'"};
    out.push_back(uint8_t(v));
  }
  return out;
}

// Hooks of the probe: one setting per kind.
uint32_t gLogWait = 0, gAnswerValue = 0, gAnswerWait = 0;
// Prints each access it is called for and answers with the wait of the latest 'hook ... log' line.
// The setting is global, so a second log range changes the wait of the first one too.
uint32_t LogHook(uint32_t address, uint32_t*, uint32_t kind, uint32_t, uint32_t, uint32_t* wait, uint32_t attr) {
  *gOut << "hook " << Hex(address) << ' ' << Hex(kind) << ' ' << attr << '\n';
  *wait = gLogWait;
  return 1;
}
uint32_t AnswerHook(uint32_t, uint32_t* data, uint32_t kind, uint32_t, uint32_t, uint32_t* wait, uint32_t) {
  // The data word is replaced just for kinds with bit 0x10 set; for the others it keeps what the
  // engine put there.
  if (kind & 0x10) *data = gAnswerValue;
  *wait = gAnswerWait;
  return 0;
}
// Raises the engine's abort request from inside an access, so a script can test an abort that
// arrives in the middle of an instruction.
uint32_t AbortHook(uint32_t, uint32_t*, uint32_t, uint32_t, uint32_t, uint32_t* wait, uint32_t) {
  g.abortRequested = 1;
  *wait = 0;
  return 1;
}
void BreakPrint(uint32_t, uint32_t address) { *gOut << "callback " << Hex(address) << '\n'; }
void TraceWrapPrint() { *gOut << "tracewrap\n"; }

// Reads the range through the debugger's path into a buffer, then takes the zlib CRC-32 with start
// value 0. On a read error the engine's result is returned and *crc stays unwritten, so callers
// must test the result before using it.
uint32_t Crc(uint32_t address, uint32_t len, uint32_t* crc) {
  std::vector<uint8_t> b(len);
  const uint32_t r = ReadMemoryForDebugger(address, len, b.data());
  if (r) return r;
  *crc = uint32_t(crc32(0, b.data(), len));
  return kOk;
}

// Resident set size from the kernel's status text, in the kB unit used there; strtoul skips the
// blanks after the label. Gives 0 when the file or the line is not available.
uint32_t Rss() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return uint32_t(std::strtoul(line.c_str() + 6, nullptr, 10));
  return 0;
}

// Turns one split script line into engine calls. It holds no state but the output stream:
// everything a verb changes lives in the engine's globals or in the hook settings above, so it
// carries over to later lines.
class Probe {
 public:
  explicit Probe(std::ostream& out) : out_(out) {}

  // The engine result of the line (0 succeeded).
  uint32_t Line(const std::vector<std::string>& w) {
    // The line must have at least one word; RunProbeScript skips empty ones before calling.
    const std::string& v = w[0];
    // Fetches word i as a number. A missing word raises BadUse, so most verbs need no count check
    // of their own.
    auto arg = [&](size_t i) -> uint32_t {
      if (i >= w.size()) throw BadUse{"'" + v + "' needs more arguments"};
      return Number(w[i]);
    };
    if (v == "init") {
      InitEngine();
      ClearIntLists();
      return kOk;
    }
    if (v == "irq") {
      if (w.size() < 5 || (w[4] != "once" && w[4] != "repeat")) throw BadUse{"'irq' needs VECTOR LEVEL CYCLES once|repeat"};
      // The mode byte is 0x81 for "repeat" and 0x80 for "once"; 'irqoff' below makes the same call
      // with level, cycles and mode 0.
      return SetInterrupt(arg(1), arg(2), arg(3), 0x80 | (w[4] == "repeat" ? 1 : 0));
    }
    if (v == "irqoff") return SetInterrupt(arg(1), 0, 0, 0);
    if (v == "raise") {
      std::vector<uint32_t> vectors;
      for (size_t i = 1; i < w.size(); ++i) vectors.push_back(arg(i));
      if (vectors.empty()) throw BadUse{"'raise' needs vectors"};
      return RaiseInterrupts(uint32_t(vectors.size()), vectors.data());
    }
    if (v == "events") {
      // The lambda captures nothing, so the stream is handed over as the opaque pointer and cast
      // back inside.
      ListIntEvents(
          [](const IntEventView& e, void* o) {
            *static_cast<std::ostream*>(o) << (e.pending ? "pending " : "timed ") << e.vector << ' ' << e.remaining
                                           << ' ' << e.period << ' ' << e.level << '\n';
          },
          &out_);
      return kOk;
    }
    if (v == "chip") {
      // The ICR of interrupt n is at ICRBASE + n.
      ChipValues c{arg(1), arg(2), arg(3), arg(4)};
      // Bounded by the table's size as well, so a large count cannot write past irqIcr.
      for (uint32_t n = 0; n < std::min<uint32_t>(c.icrCount, sizeof c.irqIcr); ++n) c.irqIcr[n] = uint8_t(n);
      SetChipValues(c);
      return kOk;
    }
    if (v == "map") return MapArea(arg(1), arg(2), arg(3));
    if (v == "unmap") {
      // "all" has to be tested before the numbers are parsed, since Number would reject the word.
      if (w.size() > 1 && w[1] == "all") return UnmapArea(true, 0, 0);
      return UnmapArea(false, arg(1), arg(2));
    }
    if (v == "write") {
      if (w.size() < 3) throw BadUse{"'write' needs an address and bytes"};
      const std::vector<uint8_t> b = HexBytes(w[2]);
      const uint32_t unit = w.size() > 3 ? arg(3) : 1;
      if (unit != 1 && unit != 2 && unit != 4) throw BadUse{"unit must be 1, 2 or 4"};
      // The engine is given a count of units, not bytes: eight bytes with unit 4 make two units,
      // while five bytes with unit 2 are refused here.
      if (b.size() % unit) throw BadUse{"bytes are not whole units"};
      return WriteMemoryUnits(arg(1), unit, uint32_t(b.size() / unit), b.data());
    }
    if (v == "fill") return FillMemoryWords(arg(1), arg(2), arg(3));
    if (v == "read") {
      std::vector<uint8_t> b(arg(2));
      const uint32_t r = ReadMemoryForDebugger(arg(1), arg(2), b.data());
      if (r) return r;
      out_ << "mem " << Hex(arg(1)) << ' ';
      char pair[3];
      for (uint8_t x : b) {
        std::snprintf(pair, sizeof pair, "%02X", x);
        out_ << pair;
      }
      out_ << '\n';
      return kOk;
    }
    if (v == "crc") {
      uint32_t crc;
      const uint32_t r = Crc(arg(1), arg(2), &crc);
      if (!r) out_ << "crc " << Hex(arg(1)) << ' ' << Hex(crc) << '\n';
      return r;
    }
    if (v == "reg") {
      // The word count picks the direction: "reg 23" reads, "reg 23 0x1000" writes.
      if (w.size() > 2) return WriteRegisterForDebugger(arg(1), arg(2));
      uint32_t value;
      const uint32_t r = ReadRegisterForDebugger(arg(1), &value);
      if (!r) out_ << "reg " << Hex(arg(1)) << ' ' << Hex(value) << '\n';
      return r;
    }
    if (v == "regs") {
      uint32_t regs[24];
      ReadAllRegisters(regs);
      out_ << "regs";
      for (uint32_t x : regs) out_ << ' ' << Hex(x);
      out_ << '\n';
      return kOk;
    }
    if (v == "decode") return Decode(w);
    if (v == "slice") {
      g.instructionsPerSlice = arg(1);
      return kOk;
    }
    if (v == "steplimit") {
      // Any non-zero argument switches the mode on, and the step count restarts at 0 whether it is
      // switched on or off.
      g.stepLimitMode = arg(1) ? 1 : 0;
      g.stepsDone = 0;
      return kOk;
    }
    if (v == "go") {
      RunGoSlice();
      out_ << "result " << Hex(g.runResult) << '\n';
      return kOk;
    }
    if (v == "step") {
      const uint32_t n = w.size() > 1 ? arg(1) : 1;
      // All n steps run whatever each one's result is; the line printed shows the last. With 0
      // nothing runs and the result left by an earlier run is printed.
      for (uint32_t k = 0; k < n; ++k) RunStep();
      out_ << "result " << Hex(g.runResult) << '\n';
      return kOk;
    }
    if (v == "walk") return Walk(w, arg(1));
    if (v == "abort") {
      ExecAbort();
      return kOk;
    }
    if (v == "status") {
      // The engine's status record has 33 words, the same size PqdiExecReadStatusMCU asserts for
      // the interface's structure. The indexes below pick single fields from it.
      uint32_t s[33];
      ReadExecStatus(s);
      out_ << "status state=" << Hex(s[0]) << " code=" << Hex(s[9]) << " sub=" << Hex(s[11]) << " pc=" << Hex(s[3])
           << " addr=" << Hex(s[6]) << " result=" << Hex(g.runResult) << '\n';
      return kOk;
    }
    if (v == "counters") {
      out_ << "counters cycles=" << g.cycleCount << " instructions=" << g.instructionCount
           << " runcycles=" << (g.cycleCount - g.runStartCycles)
           << " runinstructions=" << (g.instructionCount - g.runStartInstructions) << '\n';
      return kOk;
    }
    if (v == "cleartimers") {
      ClearTimers();
      return kOk;
    }
    if (v == "break") {
      const bool nostop = w.size() > 3 && w[3] == "nostop";
      const uint32_t pass = arg(2);
      // The script counts passes from 1 and the engine gets one less: pass 3 is handed over as 2.
      // Both 0 and 1 become 0, which also keeps the unsigned subtraction from wrapping. "nostop"
      // selects kind 1 with a printing callback, otherwise kind 3 without one.
      return SetCodeBreakAt(arg(1), nostop ? 1 : 3, pass ? pass - 1 : 0, nostop ? BreakPrint : nullptr);
    }
    if (v == "unbreak") return RemoveCodeBreakAt(arg(1));
    if (v == "hits" || v == "dhits") {
      uint32_t pass = 0, hits = 0;
      // A missing break is an answer ("none"), not a failure, so the line still succeeds.
      const uint32_t set = v == "hits" ? CodeBreakHits(arg(1), &pass, &hits) : DataBreakHits(arg(1), &pass, &hits);
      if (set) out_ << v << ' ' << Hex(arg(1)) << " pass=" << pass << " count=" << hits << '\n';
      else out_ << v << ' ' << Hex(arg(1)) << " none\n";
      return kOk;
    }
    if (v == "databreak") {
      const uint32_t pass = arg(5);
      return SetDataBreakAt(arg(1), arg(2), arg(3), arg(4), pass ? pass - 1 : 0, nullptr);
    }
    if (v == "undatabreak") return RemoveDataBreakAt(arg(1));
    if (v == "tracectl") return SetTraceControl(arg(1), TraceWrapPrint, arg(2), arg(3));
    if (v == "tracestatus") {
      uint32_t control, index, count, size;
      TraceCallback cb;
      GetTraceStatus(&control, &cb, &index, &count, &size);
      out_ << "tracestatus control=" << Hex(control) << " index=" << index << " count=" << count << " size=" << size
           << '\n';
      return kOk;
    }
    if (v == "tracerec") {
      const uint32_t i = arg(1);
      // The record is read straight from the engine's buffer, so the index must be checked here.
      if (i >= kTraceSize) throw BadUse{"trace record out of range"};
      const TraceRecord& r = g.traceBuffer[i];
      out_ << "tracerec " << i << ' ' << Hex(r.insnAddress) << ' ' << Hex(r.data) << ' ' << Hex(r.cycLo) << ' '
           << Hex(r.cycHi) << ' ' << Hex(r.opKind) << '\n';
      return kOk;
    }
    if (v == "hook") {
      if (w.size() < 4) throw BadUse{"'hook' needs a range and a kind"};
      AccessHook hook;
      if (w[3] == "log") {
        gLogWait = arg(4);
        hook = LogHook;
      } else if (w[3] == "answer") {
        gAnswerValue = arg(4);
        gAnswerWait = arg(5);
        // This kind alone is also registered as the plug-in access hook, besides covering the
        // range set below.
        SetPluginAccessHook(AnswerHook);
        hook = AnswerHook;
      } else if (w[3] == "abort") {
        hook = AbortHook;
      } else {
        throw BadUse{"unknown hook kind '" + w[3] + "'"};
      }
      return SetHookRange(1, arg(1), arg(2), hook);
    }
    if (v == "unhook") return SetHookRange(0, arg(1), arg(2), nullptr);
    if (v == "slot") {
      const uint32_t a = arg(1);
      // Without a page there are no flags to look up, so an unmapped address is reported as an
      // engine error.
      Page* p = PageOf(a);
      if (!p) return kErrNotMapped;
      const uint8_t f = p->flags[HalfIndex(a)];
      const uint32_t idx = CodeIndexAt(p, a);
      // Bit 1 stands for read, 2 for write and 4 for execute. The cover bits of the decoded
      // instruction are added when the index names a real pool entry; index 0 still counts as
      // decoded in the output but contributes none.
      uint32_t accessed = (f & kAccRead ? 1 : 0) | (f & kAccWrite ? 2 : 0) | (f & kAccExec ? 4 : 0);
      if (idx != kNoCode && idx != 0) accessed |= g.pool[idx].cover;
      out_ << "slot " << Hex(a) << " attr=" << Hex(f & 7) << " accessed=" << Hex(accessed)
           << " decoded=" << (idx != kNoCode ? 1 : 0) << '\n';
      return kOk;
    }
    if (v == "memory") {
      out_ << "memory rss=" << Rss() << '\n';
      return kOk;
    }
    throw BadUse{"unknown verb '" + v + "'"};
  }

 private:
  // Stores the halfwords in target memory and predecodes them there, so the area must be mapped
  // and the bytes stay in memory after the line.
  uint32_t Decode(const std::vector<std::string>& w) {
    if (w.size() < 3) throw BadUse{"'decode' needs an address and halfwords"};
    const uint32_t a = Number(w[1]);
    std::vector<uint8_t> bytes;
    for (size_t i = 2; i < w.size(); ++i) {
      const uint32_t h = Number(w[i]);
      if (h > 0xFFFF) throw BadUse{"halfword out of range '" + w[i] + "'"};
      // High byte first: 0x9F80 is stored as 0x9F, 0x80.
      bytes.push_back(uint8_t(h >> 8));
      bytes.push_back(uint8_t(h));
    }
    const uint32_t r = WriteMemoryUnits(a, 2, uint32_t(bytes.size() / 2), bytes.data());
    if (r) return r;
    const uint32_t idx = PredecodeAt(a);
    // Index 0 means no instruction was produced; the engine's stop request and its address say
    // why.
    if (idx == 0) {
      out_ << "stop " << g.stopRequest << " at " << Hex(g.stopAddress) << '\n';
      return kOk;
    }
    const Insn& d = g.pool[idx];
    const InsnRow* row = RowOf(uint16_t(bytes[0] << 8 | bytes[1]));
    // A missing row is treated as undefined too, which keeps row->name below from using a null
    // pointer.
    const bool undefined = d.exec == kExUndefined || !row;
    // For an instruction with a target, imm holds that target address, so it is printed as target=
    // and imm= shows 0.
    const bool target = d.flags & kInsnHasTarget;
    out_ << "decode " << Hex(a) << ' ' << (undefined ? "undefined" : row->name) << " len=" << unsigned(d.length)
         << " cycles=" << unsigned(d.cycles) << " imm=" << Hex(target ? 0 : d.imm)
         << " rmw=" << ((d.flags & kInsnRmw) ? 1 : 0);
    if (target) out_ << " target=" << Hex(d.imm);
    out_ << '\n';
    return kOk;
  }

  // Single-steps n times and prints after each step the registers and a CRC of every given range,
  // so two runs can be compared line by line to find the first step that differs.
  uint32_t Walk(const std::vector<std::string>& w, uint32_t n) {
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (size_t i = 2; i + 1 < w.size(); i += 2) ranges.emplace_back(Number(w[i]), Number(w[i + 1]));
    // Verb, count and whole pairs make an even number of words. "walk 5 0x1000" has three and is
    // refused before any step runs.
    if (w.size() % 2) throw BadUse{"'walk' ranges need an address and a length"};
    for (uint32_t k = 1; k <= n; ++k) {
      RunStep();
      uint32_t regs[24];
      ReadAllRegisters(regs);
      out_ << "w " << k;
      for (uint32_t x : regs) out_ << ' ' << Hex(x);
      for (auto [a, len] : ranges) {
        uint32_t crc = 0;
        const uint32_t r = Crc(a, len, &crc);
        if (r) return r;
        out_ << ' ' << Hex(crc);
      }
      out_ << '\n';
    }
    return kOk;
  }

  std::ostream& out_;
};

// Splits at white space; a blank line gives an empty list.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream s(line);
  std::vector<std::string> w;
  std::string t;
  while (s >> t) w.push_back(t);
  return w;
}

}  // namespace

int RunProbeScript(std::istream& in, std::ostream& out, std::ostream& err) {
  gOut = &out;
  Probe probe(out);
  // Each script starts from an initialised engine, even if an earlier run in the same process
  // changed it.
  InitEngine();
  int status = 0;
  std::string line;
  while (std::getline(in, line)) {
    // Accepts scripts with CRLF line ends; the echo below then matches that of an LF script.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> w = Words(line);
    if (w.empty() || w[0][0] == '#') continue;
    out << "> " << line << '\n';
    try {
      const uint32_t r = probe.Line(w);
      if (r) {
        out << "fail " << Hex(r) << '\n';
        // An engine failure is remembered but the script goes on, so later lines still run.
        status = 1;
      }
    } catch (const BadUse& e) {
      // Pushes out the output so far, so that the echo of the offending line comes before the
      // message even when both streams go to one place.
      out.flush();
      err << "fsprobe: " << e.message << '\n';
      return 2;
    }
  }
  return status;
}

}  // namespace kzfs
