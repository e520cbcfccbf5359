// LOAD and SAVE, and the file engine behind them: the alias and macro file
// (".lst"), binary memory images (".bin") and the opening of load modules
// for the reader; with the core's default file services, which add the
// extension, resolve the name against the session's base folder and
// choose the operation.
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <mutex>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/pqdi_table.h"
#include "base/services.h"
#include "base/text.h"
#include "files_internal.h"
#include "handlers.h"
#include "kzdbg/cmdsession.h"
#include "kzsys/files.h"
#include "loader/load.h"
#include "run/capabilities.h"
#include "run/coverage.h"
#include "run/go_step.h"
#include "symbols/sources.h"

namespace {

// Moves aliases, macros, memory images and load modules between host files and the session. A
// command usually passes from cmdLoad or cmdSave, which check qualifiers and arguments, to a
// CmdCore method, which completes the name, and on to a file function, which does the transfer.
// Names are made absolute by resolveName, and names to be read also go through matchExisting,
// which accepts a file spelled in another case. Output is collected in an OutputFile, which has to
// be committed to take effect and is discarded on errors. The flags and the load count below are
// shared by these functions.
constexpr size_t kPathMax = 520;
int g_loadedFlag = 0, g_readOnly = 0, g_autoMapping = 1;
// Bytes stored by the binary loader; a load that stops early leaves the count it had reached.
uint32_t g_loadCount = 0;

// The name with its default extension, made absolute against the base
// folder: false (515 pushed with the name) when it is too long.
bool resolveName(const char* name, const char* extension, std::string* out) {
  if (!name || std::strlen(name) > kPathMax) {
    dbgSetErrorText(515, name ? name : "");
    return false;
  }
  // The extra 16 bytes take the extension added to a name of full length; the result is then
  // measured again.
  char path[kPathMax + 16];
  txtAddDefaultExtension(name, path, extension);
  if (std::strlen(path) > kPathMax) {
    dbgSetErrorText(515, path);
    return false;
  }
  srcMakeAbsolute(path);
  *out = path;
  return true;
}

// The last path that matched another's case: the folder's modification time
// when it was found. A folder whose entries have not changed since, and
// whose match is still there, gives the same match without a scan (a LOAD
// repeated on "big" finds "big.abs" for "big.ABS" each time).
struct CaseMatch {
  std::string asked, found;
  struct timespec folderTime {};
  bool valid = false;
};
std::mutex g_caseMatchMutex;
CaseMatch g_caseMatch;

bool modifiedAt(const std::string& folder, struct timespec* time) {
  struct stat st {};
  // A bare file name has an empty parent folder, which stat would refuse, so the current folder is
  // used.
  if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return false;
  *time = st.st_mtim;
  return true;
}

// An existing file of the path: the path itself, else the one file of its
// folder whose name matches without regard to case.
void matchExisting(std::string* path) {
  std::error_code ec;
  // An exact match needs no scan. When nothing matches at all the path stays as it was, so the
  // caller's error names the file that was asked for.
  if (std::filesystem::exists(*path, ec)) return;
  const std::filesystem::path p(*path);
  const std::string folder = p.parent_path().string();
  struct timespec before {};
  const bool timed = modifiedAt(folder, &before);
  {
    std::lock_guard<std::mutex> g(g_caseMatchMutex);
    const CaseMatch& c = g_caseMatch;
    if (timed && c.valid && c.asked == *path && c.folderTime.tv_sec == before.tv_sec &&
        c.folderTime.tv_nsec == before.tv_nsec && std::filesystem::exists(c.found, ec)) {
      *path = c.found;
      return;
    }
  }
  const std::string name = p.filename().string();
  // If several names differ only in case, the first one the folder lists is taken. A folder that
  // cannot be read sets ec and gives an empty loop instead of an exception.
  for (const auto& e : std::filesystem::directory_iterator(p.parent_path(), ec)) {
    const std::string candidate = e.path().filename().string();
    if (strcasecmp(candidate.c_str(), name.c_str()) == 0) {
      // Kept only when the folder did not change during the scan.
      struct timespec after {};
      std::lock_guard<std::mutex> g(g_caseMatchMutex);
      g_caseMatch.valid = timed && modifiedAt(folder, &after) && after.tv_sec == before.tv_sec &&
                          after.tv_nsec == before.tv_nsec;
      g_caseMatch.asked = *path;
      g_caseMatch.found = e.path().string();
      g_caseMatch.folderTime = before;
      *path = e.path().string();
      return;
    }
  }
}

// Opens a file for reading: null with 515 and the name pushed.
std::FILE* openRead(const char* name, const char* extension, std::string* path, const char* mode) {
  if (!resolveName(name, extension, path)) return nullptr;
  matchExisting(path);
  // The regular-file test comes first because fopen can succeed on a folder in read mode. The
  // caller closes the returned file.
  std::FILE* f = txtIsRegularFile(path->c_str(), 0) ? std::fopen(path->c_str(), mode) : nullptr;
  if (!f) dbgSetErrorText(515, path->c_str());
  return f;
}

// An output file written beside its target and renamed over it when whole.
bool openWrite(const char* name, const char* extension, kzsys::OutputFile* out, bool binary) {
  std::string path;
  if (!resolveName(name, extension, &path)) return false;
  if (!out->open(path, binary)) {
    dbgSetErrorText(515, path.c_str());
    return false;
  }
  return true;
}

// A failed write of an output file: the partial file dropped, the error
// pushed with the file's name.
int writeFailed(kzsys::OutputFile* out, uint16_t code) {
  // Copied before the discard, so the message does not depend on what discard leaves in the
  // object.
  const std::string name = out->target();
  out->discard();
  return dbgSetErrorText(code, name.c_str());
}

int monitorAllowsOnDemand() {
  const int id = PQ(PqdiEnvGetMonitorID)();
  // Both bits have to be set: an ID with 0x60 allows it, one with 0x20 alone does not.
  return (id & 0x20) && (id & 0x40);
}

// ---- Alias and macro file ---------------------------------------------------------

bool isNameToken(const std::string& text) {
  char word[cmdl::kWordMax + 1];
  // The name must come back unchanged from the command reader's own word function, which refuses
  // names with blanks or trailing characters that could not be typed as one word.
  return !text.empty() && text.size() <= size_t(cmdl::kWordMax) && cmdl::isWordStart((unsigned char)text[0]) &&
         cmdReadSingleWord(text.c_str(), word) == 0 && text == word;
}

// One "alias NAME=TEXT" line (rest after the word): 0, 518 or 261.
int readAliasLine(const char* rest) {
  // The first '=' separates the name, so the text itself may contain more of them.
  const char* eq = std::strchr(rest, '=');
  if (!eq) return 518;
  std::string name(rest, eq);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  size_t lead = name.find_first_not_of(' ');
  name = lead == std::string::npos ? "" : name.substr(lead);
  if (!isNameToken(name)) return 518;
  std::string text = txtSkipBlanks(eq + 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return 518;
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back(0);
  if (cmdDecodeString(buf.data())) return 518;
  // loadAliasFile has already turned control characters of the raw line into blanks, so one found
  // here came out of an escape. A tab is allowed.
  for (const char* p = buf.data(); *p; ++p)
    if (std::iscntrl((unsigned char)*p) && *p != '\t') return 261;
  // An alias that already exists is replaced, so the same file can be loaded again.
  if (aliasFind(name.c_str())) aliasDelete(name.c_str());
  return aliasAdd(name.c_str(), buf.data()) ? 518 : 0;
}

// A line cut at its first line feed or carriage return.
void cutLine(char* line) { line[std::strcspn(line, "\r\n")] = 0; }

// Returns a bare error code and leaves the pushing to fileLoadAliases. Reading stops at the first
// bad line, and what was defined before it stays defined.
int loadAliasFile(std::FILE* f) {
  char line[CMD_LINE_MAX + 2];
  while (std::fgets(line, sizeof line, f)) {
    cutLine(line);
    // Turns tabs into spaces, since the end of the first word is searched for as a space alone.
    for (char* p = line; *p; ++p)
      if (std::iscntrl((unsigned char)*p)) *p = ' ';
    const char* p = txtSkipBlanks(line);
    if (!*p || *p == '#') continue;
    const char* blank = std::strchr(p, ' ');
    if (!blank || !*txtSkipBlanks(blank)) return 518;
    const std::string word(p, blank);
    const char* rest = txtSkipBlanks(blank);
    if (cmdl::equalNoCase(word.c_str(), "alias")) {
      if (int r = readAliasLine(rest)) return r;
    } else if (cmdl::equalNoCase(word.c_str(), "macro")) {
      char header[CMD_LINE_MAX + 2];
      // Copied because rest points into line, which the body loop overwrites while the header is
      // still needed for macroDelete.
      std::snprintf(header, sizeof header, "%s", rest);
      char params[cmdl::kBufMax + 2];
      dbgClearErrors();
      if (cmdMacroParseHeader(header, params, sizeof params, 0)) return 518;
      int lines = 0;
      while (std::fgets(line, sizeof line, f)) {
        cutLine(line);
        const char* body = txtSkipBlanks(line);
        // An empty line ends the body, as the end of the file does.
        if (!*body) break;
        macroAddLine(body);
        ++lines;
      }
      if (!lines) {
        // The null line closes the definition; it comes before the delete, so that no macro is
        // left open when an empty one is refused.
        macroAddLine(nullptr);
        macroDelete(header);
        return 518;
      }
      macroAddLine(nullptr);
    } else {
      return 518;
    }
  }
  return std::ferror(f) ? 518 : 0;
}

// Undoes the decoding of readAliasLine in advance: a"b\c is saved as a\"b\\c and reads back as the
// same text.
std::string escaped(const char* text) {
  std::string s;
  for (; *text; ++text) {
    if (*text == '\\' || *text == '"') s += '\\';
    s += *text;
  }
  return s;
}

// ---- Binary images ---------------------------------------------------------------------

int sizeCodeOf(uint32_t unit) { return unit == 8 ? 3 : unit == 4 ? 2 : unit == 2 ? 1 : 0; }

// A chunk size from a target count: error for an unbound back-end, at
// least one unit, a multiple of the unit.
int chunkOf(int announced, uint32_t unit, uint32_t* out) {
  if (announced <= 0) return dbgSetError(287);
  // 32 is held back from the announced count: 1056 gives 1024. With unit 4, 39 gives 7, cut to 4,
  // and 20 gives 0, raised to 4. The mask keeps the result within 16 bits, the width of the count
  // that fileSaveBinary hands to memRead.
  uint32_t c = announced > 32 ? uint32_t(announced - 32) & 0xFFFF : 0;
  c -= c % unit;
  *out = c < unit ? unit : c;
  return 0;
}

// A unit only partly covered by the file data: the target's bytes outside
// the data are read first and kept.
int writePartialUnit(uint32_t unitStart, uint32_t unit, uint32_t skip, const uint8_t* data, uint32_t n) {
  // Holds the largest unit, 8 bytes, and skip + n must stay within the unit. With unit 4 at
  // 0x1000, skip 1 and two data bytes, 0x1001 and 0x1002 are replaced while 0x1000 and 0x1003 are
  // written back as read.
  uint8_t bytes[8];
  const TargetAddress at{unitStart, 0, 0};
  uint16_t got = 1;
  const EngineServices& s = engServices();
  if (int r = s.memRead(&at, uint32_t(sizeCodeOf(unit)), &got, bytes)) return r;
  std::memcpy(bytes + skip, data, n);
  return s.memWrite(&at, uint32_t(sizeCodeOf(unit)), 1, bytes);
}

// Writes in up to three steps: a partial unit when the address is not aligned, then chunks of
// whole units, then a partial unit for the tail. unit must be 1, 2, 4 or 8, which fileLoadBinary
// checks.
int loadBinary(std::FILE* f, const TargetAddress* address, uint32_t offset, uint32_t count, uint32_t unit) {
  if (std::fseek(f, long(offset), SEEK_SET)) return dbgSetError(515);
  const bool fast = ldGetHighSpeed() != 0;
  uint32_t chunk = 0;
  if (fast) {
    // The block is cut to whole units, 1002 with unit 4 becoming 1000, and raised to one unit if
    // nothing is left.
    chunk = ldGetHighSpeedBlock() - ldGetHighSpeedBlock() % unit;
    if (chunk < unit) chunk = unit;
  } else if (int r = chunkOf(PQ(PqdiMemGetWriteCnt)(), unit, &chunk)) {
    return r;
  }
  std::vector<uint8_t> buffer;
  try {
    buffer.resize(chunk + 8);
  } catch (...) {
    return dbgSetError(264);
  }
  g_loadCount = 0;
  UmParallelChannel channel;
  if (int r = channel.open()) return r;
  // Once the channel is open, returns go through done, so that errors and early stops close it
  // too.
  auto done = [&](int r) {
    channel.close();
    return r;
  };
  CmdCore* core = cmdCore();
  // 64 bits wide, so that passing the top of the 32-bit address space shows as a larger number and
  // does not wrap to 0.
  uint64_t at = address->offset;
  uint32_t left = count;
  // A first unit that the load address enters in its middle.
  if (const uint32_t skip = uint32_t(at % unit); skip && left) {
    // For address 0x1003 and unit 4, skip is 3 and one byte is wanted; the unit at 0x1000 is
    // rewritten and the load goes on at 0x1004.
    const uint32_t want = std::min(unit - skip, left);
    const uint32_t got = uint32_t(std::fread(buffer.data(), 1, want, f));
    if (got == 0) return done(dbgSetError(513));
    if (int r = writePartialUnit(uint32_t(at - skip), unit, skip, buffer.data(), got)) return done(r);
    at += unit - skip;
    left -= got;
    g_loadCount += got;
    if (got < want) left = 0;
  }
  uint32_t previous = 0;
  while (left >= unit) {
    // A nonzero answer ends the load early without an error; what has been written stays in the
    // target.
    if (core && core->progressStep(previous)) return done(0);
    const uint32_t want = std::min(chunk, left);
    const uint32_t got = uint32_t(std::fread(buffer.data(), 1, want, f));
    const uint32_t whole = got - got % unit;
    // Tests the last byte, not the one after it: at 0xFFFFFFFC a write of 4 bytes passes and one
    // of 8 gives 267.
    if (whole && at + whole - 1 > 0xFFFFFFFFull) return done(dbgSetError(267));
    if (whole) {
      const TargetAddress a{uint32_t(at), 0, 0};
      if (int r = ldDownloadWrite(channel, fast, &a, uint32_t(sizeCodeOf(unit)), whole / unit, buffer.data(), whole))
        return done(r);
    }
    at += whole;
    g_loadCount += whole;
    previous = whole;
    // Taken when the file ends early and also when the last request is no multiple of the unit: 10
    // bytes left with unit 4 give whole = 8 and rest = 2.
    if (got < want || got != whole) {
      // The bytes left over form the last, padded unit.
      const uint32_t rest = got - whole;
      if (rest) {
        if (at > 0xFFFFFFFFull) return done(dbgSetError(267));
        if (int r = writePartialUnit(uint32_t(at), unit, 0, buffer.data() + whole, rest)) return done(r);
        g_loadCount += rest;
      }
      left = 0;
      break;
    }
    left -= got;
  }
  // Reached when the count ends shortly after a full chunk: 1026 bytes with chunk 1024 and unit 4
  // leave 2.
  if (left) {
    const uint32_t got = uint32_t(std::fread(buffer.data(), 1, left, f));
    if (got) {
      if (at > 0xFFFFFFFFull) return done(dbgSetError(267));
      if (int r = writePartialUnit(uint32_t(at), unit, 0, buffer.data(), got)) return done(r);
      g_loadCount += got;
    }
  }
  done(0);
  // fread comes back short at the end of the file and on a read error alike. Only the error fails
  // the load; a file shorter than the count is accepted.
  return std::ferror(f) ? dbgSetError(513) : 0;
}

}  // namespace

extern "C" {

int fileGetLoadedFlag(void) { return g_loadedFlag; }
void fileClearLoadedFlag(void) { g_loadedFlag = 0; }
int fileGetReadOnly(void) { return g_readOnly; }
void fileSetReadOnly(int flag) { g_readOnly = flag ? 1 : 0; }
void fileSetAutoMapping(int flag) { g_autoMapping = flag ? 1 : 0; }
// The stored setting counts for debug type 1 alone; for other types 0 is returned and the setting
// is kept.
int fileGetAutoMapping(void) { return engServices().getDebugType() == 1 ? g_autoMapping : 0; }
uint32_t fileGetLoadCount(void) { return g_loadCount; }

int fileLoadAliases(const char* name) {
  std::string path;
  std::FILE* f = openRead(name, ".lst", &path, "r");
  if (!f) return -1;
  const int r = loadAliasFile(f);
  std::fclose(f);
  // 261 is pushed by itself, while the other failures become 518 with the file's path.
  if (r == 261) return dbgSetError(261);
  return r ? dbgSetErrorText(518, path.c_str()) : 0;
}

// Builds the whole text in memory in the form loadAliasFile reads, aliases first, and writes it in
// one call.
int fileSaveAliases(const char* name) {
  kzsys::OutputFile out;
  if (!openWrite(name, ".lst", &out, false)) return -1;
  std::string text;
  aliasIterStart();
  for (;;) {
    const char* n = nullptr;
    const char* t = nullptr;
    aliasIterNext(&n, &t);
    if (!n) break;
    text += "alias " + std::string(n) + "=\"" + escaped(t ? t : "") + "\"\n";
  }
  const char* mname = nullptr;
  const char* params = nullptr;
  for (int i = 0; macroByIndex(i, &mname, &params) == 0; ++i) {
    if (!mname || !*mname) continue;
    // The line feed in front leaves an empty line before each macro, which ends the body of the
    // one before it when the file is read back.
    text += "\nmacro " + std::string(mname) + " ";
    bool first = true;
    for (const char* q = params; (unsigned char)*q != 0xFF; q += std::strlen(q) + 1) {
      text += first ? " " : ",";
      text += q;
      first = false;
    }
    text += "\n";
    const char* body = nullptr;
    macroFind(mname, nullptr, &body);
    for (const char* q = body; q && (unsigned char)*q != 0xFF; q += std::strlen(q) + 1) text += "\t" + std::string(q) + "\n";
  }
  if (std::fwrite(text.data(), 1, text.size(), out.fp()) != text.size()) return writeFailed(&out, 519);
  return out.commit() ? 0 : dbgSetErrorText(519, out.target().c_str());
}

int fileSaveBinary(const char* name, const TargetAddress* start, const TargetAddress* end) {
  uint32_t chunk = 0;
  if (int r = chunkOf(PQ(PqdiMemGetReadCnt)(), 1, &chunk)) return r;
  kzsys::OutputFile out;
  if (!openWrite(name, ".bin", &out, true)) return -1;
  std::vector<uint8_t> buffer;
  try {
    buffer.resize(chunk);
  } catch (...) {
    out.discard();
    return dbgSetError(264);
  }
  CmdCore* core = cmdCore();
  uint64_t at = start->offset;
  // The end address belongs to the range. As at has 64 bits, a range ending at 0xFFFFFFFF still
  // ends the loop, with at at 0x100000000.
  const uint64_t last = end->offset;
  uint32_t previous = 0;
  while (at <= last) {
    // A stop leaves the loop but not the function, so the bytes saved so far are still committed
    // under the target name.
    if (core && core->progressStep(previous)) break;
    // The range 0x1000 to 0x10FF with chunk 100 is read as 100, 100 and 56 bytes.
    const uint32_t n = uint32_t(std::min<uint64_t>(last - at + 1, chunk));
    const TargetAddress a{uint32_t(at), 0, 0};
    uint16_t got = uint16_t(n);
    if (int r = engServices().memRead(&a, 0, &got, buffer.data())) {
      out.discard();
      return r;
    }
    if (std::fwrite(buffer.data(), 1, n, out.fp()) != n) return writeFailed(&out, 516);
    previous = n;
    at += n;
  }
  // The last block reaches the disk only here: a full disk fails the
  // write of the named file.
  return out.commit() ? 0 : dbgSetErrorText(516, out.target().c_str());
}

int fileLoadBinary(const char* name, const TargetAddress* address, uint32_t offset, uint32_t count, uint32_t unit) {
  if (unit != 1 && unit != 2 && unit != 4 && unit != 8) return dbgSetError(6);
  std::string path;
  std::FILE* f = openRead(name, ".bin", &path, "rb");
  if (!f) return -1;
  cmdl::LoadNotice notice{2, ueIsAddressInRange(address) ? 1u : 0u};
  PQ(PqdiEnvSendCommand)(3, 4, reinterpret_cast<uintptr_t>(&notice));
  const int r = loadBinary(f, address, offset, count, unit);
  std::fclose(f);
  // Sent after a failed load as well, so that the command announcing the load is followed by one
  // carrying its result. The load's own error is returned ahead of the answer.
  const int answer = PQ(PqdiEnvSendCommand)(3, 5, uintptr_t(intptr_t(r)));
  return r ? r : answer;
}

int fileLoadAbsolute(const char* name, int debugOnly, int onDemand) {
  std::string path;
  std::FILE* f = openRead(name, ".abs", &path, "rb");
  if (!f) {
    // A module that cannot be opened still resets the symbol tables, so the earlier module's
    // tables are not kept.
    symResetTables();
    return -1;
  }
  int mode = debugOnly ? 2 : 0;
  // On-demand loading is left out silently when the monitor does not allow it; cmdLoad refuses it
  // with an error before coming here.
  if (onDemand && monitorAllowsOnDemand()) mode += 128;
  g_loadedFlag = 1;
  const int r = symLoadModule(f, path.c_str(), mode);
  std::fclose(f);
  return r;
}

}  // extern "C"

// ---- The core's file services (headless) ------------------------------------------------

namespace {
bool hasExtension(const char* name, const char* ext) {
  const char* e = txtFindExtension(name);
  return e && cmdl::equalNoCase(e, ext);
}
}  // namespace

// The low two bits of mode choose the kind of load, 1 for debug information alone and 2 for
// automatic mapping, and 16 asks for on-demand loading: mode 17 is a debug load on demand. A file
// with one of the hex extensions goes to the hex loader, where mode is not used.
int CmdCore::loadObject(const char* file, int mode) {
  if (std::strlen(file) > 260) return dbgSetError(6);
  for (int kind = 0; kind < 4; ++kind)
    if (hasExtension(file, cmdl::kHexExtensions[kind])) {
      std::string resolved;
      if (!resolveName(file, cmdl::kHexExtensions[kind], &resolved)) return -1;
      matchExisting(&resolved);
      std::error_code ec;
      const auto size = std::filesystem::file_size(resolved, ec);
      // A size that cannot be read gives a range of 0 and does not stop the load; fileLoadHex
      // reports a missing file itself.
      progressSetRange(ec ? 0 : uint32_t(size));
      const int r = fileLoadHex(file, kind);
      progressEnd();
      return r;
    }
  char path[kPathMax + 8];
  txtAddDefaultExtension(file, path, ".ABS");
  fileSetAutoMapping((mode & 3) == 2);
  return fileLoadAbsolute(path, (mode & 3) == 1, (mode & 16) != 0);
}

int CmdCore::loadAliases(const char* file) {
  char path[kPathMax + 8];
  txtAddDefaultExtension(file, path, ".LST");
  return fileLoadAliases(path);
}

int CmdCore::saveAliases(const char* file) {
  char path[kPathMax + 8];
  txtAddDefaultExtension(file, path, ".LST");
  return fileSaveAliases(path);
}

int CmdCore::loadBinary(const char* file, const TargetAddress* address, uint32_t offset, int64_t count, uint32_t unit) {
  char path[kPathMax + 8];
  txtAddDefaultExtension(file, path, ".BIN");
  std::string resolved;
  if (!resolveName(path, ".bin", &resolved)) return -1;
  matchExisting(&resolved);
  // Opened only to measure the file, so that the progress range is known; fileLoadBinary opens it
  // again for the transfer.
  std::FILE* f = std::fopen(resolved.c_str(), "rb");
  if (!f) return dbgSetErrorText(515, resolved.c_str());
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  // An offset past the end gives 0 and does not wrap: with a size of 100, offset 30 leaves 70 and
  // offset 200 leaves none.
  const uint64_t available = uint64_t(size) - std::min<uint64_t>(offset, uint64_t(size));
  // A negative count means everything after the offset, and a larger count is cut to what the file
  // holds.
  const uint64_t n = count < 0 ? available : std::min<uint64_t>(uint64_t(count), available);
  progressSetRange(uint32_t(n));
  return fileLoadBinary(path, address, offset, uint32_t(n), unit);
}

int CmdCore::saveBinary(const char* file, const TargetAddress* start, const TargetAddress* end) {
  char path[kPathMax + 8];
  txtAddDefaultExtension(file, path, ".BIN");
  // Both ends are included, so 0x1000 to 0x10FF makes 0x100 bytes.
  progressSetRange(end->offset - start->offset + 1);
  return fileSaveBinary(path, start, end);
}

int CmdCore::loadCoverage(const char* file) { return ucLoadCoverageFile(file); }
int CmdCore::saveCoverage(const char* file) { return ucSaveCoverageFile(file); }

namespace cmdl {
std::FILE* fileOpenRead(const char* name, const char* extension, std::string* path, const char* mode) {
  return openRead(name, extension, path, mode);
}
void fileSetLoaded() { g_loadedFlag = 1; }
bool fileResolveName(const char* name, const char* extension, std::string* path) {
  return resolveName(name, extension, path);
}
void fileMatchExisting(std::string* path) { matchExisting(path); }
}  // namespace cmdl

using namespace cmdl;

namespace {
// The coverage file belongs to the emulator and is not moved while the
// target runs; other qualifiers beside it are refused.
int coverageRefused(CmdParsed* p) {
  if (engServices().getDebugType() != 0) return dbgSetError(2);
  // Slot 0 is left out because it holds the coverage qualifier itself.
  for (int slot = 1; slot <= 4; ++slot)
    if (qual(p, slot)) return dbgSetError(2);
  if (ugIsRunning()) return dbgSetError(1028);
  return 0;
}
}  // namespace

extern "C" {

// The qualifier slots hold the kind of file (0), read-only (1), manual mapping (2), the unit size
// (3) and on-demand loading (4). Combinations that do not fit the kind are refused before the core
// is called.
int cmdLoad(CmdParsed* p) {
  const uint16_t kind = qual(p, 0) ? qual(p, 0) : uint16_t(QUAL_OBJECT);
  int unit = 1;
  switch (qual(p, 3)) {
    case 0: break;
    case CMD_SIZE_BYTE: unit = 1; break;
    case CMD_SIZE_HALFWORD: unit = 2; break;
    case CMD_SIZE_WORD: unit = 4; break;
    case CMD_SIZE_DWORD: unit = 8; break;
    default: return dbgSetError(2);
  }
  // Just the binary load writes in units, so a size beside another kind is an error.
  if (qual(p, 3) && kind != QUAL_BINARY) return dbgSetError(2);
  if (kind == QUAL_COVERAGE) {
    if (int r = coverageRefused(p)) return r;
    std::string path;
    if (!resolveName(argText(p, 0), ".COV", &path)) return -1;
    matchExisting(&path);
    return cmdCore() ? cmdCore()->loadCoverage(path.c_str()) : dbgSetError(287);
  }
  const bool onDemand = qual(p, 4) == QUAL_ONDEMAND;
  if (onDemand && (!monitorAllowsOnDemand() || (kind != QUAL_OBJECT && kind != QUAL_DEBUG))) return dbgSetError(2);
  CmdCore* c = cmdCore();
  if (!c) return dbgSetError(287);
  const char* file = argText(p, 0);
  if (kind == QUAL_ALIAS) return c->loadAliases(file);
  if (kind == QUAL_BINARY) {
    const CmdRangeRecord* at = argRange(p, 1);
    if (!at) return dbgSetError(5);
    if (!omitted(p, 3) && omitted(p, 2) && arg(p, 2)) return dbgSetError(6);
    const uint32_t offset = omitted(p, 2) ? 0 : argU32(p, 2);
    // -1 asks for the rest of the file. The 64-bit type keeps it distinct from a typed count of
    // 0xFFFFFFFF.
    const int64_t count = omitted(p, 3) ? -1 : int64_t(argU32(p, 3));
    return c->loadBinary(file, &at->from, offset, count, uint32_t(unit));
  }
  // Mapping matters to object loads alone: a debug load passes 1 whatever slot 2 holds, and
  // without the manual qualifier an object load passes 2, which turns automatic mapping on in
  // loadObject.
  int mode = kind == QUAL_DEBUG ? 1 : qual(p, 2) == QUAL_MANUAL ? 0 : 2;
  // On-demand loading is bit 4 of the load mode.
  if (onDemand) mode |= 16;
  fileSetReadOnly(qual(p, 1) == QUAL_READ);
  const int r = c->loadObject(file, mode);
  // The read-only setting applies to this one load, so it is cleared whether the load succeeded or
  // not.
  fileSetReadOnly(0);
  return r;
}

int cmdSave(CmdParsed* p) {
  CmdCore* c = cmdCore();
  if (!c) return dbgSetError(287);
  if (qual(p, 0) == QUAL_ALIAS) {
    if (argCount(p) > 1) return dbgSetError(4);
    if (argCount(p) < 1) return dbgSetError(5);
    return c->saveAliases(argText(p, 0));
  }
  if (qual(p, 0) == QUAL_COVERAGE) {
    if (int r = coverageRefused(p)) return r;
    if (argCount(p) < 1) return dbgSetError(5);
    std::string path;
    if (!resolveName(argText(p, 0), ".COV", &path)) return -1;
    return c->saveCoverage(path.c_str());
  }
  // Kinds other than alias and coverage end up here as a binary image, which takes exactly a name
  // and an address range.
  if (argCount(p) != 2 || !argRange(p, 1)) return dbgSetError(5);
  const CmdRangeRecord* r = argRange(p, 1);
  const TargetAddress end{r->endOffset, 0, 0};
  return c->saveBinary(argText(p, 0), &r->from, &end);
}

}  // extern "C"
