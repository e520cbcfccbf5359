// Drives the reader as a load does: open, every record to the end, then
// release; a second pass seeks the type named by the last byte; a third
// loads the bytes as a module (debug information only) and discards it; a
// fourth loads them from a file on demand and reads every unit.
#include "reader_fuzz_entry.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "kzdbg/engine.h"
#include "loader/reader.h"

namespace {

void expectOnly520() {
  const int32_t n = dbgGetErrorCount();
  if (n != 1 || dbgGetErrorCode(0) != 520) std::abort();
  dbgClearErrors();
}

}  // namespace

int dbgReaderFuzzOne(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  dbgClearErrors();
  int records = 0;
  {
    std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return 0;
    ModuleReader reader;
    if (reader.open(f, "fuzz.abs") != 0) {
      expectOnly520();
      return 0;
    }
    for (; records < 100000; ++records) {
      int type = 0;
      void* rec = nullptr;
      const int rc = reader.next(&type, &rec);
      if (rc == 1) break;
      if (rc != 0) {
        expectOnly520();
        break;
      }
    }
    reader.finish();
  }
  {
    std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return records;
    ModuleReader reader;
    if (reader.open(f, "fuzz.abs") == 0 && reader.seek(data[size - 1]) != 0) expectOnly520();
    dbgClearErrors();
  }
  {
    std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return records;
    symLoadModule(f, "fuzz.abs", 2);
    std::fclose(f);
    symResetTables();
    dbgClearErrors();
  }
  {
    char path[] = "/tmp/kzfuzzXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return records;
    const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
    close(fd);
    std::FILE* f = written ? std::fopen(path, "rb") : nullptr;
    if (f) {
      if (symLoadModule(f, path, 2 + 128) == 0)
        for (int32_t i = 0; i < symGetUnitTotal(); ++i) symLoadUnitInfo(i);
      std::fclose(f);
    }
    symResetTables();
    dbgClearErrors();
    std::remove(path);
  }
  return records;
}
