// The VIDA request handlers: link handshake, IDE version items, run
// control, target memory, function calls, symbol queries and lists, and
// the support query. Each replies itself and returns 0, or returns the
// error code for the dispatcher's error reply.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge.h"
#include "kzsys/files.h"

namespace zipc {

namespace {

// Serves the tool's requests by reading words from the text with ReadToken, calling the debugger,
// frame or project manager through the table from m_.calls(), and formatting the answer. Most
// handlers pick their action by the keyword code of the first word; memory and symbol requests go
// on to ReadMemory, WriteMemoryRequest and WriteList. Function calls and symbol queries need debug
// information and give 7 without it. Nearly all the debugger calls checked here signal failure
// with 0, the opposite of YciDebSetBreakpoint.
uint32_t read_number(const std::string& t) { return static_cast<uint32_t>(std::strtoul(t.c_str(), nullptr, 0)); }
// Memory addresses must carry the prefix, which also tells an end address from a unit word in
// ReadMemory.
bool hex_prefixed(const std::string& t) { return t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'); }

// The unit words of memory requests: String 0, Byte 1, Short 2, Long 4.
int unit_of(const std::string& t) {
  if (strcasecmp(t.c_str(), "String") == 0) return 0;
  if (strcasecmp(t.c_str(), "Short") == 0) return 2;
  if (strcasecmp(t.c_str(), "Long") == 0) return 4;
  // A missing or unknown word counts as Byte.
  return 1;
}

// A reply longer than the tool's receive buffer is refused.
constexpr size_t kMaxReply = 2047;
constexpr size_t kNameBuffer = 260;

}  // namespace

int CParse::OnTxIpc(const Sender& from, const char* rest) {
  const CInterface& c = m_.calls();
  if (c.host(c.frm.YciFrmGetDebugMode) == 0) {
    // The sender becomes the tool even though the request is refused with 3.
    m_.take_sender(from);
    return 3;
  }
  std::string t;
  const char* cursor = rest;
  const int k = ReadToken(cursor, t);
  char buffer[64];
  if (k == 6) {  // Connect
    // A second Connect does not replace the tool; it is told the process that already holds the
    // link, such as Connected 0x1A2B.
    if (m_.connected()) {
      std::snprintf(buffer, sizeof buffer, "Connected 0x%X", static_cast<uint32_t>(m_.tool()->pid));
      reply(buffer);
    } else {
      m_.take_sender(from);
      reply("OK");
    }
    return 0;
  }
  if (k == 14) {  // Disconnect
    // The reply goes out first, while the link it travels on still exists.
    reply("OK");
    m_.Disconnect(false);
    return 0;
  }
  if (k == 35) {  // Query
    if (m_.connected()) {
      std::snprintf(buffer, sizeof buffer, "Connected 0x%X", static_cast<uint32_t>(m_.tool()->pid));
      reply(buffer);
    } else {
      // Nothing is sent without a link, and the stored reply is emptied so that an older one is
      // not taken for this answer.
      reply_.clear();
    }
    return 0;
  }
  return 2;
}

int CParse::OnTxExt(const Sender&, const char*) {
  reply("OK");
  // Comes after the reply, which still needs the tool's endpoint.
  m_.forget_tool();
  return 0;
}

int CParse::OnTxApp(const Sender&, const char* rest) {
  struct Item {
    const char* word;
    unsigned bits;
  };
  // Bit i stands for entry i of kNames and for field i of the record, so the three orders must
  // agree. All is 31, the sum of the five bits.
  static constexpr Item kItems[] = {{"GetCompanyName", 1}, {"GetFileVersion", 2}, {"GetLegalCopyright", 4},
                                    {"GetProductName", 8}, {"GetProductVersion", 16}, {"All", 31}};
  unsigned set = 0;
  const char* cursor = rest;
  std::string t;
  while (SkipSpaces(cursor)) {
    ReadToken(cursor, t);
    unsigned bits = 0;
    for (const Item& i : kItems)
      if (strcasecmp(i.word, t.c_str()) == 0) bits = i.bits;
    if (bits == 0) return 2;
    // Repeated words do no harm, and the answer follows the table's order: GetFileVersion
    // GetCompanyName gives 3 and names the company first.
    set |= bits;
    if (!cursor) break;
  }
  if (set == 0) return 2;
  std::string record(kzshell::kAppInfoSize, '\0');
  m_.calls().app_info(record.data());
  static const char* const kNames[5] = {"CompanyName", "FileVersion", "LegalCopyright", "ProductName", "ProductVersion"};
  std::string out = "OK ";
  for (int i = 0; i < 5; ++i) {
    if (!(set & (1u << i))) continue;
    const char* field = record.data() + i * kzshell::kAppInfoField;
    // strnlen stops at the field's end, since a completely filled field has no terminator.
    out += std::string(kNames[i]) + " \"" + std::string(field, strnlen(field, kzshell::kAppInfoField)) + "\",";
  }
  // Drops the last comma. The set is not empty here, so at least one item was added.
  out.pop_back();
  reply(out);
  return 0;
}

int CParse::OnTxRun(const Sender&, const char* rest) {
  std::string t;
  const char* cursor = rest;
  const int k = ReadToken(cursor, t);
  // A word that is no keyword gives 1, a keyword that is no run command gives 2.
  if (k == kNoKeyword) return 1;
  const CInterface& c = m_.calls();
  switch (k) {
    case 28: c.host(c.deb.YciDebGo); break;
    case 36: c.host(c.deb.YciDebReset); break;
    case 48: c.host(c.deb.YciDebStepInto); break;
    case 49: c.host(c.deb.YciDebStepOut); break;
    case 50: c.host(c.deb.YciDebStepOver); break;
    case 51: c.host(c.deb.YciDebStop); break;
    default: return 2;
  }
  // Tells that the command was passed on; the results of the calls above are not looked at.
  reply(std::string("Ok ") + KeywordName(k));
  return 0;
}

int CParse::OnTxMem(const Sender&, const char* rest) {
  std::string t;
  const char* cursor = rest;
  const int k = ReadToken(cursor, t);
  if (k == 21) return ReadMemory(cursor);
  if (k == 39) return WriteMemoryRequest(cursor);
  return 2;
}

// Takes 0x100-0x10F Byte or a single address, with the unit word last. A String read gives quoted
// text, the other units a comma-separated list of hex values.
int CParse::ReadMemory(const char* rest) {
  std::string text = rest ? rest : "";
  const size_t dash = text.find('-');
  // The dash becomes a blank in a copy of the text, so that ReadToken splits the range into two
  // words.
  if (dash != std::string::npos) text[dash] = ' ';
  const char* cursor = text.c_str();
  std::string t;
  ReadToken(cursor, t);
  if (!hex_prefixed(t)) return 8;
  const uint32_t start = read_number(t);
  uint32_t end = start;
  ReadToken(cursor, t);
  // If the second word is not a hex number, it is already the unit, and the range stays one
  // address long.
  if (hex_prefixed(t)) {
    end = read_number(t);
    ReadToken(cursor, t);
  }
  const int unit = unit_of(t);
  // Also keeps the subtraction below from wrapping. That one is done in 64 bits, as 0 to
  // 0xFFFFFFFF has 0x100000000 bytes, which 32 bits would turn into 0.
  if (start > end) return 8;
  // The count is a full 32 bits (a 16-bit count wraps on large ranges).
  const uint64_t length = static_cast<uint64_t>(end) - start + 1;
  const CInterface& c = m_.calls();
  if (unit == 0) {
    if (length > kMaxReply) return 2;
    std::string bytes;
    for (uint64_t i = 0; i < length; ++i) {
      uint32_t v = 0;
      if (c.host(c.deb.YciDebGetMemory, static_cast<uint32_t>(start + i), &v, 0) == 0) return 8;
      bytes.push_back(static_cast<char>(v & 0xFF));
    }
    // Going through c_str() ends the text at the first zero byte, even if the range goes on.
    reply("OK \"" + std::string(bytes.c_str()) + "\"");
    return 0;
  }
  // Rounds up, so a partly covered unit is read whole: 0x100-0x104 as Long is 5 bytes and gives 2
  // units. The limit below allows 511 units (3 + 2044 - 1 = 2046) and refuses 512 (2050).
  const uint64_t units = (length + static_cast<uint64_t>(unit) - 1) / static_cast<uint64_t>(unit);
  // Every value takes at least "0x0" and a comma: a range whose shortest
  // reply cannot fit is refused before anything is read.
  if (3 + units * 4 - 1 > kMaxReply) return 2;
  std::string out = "OK ";
  char item[16];
  for (uint64_t i = 0; i < units; ++i) {
    uint32_t v = 0;
    if (c.host(c.deb.YciDebGetMemory, static_cast<uint32_t>(start + i * static_cast<uint64_t>(unit)), &v, unit) == 0)
      return 8;
    std::snprintf(item, sizeof item, i == 0 ? "0x%X" : ",0x%X", v);
    out += item;
    // Checked again for each value, since a long one such as ,0x12345678 takes 11 characters where
    // the estimate counted 4.
    if (out.size() > kMaxReply) return 2;
  }
  reply(out);
  return 0;
}

// Takes address, value and unit. String writes byte by byte and adds a zero byte: ab at 0x100
// fills 0x100 to 0x102. An empty value writes the zero alone.
int CParse::WriteMemoryRequest(const char* rest) {
  const char* cursor = rest;
  std::string a, value, u;
  ReadToken(cursor, a);
  if (!hex_prefixed(a)) return 8;
  const uint32_t address = read_number(a);
  ReadToken(cursor, value);
  ReadToken(cursor, u);
  const int unit = unit_of(u);
  const CInterface& c = m_.calls();
  if (unit == 0) {
    bool failed = false;
    size_t i = 0;
    for (; i < value.size(); ++i)
      if (c.host(c.deb.YciDebSetMemory, address + static_cast<uint32_t>(i), static_cast<W>(static_cast<unsigned char>(value[i])), 1) == 0) {
        failed = true;
        break;
      }
    // Refreshed even after a failure, since some bytes may have been written by then.
    c.host(c.deb.YciDebRefreshWindows);
    if (failed) return 8;
    // The loop ran to its end, so i is the text's length and the zero lands right behind it.
    if (c.host(c.deb.YciDebSetMemory, address + static_cast<uint32_t>(i), W{0}, 1) == 0) return 8;
    reply("OK");
    c.host(c.deb.YciDebRefreshWindows);
    return 0;
  }
  if (c.host(c.deb.YciDebSetMemory, address, static_cast<W>(read_number(value)), unit) == 0) return 8;
  reply("OK");
  c.host(c.deb.YciDebRefreshWindows);
  return 0;
}

int CParse::OnTxFnc(const Sender&, const char* rest) {
  const CInterface& c = m_.calls();
  if (c.host(c.deb.YciDebHasDebugInfo) == 0) return 7;
  const char* cursor = rest;
  std::string expr;
  ReadToken(cursor, expr);
  const W r = c.host(c.deb.YciDebExecCall, expr.c_str());
  if (r == 0) return 8;
  // The call's result is a pointer to text carried in a W. It is copied at once so that the prefix
  // can be changed.
  std::string out = reinterpret_cast<const char*>(r);
  // Rewrites the debugger's hex notation for the tool: H'1F becomes 0x1F. Other results go out as
  // they are.
  if (out.size() >= 2 && (out[0] == 'H' || out[0] == 'h') && out[1] == '\'') out.replace(0, 2, "0x");
  reply(out);
  return 0;
}

int CParse::OnTxSym(const Sender&, const char* rest) {
  const CInterface& c = m_.calls();
  if (c.host(c.deb.YciDebHasDebugInfo) == 0) return 7;
  const char* cursor = rest;
  std::string sub, arg;
  const int k = ReadToken(cursor, sub);
  ReadToken(cursor, arg);
  if (arg.empty()) return 2;
  char out[600];
  switch (k) {
    case 53:    // Sym2Adr
    case 45: {  // Size
      const int mode = SkipSpaces(cursor) ? 1 : 0;
      std::vector<std::string> names;
      ReadScope(cursor, names);
      YiDebSymbolQuery q{mode, arg.c_str(), 0, nullptr, nullptr};
      if (k == 53) {
        uint32_t address = 0;
        if (c.host(c.deb.YciDebSymbolToAddress, &address, &q) == 0) return 8;
        std::snprintf(out, sizeof out, "0x%X", address);
      } else {
        uint32_t size = 0, second = 0;
        if (c.host(c.deb.YciDebGetSymbolSize, &size, &second, &q) == 0) return 8;
        // The second number is sent only when it is not 0, so the tool must accept one or two.
        if (second) std::snprintf(out, sizeof out, "OK %u %u", size, second);
        else std::snprintf(out, sizeof out, "OK %u", size);
      }
      reply(out);
      return 0;
    }
    case 54: {  // Value
      const int mode = SkipSpaces(cursor) ? 0 : 1;
      std::vector<std::string> names;
      const int scope = ReadScope(cursor, names);
      YiDebSymbolQuery q{mode, arg.c_str(), 0, nullptr, nullptr};
      if (scope == kScopeStatic) {
        // These pointers lead into names, which therefore has to outlive the query below.
        q.unit = names[0].c_str();
        if (names.size() > 1) q.function = names[1].c_str();
      }
      char value[kNameBuffer + 1] = {};
      uint32_t is_signed = 0;
      int32_t is_text = 0;
      if (c.host(c.deb.YciDebGetSymbolValue, value, &is_signed, &is_text, &q) == 0) return 5;
      value[kNameBuffer] = 0;
      // The value arrives as text. Numbers are parsed as decimal and printed again by signedness,
      // while a text value is passed on unchanged.
      if (is_text) std::snprintf(out, sizeof out, "OK %s", value);
      else if (is_signed) std::snprintf(out, sizeof out, "OK %d", static_cast<int32_t>(std::strtol(value, nullptr, 10)));
      else std::snprintf(out, sizeof out, "OK %u", static_cast<uint32_t>(std::strtoul(value, nullptr, 10)));
      reply(out);
      return 0;
    }
    case 0: {  // Adr2Sym
      if (arg.size() >= kNameBuffer) return 2;
      // Always base 16, so 1F and 0x1F both mean 31, unlike read_number.
      const uint32_t address = static_cast<uint32_t>(std::strtoul(arg.c_str(), nullptr, 16));
      char name[kNameBuffer] = {};
      // Here the query's text field is the output: the buffer and its size go in, and the symbol's
      // name comes back in it.
      YiDebSymbolQuery q{0, name, static_cast<int32_t>(kNameBuffer), nullptr, nullptr};
      if (c.host(c.deb.YciDebAddressToSymbol, address, &q) == 0) return 8;
      name[kNameBuffer - 1] = 0;
      reply(name);
      return 0;
    }
    case 32: return WriteList(0, arg);  // PathList
    case 20: return WriteList(1, arg);  // FncList
    case 46: return WriteList(2, arg);  // SrcList
    default: return 2;
  }
}

namespace {
// A list file may replace only an empty file or one in the list form (its
// lines quoted); links and other kinds of file are refused.
bool may_replace(const std::string& path) {
  struct stat st;
  // lstat looks at a link itself instead of its target, so S_ISREG turns links away. A path that
  // does not exist yet is fine; any other failure refuses it.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISREG(st.st_mode)) return false;
  if (st.st_size == 0) return true;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char line[4096];
  bool ok = true;
  while (ok && std::fgets(line, sizeof line, f)) ok = line[0] == '"';
  std::fclose(f);
  return ok;
}
}  // namespace

// Collects folders (0), function names with their files (1) or source files (2). The target is
// checked before the debugger is asked, and the file is written only once the whole text is built.
// The reply carries the number of lines.
int CParse::WriteList(int which, const std::string& path) {
  if (!may_replace(path)) return 4;
  const CInterface& c = m_.calls();
  std::string text;
  int lines = 0;
  auto add_folder = [&](std::string folder) {
    // A folder already closed by either separator (a native one from the
    // project manager) gets no second one.
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
    text += "\"" + folder + "\"\n";
    ++lines;
  };
  if (which == 0) {
    char dir[kNameBuffer] = {};
    if (c.host(c.man.YciManDLLGetProjectDir, dir, static_cast<int32_t>(sizeof dir)) > 0) {
      dir[sizeof dir - 1] = 0;
      add_folder(dir);
    }
    if (c.host(c.deb.YciDebGetFirstPathList)) {
      // Starts at 1 just to enter the loop; the calls move it on, and 0 or a failed call ends the
      // list.
      W pos = 1;
      char buffer[4096];
      while (pos != 0) {
        buffer[0] = 0;
        if (!c.host(c.deb.YciDebGetNextPathList, &pos, buffer)) break;
        buffer[sizeof buffer - 1] = 0;
        add_folder(buffer);
      }
    }
  } else if (which == 1) {
    if (c.host(c.deb.YciDebGetFirstFuncList)) {
      int32_t pos = 1;
      char file[4096];
      std::string names(65536, '\0');
      while (pos != 0) {
        file[0] = 0;
        YiDebStringList list{names.data(), static_cast<int32_t>(names.size()), 0, 0, 0};
        if (!c.host(c.deb.YciDebGetNextFuncList, &pos, file, &list)) break;
        file[sizeof file - 1] = 0;
        // The names lie one behind the other, each with its own terminator: main and init sit at
        // offsets 0 and 5. The walk stops at the count or at an empty name, whichever comes first.
        const char* p = names.data();
        for (int32_t i = 0; i < list.count && *p; ++i, p += std::strlen(p) + 1) {
          text += "\"" + std::string(file) + "\", \"" + p + "\"\n";
          ++lines;
        }
      }
    }
  } else {
    if (c.host(c.deb.YciDebGetFirstSourceList)) {
      int32_t pos = 1;
      char buffer[4096];
      while (pos != 0) {
        buffer[0] = 0;
        if (!c.host(c.deb.YciDebGetNextSourceList, &pos, buffer)) break;
        buffer[sizeof buffer - 1] = 0;
        text += "\"" + std::string(buffer) + "\"\n";
        ++lines;
      }
    }
  }
  if (!kzsys::write_file_atomic(path, text, false)) return 4;
  char out[32];
  std::snprintf(out, sizeof out, "OK %d", lines);
  reply(out);
  return 0;
}

int CParse::OnTxSpt(const Sender&, const char* rest) {
  const char* cursor = rest;
  std::string a, b;
  ReadToken(cursor, a);
  ReadToken(cursor, b);
  // Both words must be present, but their content is not examined.
  if (b.empty()) return 2;
  const CInterface& c = m_.calls();
  const int32_t chip = c.host(c.frm.YciFrmGetKindOfChip);
  // For other chip kinds the request ends without a reply or an error.
  if (chip < 0 || chip > 2) return 0;
  struct Entry {
    const char* category;
    unsigned bits;
  };
  static constexpr Entry kSupport[9] = {{"Notify", 0x0008}, {"txApp", 0}, {"txBrk", 0x0018}, {"txExt", 0x0001}, {"txFnc", 0},
                                        {"txMem", 0},        {"txRun", 0}, {"txSym", 0},      {"txTrc", 0x003F}};
  int32_t forms[2] = {0, 0};
  c.host(c.dbi.YiiDebuggerGetDataBreakInformation, forms);
  std::string out = "OK ";
  char item[64];
  for (const Entry& e : kSupport) {
    unsigned bits = e.bits;
    // Without either form of data breakpoint the txBrk mask grows from 0x0018 to 0x001A.
    if (std::strcmp(e.category, "txBrk") == 0 && forms[0] == 0 && forms[1] == 0) bits |= 0x0002;
    std::snprintf(item, sizeof item, "NonSupport %s:0x%04X,", e.category, bits);
    out += item;
  }
  out.pop_back();
  reply(out);
  // Follows the reply as a message of its own, giving the tool the present run state.
  m_.Send(2, 2, c.host(c.deb.YciDebIsExecuting) ? "Go" : "Stop");
  return 0;
}

}  // namespace zipc
