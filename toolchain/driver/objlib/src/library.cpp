// The library engine: reads an existing library (current and older
// layouts) into the member and symbol indexes, applies add, replace,
// delete and extract, builds the unresolved list, checks the library (-c),
// and writes the new library in one pass to a temporary file beside it that
// is renamed over the old one only when complete.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "kvomf/omf.h"
#include "kzobjlib/objlib.h"
#include "kzsys/files.h"
#include "librarian.h"

namespace kzobjlib {

using kzumsg::umsg_num;
using kzumsg::umsg_str;

namespace {

// copy_member writes one of these two after a member's content, by its generation. Their lengths,
// 4 and 6 bytes, are the end_size that load_library subtracts, so both places must change
// together.
const uint8_t kEnd1[] = {0xFF, 0x00, 0x04, 0xFC};
const uint8_t kEnd2[] = {0xFF, 0x00, 0x00, 0x00, 0x06, 0xFA};
const uint8_t kLibraryEnd[] = {0xEF, 0x00, 0x00, 0x00, 0x06, 0x0A};
constexpr size_t kCopyBuffer = 30000;

// Most significant byte first, whatever the host's byte order: 0x00000106 goes out as 00 00 01 06.
void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}
void put_text(std::vector<uint8_t>& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
// Takes 14 bytes without looking for a terminator, so the caller must have checked the record
// length first.
std::string stamp_field(const uint8_t* p) { return std::string(reinterpret_cast<const char*>(p), 14); }

bool write_zeros(std::FILE* f, uint64_t n) {
  static const uint8_t zeros[16] = {};
  while (n > 0) {
    size_t k = n > 16 ? 16 : static_cast<size_t>(n);
    if (std::fwrite(zeros, 1, k, f) != k) return false;
    n -= k;
  }
  return true;
}

// Pads f with zeros to the next multiple of 16.
bool pad_file(std::FILE* f) {
  off_t at = ftello(f);
  if (at < 0) return false;
  // At offset 100 this writes 12 zeros to reach 112; at 112 it writes none.
  return write_zeros(f, pad16(static_cast<uint64_t>(at)) - static_cast<uint64_t>(at));
}

}  // namespace

// Returns true with library_read still false when the file does not exist, so later steps can
// build a new library. On false a message has been reported and the indexes may be partly filled.
bool Librarian::load_library() {
  const std::string& name = opt.library;
  FileCloser fc;
  fc.f = std::fopen(name.c_str(), "rb");
  if (!fc.f) {
    if (errno == ENOENT) return true;  // a new library
    report_str(130, name);             // there but unreadable: never taken as empty
    return false;
  }
  std::FILE* f = fc.f;
  auto bad = [&] {
    report_str(123, name);
    return false;
  };
  // The header is read as generation 2 in every layout, because its first body byte is what tells
  // the layout.
  omf_set_generation(2);
  Record rec;
  if (!read_record(*this, f, name, rec)) return false;
  if (rec.type != 0xE0 || rec.length < 1) return bad();
  const uint8_t* b = rec.body;
  lib_version = b[0];
  if (lib_version != 1) {
    report_str(411, name);
    // kBackup does more than keep the old file: it is also one of the flags that let write_library
    // go ahead, so an older layout is rewritten in the current one even without commands, except
    // under kCheck.
    opt.flags |= kBackup;
    old_layout = true;
    if (lib_version != 0 && lib_version != 0xFF) return bad();
  }
  // Version 0 shares the current field widths; only 0xFF uses the narrower generation 1 fields.
  int gen = lib_version == 0xFF ? 1 : 2;
  uint32_t member_count, symbol_count, dict_offset;
  if (gen == 2) {
    // The fixed part is 1 version byte, two 14-byte stamps and four 32-bit fields: 1 + 28 + 16 =
    // 45. Checking it first also keeps the subtraction two tests below from wrapping around.
    if (rec.length < 45) return bad();
    member_count = be32(b + 29);
    symbol_count = be32(b + 33);
    dict_offset = be32(b + 37);
    uint32_t n = be32(b + 41);
    if (n > rec.length - 45) return bad();
    lib_cpu.assign(reinterpret_cast<const char*>(b + 45), n);
  } else {
    // Here the fixed part is 29 bytes, two 16-bit counts, a 32-bit offset and a one-byte name
    // length, 38 in all.
    if (rec.length < 38) return bad();
    member_count = be16(b + 29);
    symbol_count = be16(b + 31);
    dict_offset = be32(b + 33);
    uint32_t n = b[37];
    if (n > rec.length - 38) return bad();
    lib_cpu.assign(reinterpret_cast<const char*>(b + 38), n);
  }
  creation_stamp = stamp_field(b + 1);
  if (!check_library_cpu(lib_cpu, gen == 1, name)) return false;
  if (member_count == 0 && (symbol_count != 0 || dict_offset != 0)) return bad();
  // Set for an empty library too, so that a rewrite keeps its creation stamp.
  library_read = true;
  // One type byte, two length bytes, the body and one closing byte. For the chip name "KZ80" the
  // body is 49 bytes, the record ends at 53 and the directory starts at 64.
  int64_t header_end = rec.offset + 1 + 2 + rec.length + 1;
  if (member_count == 0) return true;

  // Directory.
  if (fseeko(f, static_cast<off_t>(pad16(static_cast<uint64_t>(header_end))), SEEK_SET) != 0) {
    report_str(131, name);
    return false;
  }
  omf_set_generation(gen);
  if (!read_record(*this, f, name, rec)) return false;
  // The mask ignores the high bit, so the 0xE2 that write_library writes matches as 0x62.
  if ((rec.type & 0x7F) != 0x62) return bad();
  std::vector<MemberNode*> by_index;
  std::vector<uint32_t> dir_counts;
  uint32_t at = 0;
  while (at < rec.length) {
    const uint8_t* p = rec.body + at;
    uint32_t left = rec.length - at;
    MemberNode m;
    uint32_t head, n, count;
    if (gen == 2) {
      if (left < 31) return bad();
      // A current library can carry generation 1 members; the byte after the stamp marks them with
      // 0xFF, and reading or copying such a member must switch to its own generation.
      m.generation = p[14] == 0xFF ? 1 : 2;
      m.offset = be32(p + 15);
      m.stored_size = be32(p + 19);
      count = be32(p + 23);
      n = be32(p + 27);
      head = 31;
    } else {
      if (left < 25) return bad();
      m.generation = 1;
      m.offset = be32(p + 14);
      m.stored_size = be32(p + 18);
      count = be16(p + 22);
      n = p[24];
      head = 25;
    }
    // The minimum length was checked above, so left - head cannot wrap. An empty name or one
    // running past the record is refused.
    if (n == 0 || n > left - head) return bad();
    m.stamp = stamp_field(p);
    m.name.assign(reinterpret_cast<const char*>(p + head), n);
    uint32_t end_size = m.generation == 1 ? 4 : 6;
    if (m.stored_size < end_size) return bad();
    // The end record is left out of content_size because copy_member writes a new one. A
    // generation 2 member stored in 106 bytes has 100 bytes of content.
    m.content_size = m.stored_size - end_size;
    if (by_index.size() >= member_count) return bad();
    auto [it, fresh] = members.emplace(m.name, m);
    if (!fresh) return bad();
    // Pointers into the map stay valid while other members are inserted, so the dictionary's
    // numeric indexes can be resolved through by_index.
    by_index.push_back(&it->second);
    dir_counts.push_back(count);
    at += head + n;
  }
  if (by_index.size() != member_count) return bad();

  // The last member gives the reference model and is checked for the CPU.
  {
    // Cannot be empty here: member_count is not zero and the number of entries was just found
    // equal to it.
    MemberNode& last = *by_index.back();
    if (fseeko(f, last.offset, SEEK_SET) != 0) {
      report_str(131, name);
      return false;
    }
    ObjectInfo info;
    if (!read_object(f, name, info, false, 2, false)) return false;
    reference_model = info.model;
  }

  // Dictionary.
  if (symbol_count > 0) {
    if (fseeko(f, dict_offset, SEEK_SET) != 0) {
      report_str(131, name);
      return false;
    }
    // Set again because an object was read since the directory, and the dictionary follows the
    // library's layout, not that member's.
    omf_set_generation(gen);
    if (!read_record(*this, f, name, rec)) return false;
    if ((rec.type & 0x7F) != 0x64) return bad();
    uint32_t entries = 0;
    at = 0;
    while (at < rec.length) {
      const uint8_t* p = rec.body + at;
      uint32_t left = rec.length - at;
      uint32_t index, n, head;
      if (gen == 2) {
        if (left < 8) return bad();
        index = be32(p);
        n = be32(p + 4);
        head = 8;
      } else {
        if (left < 3) return bad();
        index = be16(p);
        n = p[2];
        head = 3;
      }
      if (n == 0 || n > left - head || index >= member_count) return bad();
      std::string sym(reinterpret_cast<const char*>(p + head), n);
      MemberNode& m = *by_index[index];
      if (m.publics.size() >= dir_counts[index]) return bad();  // more than its entry counts
      m.publics.push_back(sym);
      // A repeated name is only reported: the first definition stays in symbols, and the entry
      // still counts toward symbol_count.
      if (!symbols.emplace(sym, PublicNode{m.name, name, 0}).second)
        report(103, {umsg_str(name), umsg_str(sym)});
      ++entries;
      at += head + n;
    }
    if (entries != symbol_count) return bad();
  }

  // Collecting references means reading every member's object, so it is done only when the check
  // or the listing will use them.
  if (unresolved_needed())
    for (auto& [key, m] : members) {
      check_interrupt();
      if (fseeko(f, m.offset, SEEK_SET) != 0) {
        report_str(131, name);
        return false;
      }
      ObjectInfo info;
      if (!read_object(f, name, info, true, 0, false)) return false;
      m.externs = std::move(info.refs);
    }
  return true;
}

// False ends the whole run of commands. A module already present or a public name already taken is
// reported but returns true, so the next command still runs.
bool Librarian::add_object(const std::string& path, bool replace) {
  FileCloser fc;
  fc.f = std::fopen(path.c_str(), "rb");
  if (!fc.f) {
    report_str(130, path);
    return false;
  }
  ObjectInfo info;
  if (!read_object(fc.f, path, info, unresolved_needed(), 1, true)) return false;

  // Memory model.
  bool library_had_members = library_read && reference_model >= 0;
  bool mismatch = false;
  if (library_had_members) {
    // Model 127 on either side agrees with everything.
    mismatch = info.model != reference_model && info.model != 127 && reference_model != 127;
  } else if (info.model != 127) {
    // Without a model from an old library, the first object whose model is not 127 sets the
    // reference. For models 127, 1, 2 the first is passed over, 1 becomes the reference and 2 is a
    // mismatch.
    if (reference_model < 0) reference_model = info.model;
    else mismatch = info.model != reference_model;
  }
  if (mismatch && !(opt.flags2 & kAcceptModel)) {
    report_str(106, path);
    return false;
  }

  auto old = members.find(info.module);
  if (old != members.end() && !replace) {
    report(102, {umsg_str(path), umsg_str(info.module)});
    return true;
  }
  // A public name defined by another member keeps the library as it was:
  // the new object is dropped and a replaced module stays.
  std::set<std::string> seen;
  for (const std::string& p : info.defs) {
    auto s = symbols.find(p);
    // Names held by the module being replaced are not conflicts, since that member is about to go.
    // The set catches a name the object itself defines twice.
    bool taken = (s != symbols.end() && s->second.member != info.module) || !seen.insert(p).second;
    if (taken) {
      report(103, {umsg_str(path), umsg_str(p)});
      return true;
    }
  }
  if (old != members.end()) {
    // Done only after all new names passed, so a refused object changes nothing. The old names go
    // first, or those the new object no longer defines would stay behind.
    for (const std::string& p : old->second.publics) symbols.erase(p);
    members.erase(old);
  }
  MemberNode m;
  m.name = info.module;
  m.source = path;
  m.stamp = run_stamp;
  m.publics = info.defs;
  m.externs = std::move(info.refs);
  m.content_size = static_cast<uint32_t>(info.cut);
  m.generation = info.generation;
  for (const std::string& p : m.publics) symbols[p] = PublicNode{m.name, path, 0};
  // std::move is only a cast here, so m.name is still intact as the key; the contents move in the
  // assignment itself.
  members[m.name] = std::move(m);
  member_added = true;
  return true;
}

void Librarian::delete_member(const std::string& name) {
  auto it = members.find(name);
  if (it == members.end()) {
    report_str(119, name);
    return;
  }
  for (const std::string& p : it->second.publics) symbols.erase(p);
  members.erase(it);
}

// Only records the file name; copy_member writes the file later. Deleting or replacing the member
// afterwards in the same run drops the mark with it.
void Librarian::mark_extract(const std::string& name, const std::string& file) {
  auto it = members.find(name);
  if (it == members.end()) {
    report_str(120, name);
    return;
  }
  it->second.extract = file;
}

// Must run after the last command: it cuts externs down to names without a definition, and names
// removed here are not restored. If two members refer to the same undefined name once each, its
// count is 2.
void Librarian::build_unresolved() {
  unresolved.clear();
  for (auto& [key, m] : members) {
    check_interrupt();
    std::vector<std::string> left;
    for (const std::string& r : m.externs)
      if (symbols.find(r) == symbols.end()) {
        left.push_back(r);
        ++unresolved[r];
      }
    m.externs = std::move(left);
  }
}

bool Librarian::load_and_apply() {
  if (!load_library()) return false;
  for (const LibCommand& c : opt.commands) {
    check_interrupt();
    switch (c.kind) {
      case CommandKind::add:
      case CommandKind::replace:
        if (!add_object(c.text, c.kind == CommandKind::replace)) return false;
        break;
      case CommandKind::remove:
        delete_member(c.text);
        break;
      case CommandKind::extract:
        mark_extract(c.text, c.file);
        break;
    }
  }
  opt.commands.clear();
  if (unresolved_needed()) build_unresolved();
  return true;
}

bool Librarian::check_library() {
  if (members.empty()) return true;
  FileCloser fc;
  fc.f = std::fopen(opt.library.c_str(), "rb");
  if (!fc.f) {
    report_str(130, opt.library);
    return false;
  }
  if (!unresolved.empty()) report(125);
  for (auto& [key, m] : members) {
    if (fseeko(fc.f, m.offset, SEEK_SET) != 0) {
      report_str(131, opt.library);
      return false;
    }
    omf_set_generation(m.generation);
    Record rec;
    for (;;) {
      if (!read_record(*this, fc.f, opt.library, rec)) return false;
      int t = rec.type & 0x7F;
      // The first such record ends the whole check, so message 126 appears at most once per run.
      if (t == 0x30) {
        report(126);
        return true;
      }
      if (t == 0x7F) break;
    }
  }
  return true;
}

// Copies one member into out (and its extract file): the content and the
// end record of its generation; with -O record by record without 0x97
// records and debugging information.
bool Librarian::copy_member(std::FILE* out, const std::string& out_name, std::FILE* old, MemberNode& m) {
  FileCloser own;
  std::FILE* src = old;
  const std::string* src_name = &opt.library;
  if (!m.source.empty()) {
    own.f = std::fopen(m.source.c_str(), "rb");
    if (!own.f) {
      report_str(130, m.source);
      return false;
    }
    src = own.f;
    src_name = &m.source;
  } else if (!old || fseeko(old, m.offset, SEEK_SET) != 0) {
    report_str(131, opt.library);
    return false;
  }
  kzsys::OutputFile ext;
  if (!m.extract.empty()) {
    if (!ext.open(m.extract)) {
      report_str(130, m.extract);
      return false;
    }
    if (m.generation == 1) report_str(409, m.extract);
  }
  auto put = [&](const uint8_t* p, size_t n) {
    if (std::fwrite(p, 1, n, out) != n) {
      report_str(132, out_name);
      return false;
    }
    if (ext.is_open() && std::fwrite(p, 1, n, ext.fp()) != n) {
      report_str(132, m.extract);
      return false;
    }
    return true;
  };
  off_t start = ftello(out);
  if (start < 0) {
    report_str(131, out_name);
    return false;
  }
  // Kept apart from offset, which still locates the member in the old library.
  m.new_offset = static_cast<uint32_t>(start);
  if (opt.flags & kOptimize) {
    omf_set_generation(m.generation);
    Record rec;
    for (;;) {
      if (!read_record(*this, src, *src_name, rec)) return false;
      int t = rec.type & 0x7F;
      // The source's own end record is not copied either; the loop stops there and a new one is
      // written below.
      if (t == 0x30 || t == 0x7F) break;
      if (rec.type == 0x97) continue;
      int type = rec.type;
      if (m.generation == 1 && type != 0x80 && type != 0x81) type |= 0x80;
      if (omf_write_record(out, rec.body, rec.length, type, m.generation) != OMF_OK) {
        report_str(132, out_name);
        return false;
      }
    }
  } else {
    std::vector<uint8_t> buf(kCopyBuffer);
    uint32_t left = m.content_size;
    while (left > 0) {
      check_interrupt();
      size_t k = left > kCopyBuffer ? kCopyBuffer : left;
      if (std::fread(buf.data(), 1, k, src) != k) {
        if (std::feof(src)) report_str(123, *src_name);
        else report_str(131, *src_name);
        return false;
      }
      if (!put(buf.data(), k)) return false;
      left -= static_cast<uint32_t>(k);
    }
  }
  if (m.generation == 1 ? !put(kEnd1, sizeof kEnd1) : !put(kEnd2, sizeof kEnd2)) return false;
  off_t end = ftello(out);
  if (end < 0) {
    report_str(131, out_name);
    return false;
  }
  // Measured before padding, end record included: 100 content bytes and a 6-byte end give 106, and
  // the next member starts 112 bytes after this one. With -O the size is known only now, as
  // records were dropped.
  m.stored_size = static_cast<uint32_t>(end - start);
  if (!pad_file(out)) {
    report_str(132, out_name);
    return false;
  }
  if (ext.is_open() && !ext.commit()) {
    report_str(132, m.extract);
    return false;
  }
  return true;
}

bool Librarian::write_library() {
  if (opt.flags & kCheck) return check_library();
  if (!(opt.flags & (kOptimize | kAdd | kReplace | kDelete | kExtract | kBackup))) return true;
  // Neither an old library nor an added member: no file is created.
  if (!library_read && !member_added) return true;

  FileCloser old;
  if (library_read) {
    old.f = std::fopen(opt.library.c_str(), "rb");
    if (!old.f) {
      report_str(130, opt.library);
      return false;
    }
  }
  kzsys::OutputFile out;
  if (!out.open(opt.library)) {
    report_str(130, opt.library);
    return false;
  }
  const std::string& work = out.temp_path();
  std::FILE* f = out.fp();

  // These lengths must match byte for byte what is written below, or the front records would run
  // into the first member. With chip "KZ80", one member "abc" and one symbol "main", the records
  // take 53, 40 and 18 bytes, padded to 64, 48 and 32: the dictionary is at 112 and the members
  // start at 144.
  uint64_t header_len = 49 + opt.cpu.size();
  uint64_t dir_len = 6, dict_len = 6;
  for (const auto& [key, m] : members) dir_len += 31 + m.name.size();
  for (const auto& [key, s] : symbols) dict_len += 8 + key.size();
  uint64_t area = pad16(header_len) + pad16(dir_len) + pad16(dict_len);
  uint32_t dict_offset = symbols.empty() ? 0 : static_cast<uint32_t>(pad16(header_len) + pad16(dir_len));
  if (area > UINT32_MAX) {
    report_str(132, work);
    return false;
  }

  // Members go first, behind a gap left for the front records, because the directory needs offsets
  // and sizes known only after copying.
  if (fseeko(f, static_cast<off_t>(area), SEEK_SET) != 0) {
    report_str(131, work);
    return false;
  }
  uint32_t index = 0;
  for (auto& [key, m] : members) {
    check_interrupt();
    m.index = index++;
    if (!copy_member(f, work, old.f, m)) return false;
  }

  // Header, directory and dictionary at the front.
  if (fseeko(f, 0, SEEK_SET) != 0) {
    report_str(131, work);
    return false;
  }
  std::vector<uint8_t> body;
  body.push_back(0x01);
  put_text(body, library_read ? creation_stamp : run_stamp);
  put_text(body, run_stamp);
  put32(body, static_cast<uint32_t>(members.size()));
  put32(body, static_cast<uint32_t>(symbols.size()));
  put32(body, dict_offset);
  put32(body, static_cast<uint32_t>(opt.cpu.size()));
  put_text(body, opt.cpu);
  bool ok = omf_write_record(f, body.data(), static_cast<uint32_t>(body.size()), 0xE0, 2) == OMF_OK &&
            pad_file(f);
  if (ok && !members.empty()) {
    body.clear();
    for (const auto& [key, m] : members) {
      check_interrupt();
      put_text(body, m.stamp);
      body.push_back(m.generation == 1 ? 0xFF : 0x00);
      put32(body, m.new_offset);
      put32(body, m.stored_size);
      put32(body, static_cast<uint32_t>(m.publics.size()));
      put32(body, static_cast<uint32_t>(m.name.size()));
      put_text(body, m.name);
    }
    ok = omf_write_record(f, body.data(), static_cast<uint32_t>(body.size()), 0xE2, 2) == OMF_OK && pad_file(f);
  }
  if (ok && !symbols.empty()) {
    for (const auto& [key, m] : members)
      for (const std::string& p : m.publics) {
        auto s = symbols.find(p);
        if (s == symbols.end()) {
          report(111, {umsg_num(3)});
          return false;
        }
        // Dictionary entries name their member by its position in the directory; both loops walk
        // members in the same order, so the number given while copying fits.
        s->second.index = m.index;
      }
    body.clear();
    for (const auto& [key, s] : symbols) {
      check_interrupt();
      put32(body, s.index);
      put32(body, static_cast<uint32_t>(key.size()));
      put_text(body, key);
    }
    ok = omf_write_record(f, body.data(), static_cast<uint32_t>(body.size()), 0xE4, 2) == OMF_OK && pad_file(f);
  }
  // The front records left the position before the members, hence the seek. Without members
  // nothing was written beyond the header, so the end record follows its padding directly.
  if (ok) ok = fseeko(f, 0, SEEK_END) == 0 && std::fwrite(kLibraryEnd, 1, sizeof kLibraryEnd, f) == sizeof kLibraryEnd;
  if (!ok) {
    report_str(132, work);
    return false;
  }
  check_interrupt();

  // The old library is kept under its backup name until the new one is in
  // place; a name already taken fails the step.
  std::string bak;
  if ((opt.flags & kBackup) && library_read) {
    bak = backup_name(opt.library);
    // A hard link gives the old contents a second name without copying, and they survive when the
    // library's name passes to the new file. If linking fails for a reason other than a taken
    // name, a copy is tried.
    if (::link(opt.library.c_str(), bak.c_str()) != 0) {
      std::error_code ec;
      bool copied = errno != EEXIST && !std::filesystem::exists(bak, ec) &&
                    std::filesystem::copy_file(opt.library, bak, ec);
      if (!copied) {
        report_str(132, work);
        return false;
      }
    }
  }
  if (!out.commit()) {
    // The old library still has its own name here, so only the extra backup made by this run is
    // removed.
    if (!bak.empty()) std::remove(bak.c_str());
    report_str(132, opt.library);
    return false;
  }
  return true;
}

}  // namespace kzobjlib
