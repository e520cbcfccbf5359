// Reading a load module for the debugger.
#include "loader/reader.h"

#include <algorithm>

#include "base/errors.h"
#include "loader/tables.h"
#include "kvomf/omf.h"

namespace {

// Types outside this list lose bit 7, so 0x90 and 0x10 both compare as 0x10 and 0xFF becomes the
// end mark 0x7F, while 0xB1 stays distinct from 0x31.
bool keepsFullType(int t) {
  switch (t) {
    case 0x70: case 0x80: case 0x81: case 0x82: case 0x97: case 0xB1: case 0xB3: case 0xC1:
    case 0xC4: case 0xC5: case 0xC7: case 0xCC: case 0xCD: case 0xCE: case 0xCF: case 0xF0:
      return true;
    default:
      return false;
  }
}
}  // namespace

int ldrFoldType(int type) { return keepsFullType(type) ? type : type & 0x7F; }

// The loaded module's width; while no module is loaded, the 4 bytes of
// the family's addresses (not whatever file the library read last).
uint32_t engGetAddressWidth() {
  // A module whose width is still 0, as between its allocation and the end of its header, also
  // gives 4.
  return g_loadModule && g_loadModule->addressWidth ? g_loadModule->addressWidth : 4;
}

ModuleReader::~ModuleReader() { release(); }

int ModuleReader::generation() const { return omf_get_generation(); }

int ModuleReader::fail() { return dbgSetErrorText(DBG_ERR_FILE_FORMAT, path_ ? path_ : ""); }

// When the file cannot be opened the old module is released first, so a failed open leaves nothing
// of it behind.
int ModuleReader::open(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    release();
    return dbgSetErrorText(515, path);
  }
  return open(f, path);
}

// The name is kept as a pointer, not copied: the text must outlive the reader's last failure
// report, since fail() puts it into the error.
int ModuleReader::open(std::FILE* file, const char* name, bool borrowed) {
  release();
  path_ = name;
  file_ = file;
  borrowed_ = borrowed;
  // The size bounds every count of the module.
  fileSize_ = 0;
  // If the size cannot be found it stays 0, and a module header that declares units then fails its
  // count check.
  if (fseeko(file_, 0, SEEK_END) == 0) {
    const off_t end = ftello(file_);
    fileSize_ = end > 0 ? static_cast<uint64_t>(end) : 0;
  }
  std::rewind(file_);
  omf_init(0, 0, 0, 0);
  int type = 0;
  void* rec = nullptr;
  if (omf_read_and_parse(file_, &type, &rec) != 0 || (type != 0x80 && type != 0x81)) {
    omf_free_record(rec, type);
    return fail();
  }
  bytesRead_ = omf_get_last_record_length();
  headerByte_ = rec ? static_cast<const OmfFileHeader*>(rec)->producer[3] : 0;
  // The file header becomes the record in hand, so the first next() frees it.
  inHand_ = rec;
  inHandType_ = type;
  return 0;
}

// Frees the record in hand, then decodes either the one seek() stopped at or the next of the file,
// checks it and hands it out. A record that fails the check is freed here, because the reader does
// not hold it yet.
int ModuleReader::next(int* type, void** record) {
  *record = nullptr;
  if (!file_) return fail();
  if (inHand_) omf_free_record(inHand_, inHandType_);
  inHand_ = nullptr;
  int t = 0;
  void* rec = nullptr;
  if (pending_) {
    // The record that seek() stopped at.
    pending_ = false;
    t = pendingType_;
    if (omf_parse_record(t, pendingBody_, pendingLength_, &rec) != 0) {
      omf_free_record(rec, t);
      return fail();
    }
    bytesRead_ += pendingRecordLength_;
  } else {
    if (omf_read_and_parse(file_, &t, &rec) != 0) {
      omf_free_record(rec, t);
      return fail();
    }
    // Records that seek() passes over are not added to this count.
    bytesRead_ += omf_get_last_record_length();
  }
  if (check(t, rec) != 0) {
    omf_free_record(rec, t);
    return fail();
  }
  *type = t;
  *record = rec;
  // Name areas do not become the record in hand, so the next call leaves them alone and names
  // borrowed from them stay readable until release(), or longer when adopt() took them out.
  if (t == 0x82) nameAreas_.push_back(rec);
  else if (t == 0xB3) debugNameAreas_.push_back(rec);
  else {
    inHand_ = rec;
    inHandType_ = t;
  }
  const int folded = ldrFoldType(t);
  return folded == 0x7F ? 1 : 0;
}

// Reads past the records before the wanted one without decoding them and
// keeps the wanted one for next(): no position is taken or restored, so the
// stream's buffer is not thrown away.
int ModuleReader::seek(int type) {
  if (!file_) return fail();
  if (inHand_) omf_free_record(inHand_, inHandType_);
  inHand_ = nullptr;
  pending_ = false;
  for (;;) {
    const uint8_t* body = nullptr;
    int t = 0;
    uint32_t length = 0;
    // A type that does not come ends here as a failure once the file is used up. The records
    // passed over are not checked.
    if (omf_read_record(file_, &body, &t, &length) != 0) return fail();
    // The types are compared unfolded, so the caller must pass the type as the generation writes
    // it, such as 0x10 or 0x90 for a unit header.
    if (t == type) {
      pending_ = true;
      pendingType_ = t;
      pendingBody_ = body;
      pendingLength_ = length;
      pendingRecordLength_ = omf_get_last_record_length();
      return 0;
    }
  }
}

