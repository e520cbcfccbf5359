// Loading an absolute load module: the sequence of the load (headers,
// unit headers, module tables, code download, debug information, entry
// address), the code download through the back-end services with its
// notices, the on-demand reading of one unit's debug information, the
// release of the tables and the download settings.
#include "loader/load.h"
#include "run/capabilities.h"
#include "run/kernel_objects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "base/errors.h"
#include "base/services.h"
#include "kvomf/omf.h"
#include "kzdbg/engine.h"
#include "loader/loader.h"
#include "loader/pool.h"
#include "loader/reader.h"
#include "loader/sort.h"
#include "symbols/names.h"
#include "symbols/sources.h"

void ldReleaseAllArrays();

namespace {

int64_t g_lastReportedUnit = -1;

// The target writes of the download: direct pieces, or the ten ageing
// buffers of modules that give their text in small pieces in any order.
struct Writer {
  explicit Writer(const UmParallelChannel& c) : channel(c) {}
  const UmParallelChannel& channel;
  bool fast = false;
  uint32_t block = 0;
  bool buffered = false;
  struct Buffer {
    uint32_t address = 0;
    std::vector<uint8_t> data;
    uint32_t age = 0;
  };
  std::vector<Buffer> buffers;

  int write(uint32_t address, const uint8_t* bytes, uint32_t count) {
    if (count == 0) return 0;
    const TargetAddress a{address, 0, 0};
    return ldDownloadWrite(channel, fast, &a, 0, count, bytes, count);
  }
  int flush(Buffer& b) {
    const int rc = write(b.address, b.data.data(), static_cast<uint32_t>(b.data.size()));
    b.data.clear();
    b.age = 0;
    return rc;
  }
  int text(uint32_t address, const uint8_t* bytes, uint32_t count) {
    if (!buffered) {
      while (count) {
        // A piece never wraps past the top of the address space.
        uint64_t room = 0x100000000ull - address;
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>({count, block, room}));
        if (const int rc = write(address, bytes, n)) return rc;
        address += n;
        bytes += n;
        count -= n;
        if (count && engServices().progressIntervalElapsed() == 1 && engServices().progressStep(0) == 1) return -1;
      }
      return 0;
    }
    for (Buffer& b : buffers)
      if (!b.data.empty() && --b.age == 0)
        if (const int rc = flush(b)) return rc;
    Buffer* target = nullptr;
    for (Buffer& b : buffers)
      if (!b.data.empty() && b.address + b.data.size() == address && b.address + b.data.size() <= 0xFFFFFFFFull) {
        target = &b;
        break;
      }
    if (!target) {
      target = &buffers[0];
      for (Buffer& b : buffers)
        if (b.age < target->age) target = &b;
      if (!target->data.empty())
        if (const int rc = flush(*target)) return rc;
      target->address = address;
    }
    for (uint32_t i = 0; i < count; ++i) {
      target->data.push_back(bytes[i]);
      target->age = 10000;
      const bool wraps = target->address + target->data.size() > 0xFFFFFFFFull;
      if (target->data.size() >= block || wraps) {
        const uint32_t nextAddress = static_cast<uint32_t>(target->address + target->data.size());
        if (const int rc = flush(*target)) return rc;
        target->address = nextAddress;
      }
    }
    return 0;
  }
  int end() {
    for (Buffer& b : buffers)
      if (!b.data.empty())
        if (const int rc = flush(b)) return rc;
    return 0;
  }
};

}  // namespace