void ModuleReader::adopt(const void* area) {
  for (auto* list : {&nameAreas_, &debugNameAreas_})
    for (size_t i = 0; i < list->size(); ++i)
      if ((*list)[i] == area) {
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
}

// Drops a record that seek() left waiting, since it belongs to the old position. A position equal
// to the file size is refused, as no record can start there.
int ModuleReader::seekTo(uint64_t position) {
  pending_ = false;
  if (!file_ || position >= fileSize_ || fseeko(file_, static_cast<off_t>(position), SEEK_SET) != 0) return fail();
  return 0;
}

// Both lists need one entry per unit, because check() indexes them with the same unit number. The
// module header is not read again, so haveModule_ is set by hand to switch the checks on.
int ModuleReader::resume(int addressWidth, int bankMode, std::vector<uint32_t> sectionCounts,
                         std::vector<uint32_t> sourceCounts) {
  if (!file_) return fail();
  finish();
  omf_init(addressWidth, bankMode, 0, 0);
  std::rewind(file_);
  int type = 0;
  void* rec = nullptr;
  if (omf_read_and_parse(file_, &type, &rec) != 0 || (type != 0x80 && type != 0x81)) {
    omf_free_record(rec, type);
    return fail();
  }
  omf_free_record(rec, type);
  unitCount_ = static_cast<uint32_t>(sectionCounts.size());
  haveModule_ = true;
  sectionCounts_ = std::move(sectionCounts);
  sourceCounts_ = std::move(sourceCounts);
  sectionsSeen_ = 0;
  debugUnit_ = -1;
  return 0;
}

// Keeps the file, the name areas and the counts, so resume() can go on with the same module.
void ModuleReader::finish() {
  pending_ = false;
  if (inHand_) omf_free_record(inHand_, inHandType_);
  inHand_ = nullptr;
  omf_free_frame_buffer();
  omf_free_read_buffer();
}

void ModuleReader::release() {
  finish();
  for (void* a : debugNameAreas_) omf_free_record(a, 0xB3);
  for (void* a : nameAreas_) omf_free_record(a, 0x82);
  debugNameAreas_.clear();
  nameAreas_.clear();
  // The library state is ended only by a reader that holds a file; releasing an idle reader does
  // not disturb another one's load.
  if (file_) {
    if (!borrowed_) std::fclose(file_);
    file_ = nullptr;
    omf_term();
  }
  haveModule_ = false;
  unitCount_ = 0;
  sectionCounts_.clear();
  sourceCounts_.clear();
  sectionsSeen_ = 0;
  debugUnit_ = -1;
}

// Checks the numbers of a record against the module's counts and the
// file's size: a count can never exceed the bytes the file holds.
int ModuleReader::check(int type, const void* record) {
  const int t = ldrFoldType(type);
  const uint64_t size = fileSize_;
  auto bad = [] { return -1; };
  // The module header may come once. Its unit count is held to a quarter of the file size: a file
  // of 4000 bytes can declare at most 1000 units.
  if (t == 0x04) {
    const auto* m = static_cast<const OmfModuleHeader*>(record);
    if (haveModule_ || m->kind != OMF_MODULE_ABSOLUTE || m->unit_count > size / 4) return bad();
    if (m->entry_flag == 1 && m->entry_unit >= m->unit_count) return bad();
    haveModule_ = true;
    unitCount_ = m->unit_count;
    // One allocation each for the units' counts, no regrowth; a count that
    // the file's size cannot hold reserves no more than the file allows.
    sectionCounts_.reserve(std::min<uint64_t>(unitCount_, size / 64));
    sourceCounts_.reserve(std::min<uint64_t>(unitCount_, size / 64));
    return 0;
  }
  // Before the module header there are no counts to compare with, so records such as the name area
  // pass.
  if (!haveModule_) return 0;
  switch (t) {
    case 0x10: {
      const auto* u = static_cast<const OmfUnitHeader*>(record);
      if (sectionCounts_.size() >= unitCount_ || u->section_count > size || u->name_count > size) return bad();
      sectionCounts_.push_back(u->section_count);
      sourceCounts_.push_back(u->name_count);
      sectionsSeen_ = 0;
      return 0;
    }
    case 0x12:
      if (sectionCounts_.empty() || ++sectionsSeen_ > sectionCounts_.back()) return bad();
      return 0;
    case 0x20: {
      const auto* s = static_cast<const OmfSectionSelector*>(record);
      if (s->unit >= unitCount_) return bad();
      // The section is checked only when the header of that unit was already read; before that
      // just the unit number can be.
      if (s->unit < sectionCounts_.size() && s->section >= sectionCounts_[s->unit]) return bad();
      return 0;
    }
    case 0xB1: {
      const auto* d = static_cast<const OmfDebugIndex*>(record);
      if (d->count > unitCount_) return bad();
      for (uint32_t i = 0; i < d->count; ++i)
        if (d->values[i] != 0xFFFFFFFFu && d->values[i] >= size) return bad();
      return 0;
    }
    case 0x32: {
      const auto* d = static_cast<const OmfDebugUnit*>(record);
      if (d->unit >= unitCount_ || d->unit >= sectionCounts_.size()) return bad();
      debugUnit_ = d->unit;
      return 0;
    }
    case 0x58: {
      const auto* l = static_cast<const OmfLineTable*>(record);
      if (debugUnit_ < 0) return bad();
      // The unit number was checked against sectionCounts_ at its 0x32 record, and both lists grow
      // together, so these two lookups stay in range.
      const uint32_t sources = sourceCounts_[static_cast<size_t>(debugUnit_)];
      const uint32_t sections = sectionCounts_[static_cast<size_t>(debugUnit_)];
      for (uint32_t i = 0; i < l->count; ++i)
        if (l->entries[i].file >= sources || l->entries[i].section >= sections) return bad();
      return 0;
    }
    default:
      return 0;
  }
}