// Reads the code records up to the debug part; writes them unless the
// mode is 2. The result of the download (0, an error code, or -1).
int Loader::download(const UmParallelChannel& channel) {
  const EngineServices& s = engServices();
  Writer w(channel);
  w.fast = ldGetHighSpeed() != 0;
  if (w.fast) {
    w.block = ldGetHighSpeedBlock();
  } else {
    const int len = s.envGetSendLength();
    w.block = len > 32 ? static_cast<uint32_t>(len - 32) : 256;
  }
  if (w.block > 0xFFFF && !w.fast) w.block = 0xFFFF;
  if (w.block == 0) w.block = 256;
  w.buffered = lm->formatVersion < 0x0301;
  if (w.buffered) w.buffers.resize(10);
  uint32_t base = 0;
  for (;;) {
    if (next() != 0) return -1;
    if (type == 0x30 || type == 0x7F) break;
    if (type == 0x20) {
      const auto* sel = static_cast<const OmfSectionSelector*>(rec);
      if (sel->unit >= lm->unitCount || sel->section >= lm->units[sel->unit].sectionCount)
        return DBG_ERR_FILE_FORMAT;
      base = lm->units[sel->unit].sections[sel->section].start;
    } else if (type == 0x22) {
      if (mode == 2) continue;
      const auto* t = static_cast<const OmfTextRecord*>(rec);
      if (const int rc = w.text(base + t->address, t->bytes, t->count)) return rc;
    } else if (type != 0x24) {
      return DBG_ERR_FILE_FORMAT;
    }
  }
  return mode == 2 ? 0 : w.end();
}


namespace {

// Download settings.
bool g_highSpeed = false;
bool g_highSpeedOff = false;
uint32_t g_highSpeedBlock = 0x20000;
uint32_t g_highSpeedMode = 4096;
int g_seriesStrict = 1;

void releaseTables() {
  ldReleaseAllArrays();
  if (g_loadModule) {
    std::free(g_loadModule->currentFunction);
    engFree(g_loadModule, 0);
  }
  g_loadModule = nullptr;
  engPoolReleaseAll();
  engLargeReleaseAll();
}

// Forgets a unit's tables after a failed on-demand read (the pool stays).
void discardUnit(CompileUnit& u) {
  ldReleaseUnitArrays(&u);
  u.symbols = nullptr;
  u.symbolCount = u.addressCount = u.demangledCount = u.staticCount = 0;
  u.symbolsSorted = u.symbolsByAddress = u.symbolsDemangled = nullptr;
  u.scopeFirst = u.scopeLast = nullptr;
  u.types = nullptr;
  u.typeIndex = nullptr;
  u.lineCount = 0;
  u.lineCountPerFile = nullptr;
  u.lines = nullptr;
  u.linesByAddress = u.linesPerFile = nullptr;
  u.unitTypeNameCount = 0;
  u.unitTypeNames = nullptr;
  u.debugNameArea = nullptr;
}

// The module file for an on-demand read: the stored path, with ".abs"
// when it has no extension.
std::string moduleFilePath(const char* path) {
  std::string p = path ? path : "";
  const size_t slash = p.find_last_of('/');
  const size_t dot = p.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) p += ".abs";
  return p;
}

// The module file of an on-demand load, open from the first unit read to
// the release of the tables, and the reader over it: a unit read neither
// opens the file again nor reads the module's name area.
struct OnDemandFile {
  std::string path;
  ModuleReader reader;
  std::vector<uint32_t> sectionCounts, sourceCounts;
};
std::unique_ptr<OnDemandFile> g_onDemand;
// The module header's address width and bank mode, for the unit reads.
int g_moduleWidth = 0;
int g_moduleBankMode = 0;

// Reads unit n's debug information from the module file. 0, -1 (the file
// changed; the unit stays not loaded), or a pushed code.
int readUnitOnDemand(LoadModule* lm, uint32_t n) {
  const EngineServices& s = engServices();
  CompileUnit& u = lm->units[n];
  const std::string path = moduleFilePath(lm->path);
  // Size, time and file identity must be those of the load.
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return dbgSetErrorText(515, path.c_str());
  if (static_cast<uint64_t>(st.st_size) != lm->fileSizeFull ||
      static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec != lm->fileTimeNs ||
      static_cast<uint64_t>(st.st_ino) != lm->fileInode || static_cast<uint64_t>(st.st_dev) != lm->fileDevice) {
    if (static_cast<int64_t>(n) != g_lastReportedUnit) s.showTargetFileUpdated();
    return -2;
  }
  if (!g_onDemand) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return dbgSetErrorText(515, path.c_str());
    auto file = std::make_unique<OnDemandFile>();
    file->path = path;
    // The reader owns the stream from here on.
    if (file->reader.open(f, file->path.c_str(), false) != 0) {
      discardUnit(u);
      u.loadState = 2;
      return -1;
    }
    file->sectionCounts.resize(lm->unitCount);
    file->sourceCounts.resize(lm->unitCount);
    for (uint32_t i = 0; i < lm->unitCount; ++i) {
      file->sectionCounts[i] = lm->units[i].sectionCount;
      file->sourceCounts[i] = lm->units[i].sourceCount;
    }
    g_onDemand = std::move(file);
  }
  ModuleReader& reader = g_onDemand->reader;
  Loader l(reader);
  l.lm = lm;
  l.onDemand = true;
  l.mode = 2;
  auto failed = [&](int code) {
    reader.finish();
    discardUnit(u);
    u.loadState = 2;
    return code;
  };
  if (reader.resume(g_moduleWidth, g_moduleBankMode, g_onDemand->sectionCounts, g_onDemand->sourceCounts) != 0)
    return failed(-1);
  const uint32_t width = static_cast<uint32_t>(g_moduleWidth);
  l.addressMask = width >= 4 || width == 0 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
  if (reader.seekTo(lm->unitFilePositions[n]) != 0) return failed(-1);
  if (l.next() != 0) return failed(-1);
  if (l.type != 0x32 || static_cast<const OmfDebugUnit*>(l.rec)->unit != n) return failed(l.bad());
  if (const int rc = l.readUnitDebug()) return failed(rc);
  reader.finish();
  return 0;
}

}  // namespace

void ldUpdateHighSpeed() { g_highSpeed = !g_highSpeedOff && engServices().memCheckHighSpeedAccess() != 0; }
int ldSetHighSpeed(int on) {
  if (on && engServices().memCheckHighSpeedAccess() == 0) return -1;
  g_highSpeed = on != 0;
  return 0;
}
int ldGetHighSpeed() { return g_highSpeed; }
void ldSetHighSpeedBlock(uint32_t n) { g_highSpeedBlock = n; }
uint32_t ldGetHighSpeedBlock() { return g_highSpeedBlock; }
void ldSetHighSpeedMode(uint32_t n) { g_highSpeedMode = n; }
uint32_t ldGetHighSpeedMode() { return g_highSpeedMode; }
void ldSetHighSpeedOff(int flag) { g_highSpeedOff = flag != 0; }
int ldGetHighSpeedOff() { return g_highSpeedOff; }

int ldDownloadWrite(const UmParallelChannel& channel, bool fast, const TargetAddress* address, uint32_t sizeCode,
                    uint32_t count, const void* bytes, uint32_t byteCount) {
  if (channel.isOpen()) return umParallelWrite(address, sizeCode, count, bytes, 0);
  if (fast) return engWriteHighSpeed(address, sizeCode + (g_highSpeedMode == 4096 ? 0 : 16), count, bytes, byteCount);
  return engServices().memWrite(address, sizeCode, static_cast<uint16_t>(count), bytes);
}
void cpuSetSeriesStrict(int flag) { g_seriesStrict = flag != 0; }
int cpuGetSeriesStrict() { return g_seriesStrict; }

extern "C" {

void symResetTables(void) {
  g_onDemand.reset();
  symReleaseSourceState();
  symClearFoundIn();
  g_symLastUnit = nullptr;
  releaseTables();
  g_lastReportedUnit = -1;
  // The kernel symbols looked up in the tables go with them.
  uoResetSymbolCache(0);
}

int symIsLoaded(void) { return g_loadModule != nullptr; }
int32_t symGetUnitTotal(void) { return g_loadModule ? static_cast<int32_t>(g_loadModule->unitCount) : 0; }
int symIsOnDemand(void) {
  const LoadModule* lm = g_loadModule;
  return lm && lm->formatVersion >= 0x0301 && lm->unitFilePositions ? lm->flags & 1 : 0;
}

TargetAddress symGetEntryAddress(void) {
  TargetAddress a{};
  if (g_loadModule) a.offset = g_loadModule->entryAddress;
  return a;
}

int symLoadUnitInfo(int32_t n) {
  LoadModule* lm = g_loadModule;
  // A failure is pushed once per unit: a window that asks for the same
  // unit again and again shows it once.
  const bool report = n != g_lastReportedUnit;
  const int32_t before = dbgGetErrorCount();
  auto failure = [&](int rc) {
    if (!report)
      while (dbgGetErrorCount() > before) dbgRemoveError(dbgGetErrorCount() - 1);
    g_lastReportedUnit = n;
    return rc;
  };
  if (!lm || !lm->units) return failure(report ? dbgSetError(DBG_ERR_NO_TABLES) : -1);
  if (n < 0 || static_cast<uint32_t>(n) >= lm->unitCount) return -1;
  CompileUnit& u = lm->units[n];
  if (!u.hasDebugInfo || u.loadState != 0) return 0;
  if (!symIsOnDemand()) return -1;
  if (lm->unitFilePositions[n] == 0xFFFFFFFFu) return 0;
  const int rc = readUnitOnDemand(lm, static_cast<uint32_t>(n));
  if (rc == 0) return 0;
  return failure(rc == -2 ? -1 : rc);
}

int symLoadModule(FILE* file, const char* path, int mode) {
  // Every return below closes the channel.
  UmParallelChannel channel;
  if (const int rc = channel.open()) return rc;
  symResetTables();
  const int low = mode & 0x7F;
  Loader l;
  l.mode = low;
  const EngineServices& s = engServices();
  auto fail = [&](int code) {
    // A failure leaves nothing loaded; the pushed code is the result.
    l.reader.release();
    symResetTables();
    return code;
  };
  if (!file) return dbgSetErrorText(515, path ? path : "");
  s.progressSetInterval(100);
  s.progressStep(1);
  // The caller keeps and closes its stream.
  if (l.reader.open(file, path ? path : "", true) != 0) return fail(-1);
  if (const int rc = l.readModuleHeader()) return fail(rc);
  g_moduleWidth = omf_get_address_width();
  g_moduleBankMode = omf_get_bank_mode();
  l.lm->path = ldPoolCopy(path ? path : "");
  if (!l.lm->path) return fail(dbgSetError(DBG_ERR_NO_TABLES));
  if (mode & 0x80) {
    if (l.lm->formatVersion >= 0x0301) {
      l.lm->flags |= 1;
      l.onDemand = true;
      s.progressSetRange(l.lm->unitCount + 2);
    } else if (s.askLoadAllInformation() != 1) {
      return fail(-1);
    }
  }
  if (const int rc = l.readUnitHeaders()) return fail(rc);
  if (const int rc = l.buildModuleTables()) return fail(rc);
  if (low != 2 && s.autoMapFromModule())
    if (const int rc = l.declareMemoryMap()) return fail(rc);
  if (l.onDemand)
    if (const int rc = l.buildPublicArrays()) return fail(rc);
  if (low != 2) {
    const uint32_t begin[2] = {1, 1};
    // A failed notice releases what was built: nothing stays loaded.
    if (const int rc = s.envSendCommand(3, 4, reinterpret_cast<uintptr_t>(begin))) {
      fail(0);
      return rc;
    }
  }
  const int loaded = l.download(channel);
  if (low != 2) {
    if (const int rc = s.envSendCommand(3, 5, static_cast<uintptr_t>(static_cast<uint32_t>(loaded)))) {
      fail(0);
      return rc;
    }
  }
  if (loaded != 0) {
    s.envSendCommand(3, 257, 0);
    return fail(loaded > 0 ? dbgSetError(static_cast<uint16_t>(loaded)) : -1);
  }
  if (low != 1) {
    int rc = l.readDebug();
    if (rc == 0) rc = l.labelUnitsWithoutDebug();
    if (rc) {
      s.envSendCommand(3, 257, 0);
      return fail(rc);
    }
  }
  LoadModule* lm = l.lm;
  // Seen as the units' symbols and public entries were read.
  s.envSendCommand(3, 257, l.timerHeader ? 1 : 0);
  if (lm->hasEntry && lm->entryUnit < lm->unitCount && lm->entrySection < lm->units[lm->entryUnit].sectionCount) {
    lm->entryAddress += lm->units[lm->entryUnit].sections[lm->entrySection].start;
  } else {
    lm->hasEntry = 0;
    lm->entryAddress = 0;
    dbgSetError(4354);
  }
  if (low != 2) {
    if (lm->hasEntry)
      if (const int rc = s.writeRegister(23, lm->entryAddress)) return fail(rc);
  }
  s.changeInfSetMemory();
  if (low == 1) symResetTables();
  l.reader.finish();
  return 0;
}

}  // extern "C"
