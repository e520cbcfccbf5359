// Tests of the KvOMF debug and note records: exact bodies of the writers,
// decoding them back, the generation-1 forms, the line-table order, and
// malformed bodies (truncated, impossible counts, kinds the layout does not
// allow, names that do not resolve).
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kvomf/omf.h"
#include "kztest/tool_run.h"
#include "omf_internal.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Characters that are not hex digits are skipped without ending a pair, so the expected bodies may
// be spaced to show their fields: "83 A5" gives the two bytes 0x83 and 0xA5. Digits must come in
// pairs over the whole string, as a last single digit yields no byte.
Bytes hex(const char* s) {
  Bytes out;
  // Holds the first digit of a pair, and -1 while none is waiting; 0 cannot serve as the empty
  // mark because it is a digit value.
  int hi = -1;
  for (; *s; ++s) {
    int v;
    if (*s >= '0' && *s <= '9') v = *s - '0';
    else if (*s >= 'A' && *s <= 'F') v = *s - 'A' + 10;
    else if (*s >= 'a' && *s <= 'f') v = *s - 'a' + 10;
    else continue;
    if (hi < 0) {
      hi = v;
    } else {
      // For "A5", hi is 10 and v is 5, so 10 << 4 | 5 gives 0xA5.
      out.push_back(static_cast<uint8_t>(hi << 4 | v));
      hi = -1;
    }
  }
  return out;
}

// Bodies are compared as this text, so a failed test prints two readable hex strings. Digits are
// upper case and unspaced; an expected body passes through hex() first, which removes its own
// spacing and case.
std::string to_hex(const Bytes& b) {
  std::string s;
  char buf[4];
  for (uint8_t c : b) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    s += buf;
  }
  return s;
}

// A body placed at the very end of a readable page, followed by a page that
// cannot be read: a decoder reading one byte too far crashes the test.
class GuardedBody {
 public:
  // With 4096-byte pages a 9-byte body starts at offset 4087 and its last byte is the last
  // readable one. An empty body gets data() at the start of the unreadable page, so even a read of
  // one byte faults. The body must fit in one page, since only the first page is writable.
  explicit GuardedBody(const Bytes& b) {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    map_ = static_cast<uint8_t*>(
        mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(map_ + page_, page_, PROT_NONE);
    data_ = map_ + page_ - b.size();
    // An empty vector may return a null data(), which memcpy must not be given even for a length
    // of 0.
    if (!b.empty()) std::memcpy(data_, b.data(), b.size());
    size_ = static_cast<uint32_t>(b.size());
  }
  // Both pages go at once, so pointers into data() are invalid from here on.
  ~GuardedBody() { munmap(map_, 2 * page_); }
  const uint8_t* data() const { return data_; }
  uint32_t size() const { return size_; }

 private:
  // Kept because the destructor needs the same length that was mapped.
  size_t page_;
  uint8_t* map_;
  uint8_t* data_;
  uint32_t size_;
};

// Writes through a callback into a temporary file and returns the one record
// found there.
struct WrittenRecord {
  // Result of the writer alone. A record that was written but could not be read back leaves rc at
  // 0 and the body empty.
  int rc = -1;
  int type = -1;
  // An owned copy of the record's contents without its framing, so it stays usable after the file
  // is closed.
  Bytes body;
};

// Lets a test see just the body: the writer puts a whole record into the file and omf_read_record
// takes the framing off again. When the writer fails, nothing is read, so type stays -1 and the
// body stays empty, and the caller checks rc first.
WrittenRecord write_one(const std::function<int(std::FILE*)>& writer) {
  WrittenRecord w;
  std::FILE* f = std::tmpfile();
  w.rc = writer(f);
  if (w.rc == 0) {
    // The stream changes from writing to reading here, which C allows only after a flush or a
    // repositioning call.
    std::rewind(f);
    const uint8_t* body = nullptr;
    uint32_t len = 0;
    if (omf_read_record(f, &body, &w.type, &len) == 0) w.body.assign(body, body + len);
  }
  std::fclose(f);
  return w;
}

// Writes a decoded record again with its writer.
int write_decoded(std::FILE* f, int type, const void* r) {
  // The type code decides what r is cast to, so it must be the code the record was decoded with.
  // Codes without a case, such as the name area 0xB3, give -1, which a caller expecting 0 sees as
  // a failure.
  switch (type) {
    case 0xB0: return omf_write_record_b0(f);
    case 0xB1: {
      auto* x = static_cast<const OmfDebugIndex*>(r);
      return omf_write_record_b1(f, x->count, x->values);
    }
    case 0xB2: {
      auto* x = static_cast<const OmfDebugUnit*>(r);
      // The decoded marker is not handed on: the body holds just the unit and the highest type,
      // and the marker is a value the decoder supplies.
      return omf_write_record_b2(f, x->unit, x->max_type);
    }
    case 0xB4: return omf_write_debug_info(f, static_cast<const OmfDebugSymbol*>(r));
    case 0xC1: return omf_write_record_c1(f, static_cast<const OmfDebugAccess*>(r));
    case 0xC2: return omf_write_record_c2(f, static_cast<const OmfDebugBasicType*>(r));
    case 0xC3: return omf_write_record_c3(f, static_cast<const OmfDebugMemberType*>(r));
    case 0xC4: return omf_write_record_c4(f, static_cast<const OmfDebugInherit*>(r));
    case 0xC5: return omf_write_record_c5(f, static_cast<const OmfDebugUsing*>(r));
    case 0xC6: return omf_write_record_c6(f, static_cast<const OmfDebugArray*>(r));
    case 0xC7: return omf_write_record_c7(f, static_cast<const OmfDebugMemberPointer*>(r));
    case 0xC8: return omf_write_record_c8(f);
    case 0xC9: return omf_write_record_c9(f);
    case 0xCA: return omf_write_record_ca(f, static_cast<const OmfDebugQualifier*>(r));
    case 0xCC: return omf_write_record_cc(f, static_cast<const OmfDebugInclude*>(r));
    case 0xCD: return omf_write_record_cd(f, static_cast<const OmfDebugDefine*>(r));
    case 0xCE: return omf_write_record_ce(f, static_cast<const OmfDebugAccessDecl*>(r));
    case 0xCF: return omf_write_record_cf(f, static_cast<const OmfDebugFriend*>(r));
    case 0xD0: return omf_write_record_d0(f, static_cast<const OmfDebugParams*>(r));
    case 0xD2: return omf_write_record_d2(f, static_cast<const OmfDebugConfig*>(r));
    case 0xD4: return omf_write_record_d4(f, static_cast<const OmfDebugFunction*>(r));
    case 0xD8: return omf_write_record_d8(f, static_cast<const OmfLineTable*>(r));
    case 0xF0: return omf_write_record_f0(f, static_cast<const OmfNote*>(r));
    default: return -1;
  }
}

class OmfDebugTest : public ::testing::Test {
 protected:
  // Runs before each test, so a version, address width or generation set by one test is replaced
  // for the next. Version 3 is the default here: 4-byte counts, and debug names taken from their
  // own area.
  void SetUp() override {
    ASSERT_EQ(omf_init(4, 0, 1, 2), 0);
    set_version(3, 1);
  }
  void TearDown() override {
    // Names_ is the area loaded last; load_debug_names has already released the earlier ones. It
    // is released before omf_term ends the library's state.
    omf_free_record(names_, 0xB3);
    omf_close_name_area();
    omf_close_debug_name_area();
    omf_term();
  }

  // Writes straight into the library's state instead of decoding a file header, so a test can
  // switch the layout between two parse calls.
  static void set_version(uint32_t version, uint32_t level) {
    omf_detail::state().format_version = version;
    omf_detail::state().level = level;
  }

  // Makes the debug names interned so far the current debug-name area.
  void load_debug_names() {
    // Goes through a real 0xB3 record: the interned names are written, read back and decoded, and
    // decoding makes the area current. Call it after the writers whose names are needed, since a
    // name interned later is not in the area that was written.
    WrittenRecord w = write_one(omf_write_debug_name_area);
    // A failed ASSERT in a helper leaves the helper only; the calling test goes on, with names_
    // still holding its previous value.
    ASSERT_EQ(w.rc, 0);
    ASSERT_EQ(w.type, 0xB3);
    void* area = nullptr;
    ASSERT_EQ(omf_parse_record(0xB3, w.body.data(), static_cast<uint32_t>(w.body.size()), &area), 0);
    // The new area is decoded before the old one is released, and names_ changes last. If decoding
    // fails, names_ still points to an area that TearDown can release.
    omf_free_record(names_, 0xB3);
    names_ = area;
  }

  // Decodes a body from a guarded buffer through the dispatcher.
  static int parse(int type, const Bytes& body, void** out) {
    // The guarded pages are unmapped when parse returns. A decoded record therefore has to own its
    // bytes: one that still pointed into the body would fault when a test reads its fields or
    // writes it again.
    GuardedBody g(body);
    return omf_parse_record(type, g.data(), g.size(), out);
  }

  // Owned by the fixture and replaced by load_debug_names; the names of version 3 records are
  // looked up in the area it holds.
  void* names_ = nullptr;
};

// ---- Writers and decoders agree on the exact layout ---------------------------

// Debug names are interned in order into a fresh area: "" is 0, then each
// new name at the next offset (a one-letter name takes 2 bytes).
struct LayoutCase {
  // Shown in the trace of a failing case, and also the key by which the omfdump test picks its
  // records, so a changed label has to be changed there too.
  const char* label;
  int type;
  // A plain function pointer, so the lambdas cannot capture: each builds its input inside the
  // call, and several tests can run the same case again.
  int (*write)(std::FILE*);
  // Expected body as hex text for hex(), without the record's framing; the spaces separate fields
  // for the reader.
  const char* body;
  bool open_end = false;  // any prefix of at least one byte is a valid body
};

// The part must be the structure that belongs to the kind, as void* hides a mismatch from the
// compiler. Pointers are stored as given, so the name and the part must outlive the call that
// writes the symbol. Kinds without a part pass nullptr.
OmfDebugSymbol symbol(uint8_t kind, uint32_t type, const char* name, void* part) {
  OmfDebugSymbol s{};
  s.kind = kind;
  s.type = type;
  s.name = name;
  s.part = part;
  return s;
}

// Numbers in the bodies are big-endian. A 0xB4 body opens with the kind (1 byte), the type (4) and
// the name offset (4), and what follows depends on the kind. The order of the cases matters to the
// omfdump test, which writes its selection in this order into one file, so moving a case shifts
// its name and file offsets.
std::vector<LayoutCase> layout_cases() {
  std::vector<LayoutCase> c;
  c.push_back({"debug start", 0xB0, [](std::FILE* f) { return omf_write_record_b0(f); }, ""});
  // The count comes first, then that many 4-byte values. 0xFFFFFFFF checks that a value with all
  // bits set passes through unchanged.
  c.push_back({"debug index", 0xB1,
               [](std::FILE* f) {
                 uint32_t v[] = {0x10, 0xFFFFFFFF};
                 return omf_write_record_b1(f, 2, v);
               },
               "00000002 00000010 FFFFFFFF"});
  c.push_back({"debug unit", 0xB2, [](std::FILE* f) { return omf_write_record_b2(f, 3, 0x25); },
               "00000003 00000025"});
  // The symbol's own name "f" is interned first, at offset 1, and takes 2 bytes with its
  // terminator, so "_f" lands at 3. A function ends with the flag byte, here 01.
  c.push_back({"function, external", 0xB4,
               [](std::FILE* f) {
                 OmfDebugLocation p{2, 1, 0x1000, nullptr, "_f", 1};
                 OmfDebugSymbol s = symbol(0, 0x80000001, "f", &p);
                 return omf_write_debug_info(f, &s);
               },
               "00 80000001 00000001 02 00000001 00001000 00000003 01"});
  // Storage 1 of a function has no section, value or name in the body; just the flag byte follows
  // the storage.
  c.push_back({"function, register", 0xB4,
               [](std::FILE* f) {
                 OmfDebugLocation p{1, 0, 0, nullptr, nullptr, 0};
                 OmfDebugSymbol s = symbol(0, 0x20, "g", &p);
                 return omf_write_debug_info(f, &s);
               },
               "00 00000020 00000001 01 00"});
  // Storage 4 writes the section and the value. A label has no flag byte at the end, unlike a
  // function.
  c.push_back({"label, static", 0xB4,
               [](std::FILE* f) {
                 OmfDebugLocation p{4, 1, 0x10, nullptr, nullptr, 0};
                 OmfDebugSymbol s = symbol(2, 0x80000000, "l", &p);
                 return omf_write_debug_info(f, &s);
               },
               "02 80000000 00000001 04 00000001 00000010"});
  // Same storage as the external function above but without the flag: 1 + 4 + 4 + 1 + 4 + 4 + 4 =
  // 22 bytes.
  c.push_back({"variable, external (22 bytes)", 0xB4,
               [](std::FILE* f) {
                 OmfDebugLocation p{2, 2, 0x44, nullptr, "_v", 0};
                 OmfDebugSymbol s = symbol(1, 0x20, "v", &p);
                 return omf_write_debug_info(f, &s);
               },
               "01 00000020 00000001 02 00000002 00000044 00000003"});
  // Storage 1 means something else for a variable than for a function: it carries a text, taken
  // from name and not from name2. "r" takes offsets 1 and 2, so "R4" is at 3.
  c.push_back({"variable, register", 0xB4,
               [](std::FILE* f) {
                 OmfDebugLocation p{1, 0, 0, "R4", nullptr, 0};
                 OmfDebugSymbol s = symbol(1, 0x20, "r", &p);
                 return omf_write_debug_info(f, &s);
               },
               "01 00000020 00000001 01 00000003"});
  c.push_back({"variable, other text", 0xB4,
               [](std::FILE* f) {
                 OmfDebugLocation p{8, 0, 0, "T", nullptr, 0};
                 OmfDebugSymbol s = symbol(1, 0x20, "w", &p);
                 return omf_write_debug_info(f, &s);
               },
               "01 00000020 00000001 08 00000003"});
  // Storage 3 takes its text from name2; the section and the value are not written.
  c.push_back({"parameter, internal", 0xB4,
               [](std::FILE* f) {
                 OmfDebugLocation p{3, 0, 0, nullptr, "ip", 0};
                 OmfDebugSymbol s = symbol(7, 0x21, "p", &p);
                 return omf_write_debug_info(f, &s);
               },
               "07 00000021 00000001 03 00000003"});
  // Storage 7 writes the value without a section. 0xFFFFFFF8 is the 32-bit pattern of -8 and must
  // come through with its high bits intact.
  c.push_back({"parameter, value", 0xB4,
               [](std::FILE* f) {
                 OmfDebugLocation p{7, 0, 0xFFFFFFF8, nullptr, nullptr, 0};
                 OmfDebugSymbol s = symbol(7, 0x21, "q", &p);
                 return omf_write_debug_info(f, &s);
               },
               "07 00000021 00000001 07 FFFFFFF8"});
  // Sub-kind 1 refers to a name by offset where sub-kinds 4 and 6 below carry counted bytes.
  c.push_back({"kind 3, name", 0xB4,
               [](std::FILE* f) {
                 OmfDebugKind3 p{5, 1, "k", 0, nullptr, 0};
                 OmfDebugSymbol s = symbol(3, 0, "c", &p);
                 return omf_write_debug_info(f, &s);
               },
               "03 00000000 00000001 05 01 00000003"});
  // The count of the bytes is a single byte, 02, and sub-kind 4 adds one more byte, 07, after
  // them.
  c.push_back({"kind 3, bytes and extra", 0xB4,
               [](std::FILE* f) {
                 uint8_t b[] = {0xAB, 0xCD};
                 OmfDebugKind3 p{9, 4, nullptr, 2, b, 7};
                 OmfDebugSymbol s = symbol(3, 0, "c", &p);
                 return omf_write_debug_info(f, &s);
               },
               "03 00000000 00000001 09 04 02 ABCD 07"});
  // Sub-kind 6 stops after its counted bytes, so the extra value 0 of the input does not appear.
  c.push_back({"kind 3, bytes", 0xB4,
               [](std::FILE* f) {
                 uint8_t b[] = {0x01};
                 OmfDebugKind3 p{0, 6, nullptr, 1, b, 0};
                 OmfDebugSymbol s = symbol(3, 0, "c", &p);
                 return omf_write_debug_info(f, &s);
               },
               "03 00000000 00000001 00 06 01 01"});
  // The 9 bytes common to all symbols plus one class byte make 10.
  c.push_back({"global (10 bytes)", 0xB4,
               [](std::FILE* f) {
                 OmfDebugGlobal p{2};
                 OmfDebugSymbol s = symbol(4, 0, "G", &p);
                 return omf_write_debug_info(f, &s);
               },
               "04 00000000 00000001 02"});
  // Form 2 writes both values, 4 and 3, and then a single byte, 5.
  c.push_back({"member, bit field", 0xB4,
               [](std::FILE* f) {
                 OmfDebugMember p{2, 4, 3, 5, nullptr, 0};
                 OmfDebugSymbol s = symbol(5, 0x22, "m", &p);
                 return omf_write_debug_info(f, &s);
               },
               "05 00000022 00000001 02 00000004 00000003 05"});
  // Form 3 writes the second value and then the name offset. The first value has no place in the
  // body and decodes as 0.
  c.push_back({"member, form 3", 0xB4,
               [](std::FILE* f) {
                 OmfDebugMember p{3, 0, 8, 0, "tag", 0};
                 OmfDebugSymbol s = symbol(5, 0x22, "m", &p);
                 return omf_write_debug_info(f, &s);
               },
               "05 00000022 00000001 03 00000008 00000003"});
  // Form 5 writes the name offset and then the last member of the structure, 9; the two values in
  // front are left out.
  c.push_back({"member, form 5", 0xB4,
               [](std::FILE* f) {
                 OmfDebugMember p{5, 0, 0, 0, "vb", 9};
                 OmfDebugSymbol s = symbol(5, 0x22, "m", &p);
                 return omf_write_debug_info(f, &s);
               },
               "05 00000022 00000001 05 00000003 00000009"});
  // Form 6 is form 5 without the name.
  c.push_back({"member, form 6", 0xB4,
               [](std::FILE* f) {
                 OmfDebugMember p{6, 0, 0, 0, nullptr, 0x11};
                 OmfDebugSymbol s = symbol(5, 0x22, "m", &p);
                 return omf_write_debug_info(f, &s);
               },
               "05 00000022 00000001 06 00000011"});
  // Form 7 writes the same two values as form 2 but no byte after them.
  c.push_back({"member, form 7", 0xB4,
               [](std::FILE* f) {
                 OmfDebugMember p{7, 1, 2, 0, nullptr, 0};
                 OmfDebugSymbol s = symbol(5, 0x22, "m", &p);
                 return omf_write_debug_info(f, &s);
               },
               "05 00000022 00000001 07 00000001 00000002"});
  // The expression is copied byte for byte behind a one-byte count, so the case needs no valid
  // expression beyond its length.
  c.push_back({"expression", 0xB4,
               [](std::FILE* f) {
                 uint8_t b[] = {0x07, 0x03, 0x20};
                 OmfDebugExpression p{3, b};
                 OmfDebugSymbol s = symbol(6, 0x23, "e", &p);
                 return omf_write_debug_info(f, &s);
               },
               "06 00000023 00000001 03 070320"});
  // A type has no part: the body ends after the common 9 bytes, and the null part is accepted.
  c.push_back({"type (9 bytes)", 0xB4,
               [](std::FILE* f) {
                 OmfDebugSymbol s = symbol(8, 0x24, "T", nullptr);
                 return omf_write_debug_info(f, &s);
               },
               "08 00000024 00000001"});
  // One byte, two 4-byte numbers and one byte, with no name besides the symbol's own.
  c.push_back({"kind 9", 0xB4,
               [](std::FILE* f) {
                 OmfDebugKind9 p{1, 0x12345678, 0xCAFE, 2};
                 OmfDebugSymbol s = symbol(9, 0x25, "b", &p);
                 return omf_write_debug_info(f, &s);
               },
               "09 00000025 00000001 01 12345678 0000CAFE 02"});
  c.push_back({"access", 0xC1,
               [](std::FILE* f) {
                 OmfDebugAccess x{2};
                 return omf_write_record_c1(f, &x);
               },
               "02"});
  c.push_back({"basic type", 0xC2,
               [](std::FILE* f) {
                 OmfDebugBasicType x{0x80000004, 4};
                 return omf_write_record_c2(f, &x);
               },
               "80000004 04"});
  c.push_back({"member type start", 0xC3,
               [](std::FILE* f) {
                 OmfDebugMemberType x{0, 0x30, 8, 1};
                 return omf_write_record_c3(f, &x);
               },
               "00 00000030 00000008 01"});
  // An end record is the kind byte alone. The member type, include, parameters and configuration
  // records all follow this pattern, so their decoders must look at the kind before asking for
  // more bytes.
  c.push_back({"member type end (1 byte)", 0xC3,
               [](std::FILE* f) {
                 OmfDebugMemberType x{1, 0, 0, 0};
                 return omf_write_record_c3(f, &x);
               },
               "01"});
  // With both keyword bytes set to 1 the 4-byte value follows them; in the next case both are 0
  // and the body ends after them.
  c.push_back({"inherit with value", 0xC4,
               [](std::FILE* f) {
                 OmfDebugInherit x{0x31, 1, 1, 0x10};
                 return omf_write_record_c4(f, &x);
               },
               "00000031 01 01 00000010"});
  c.push_back({"inherit", 0xC4,
               [](std::FILE* f) {
                 OmfDebugInherit x{0x31, 0, 0, 0};
                 return omf_write_record_c4(f, &x);
               },
               "00000031 00 00"});
  c.push_back({"using", 0xC5,
               [](std::FILE* f) {
                 OmfDebugUsing x{2, "ns", 7};
                 return omf_write_record_c5(f, &x);
               },
               "02 00000001 00000007"});
  // The kind, a 4-byte value, the number of pairs, then the pairs: (0, 9) and (1, 3) take 8 bytes
  // each.
  c.push_back({"array", 0xC6,
               [](std::FILE* f) {
                 OmfDebugArrayBound b[] = {{0, 9}, {1, 3}};
                 OmfDebugArray x{0, 0x40, 2, b};
                 return omf_write_record_c6(f, &x);
               },
               "00 00000040 00000002 00000000 00000009 00000001 00000003"});
  c.push_back({"array, kind 1", 0xC6,
               [](std::FILE* f) {
                 OmfDebugArrayBound b[] = {{0, 1}};
                 OmfDebugArray x{1, 0, 1, b};
                 return omf_write_record_c6(f, &x);
               },
               "01 00000000 00000001 00000000 00000001"});
  c.push_back({"member pointer", 0xC7,
               [](std::FILE* f) {
                 OmfDebugMemberPointer x{0x41};
                 return omf_write_record_c7(f, &x);
               },
               "00000041"});
  c.push_back({"pointer", 0xC8, [](std::FILE* f) { return omf_write_record_c8(f); }, ""});
  c.push_back({"reference", 0xC9, [](std::FILE* f) { return omf_write_record_c9(f); }, ""});
  c.push_back({"qualifier", 0xCA,
               [](std::FILE* f) {
                 OmfDebugQualifier x{8};
                 return omf_write_record_ca(f, &x);
               },
               "08"});
  c.push_back({"include start", 0xCC,
               [](std::FILE* f) {
                 OmfDebugInclude x{0, 2, 14};
                 return omf_write_record_cc(f, &x);
               },
               "00 00000002 0000000E"});
  c.push_back({"include end", 0xCC,
               [](std::FILE* f) {
                 OmfDebugInclude x{1, 0, 0};
                 return omf_write_record_cc(f, &x);
               },
               "01"});
  // "N" is interned first and takes offsets 1 and 2, so the text "10" is at 3.
  c.push_back({"define", 0xCD,
               [](std::FILE* f) {
                 OmfDebugDefine x{0, 12, "N", "10"};
                 return omf_write_record_cd(f, &x);
               },
               "00 0000000C 00000001 00000003"});
  // Kind 1 has no text: the second offset is missing from the body, not written as 0, so the null
  // pointer is never looked up.
  c.push_back({"undefine", 0xCD,
               [](std::FILE* f) {
                 OmfDebugDefine x{1, 13, "N", nullptr};
                 return omf_write_record_cd(f, &x);
               },
               "01 0000000D 00000001"});
  c.push_back({"access declaration", 0xCE,
               [](std::FILE* f) {
                 OmfDebugAccessDecl x{"A::f", 1};
                 return omf_write_record_ce(f, &x);
               },
               "00000001 00000001"});
  // A friend is named by one thing: kind 0 writes the type number, kind 1 in the next case writes
  // a name offset in the same place.
  c.push_back({"friend class", 0xCF,
               [](std::FILE* f) {
                 OmfDebugFriend x{0, 0x50, nullptr};
                 return omf_write_record_cf(f, &x);
               },
               "00 00000050"});
  c.push_back({"friend function", 0xCF,
               [](std::FILE* f) {
                 OmfDebugFriend x{1, 0, "fr"};
                 return omf_write_record_cf(f, &x);
               },
               "01 00000001"});
  c.push_back({"parameters start", 0xD0,
               [](std::FILE* f) {
                 OmfDebugParams x{0, 3, 1};
                 return omf_write_record_d0(f, &x);
               },
               "00 00000003 01"});
  c.push_back({"parameters end", 0xD0,
               [](std::FILE* f) {
                 OmfDebugParams x{1, 0, 0};
                 return omf_write_record_d0(f, &x);
               },
               "01"});
  // After the form come the value and the address, then the count and the list of addresses, then
  // one byte and the last address.
  c.push_back({"configuration, form 1", 0xD2,
               [](std::FILE* f) {
                 uint32_t a[] = {0x104, 0x108};
                 OmfDebugConfig x{0, 1, 5, 0x100, 2, a, 0, 0x120};
                 return omf_write_record_d2(f, &x);
               },
               "00 01 00000005 00000100 00000002 00000104 00000108 00 00000120"});
  // Form 2 has no list, and its count field is absent, not 0. The last address is present although
  // the byte before it is 1; generation 1 differs in this.
  c.push_back({"configuration, form 2", 0xD2,
               [](std::FILE* f) {
                 OmfDebugConfig x{0, 2, 6, 0x200, 0, nullptr, 1, 0x220};
                 return omf_write_record_d2(f, &x);
               },
               "00 02 00000006 00000200 01 00000220"});
  c.push_back({"configuration end", 0xD2,
               [](std::FILE* f) {
                 OmfDebugConfig x{1, 0, 0, 0, 0, nullptr, 0, 0};
                 return omf_write_record_d2(f, &x);
               },
               "01"});
  // "main" takes 5 bytes from offset 1, so "_main" is at 6.
  c.push_back({"function", 0xD4,
               [](std::FILE* f) {
                 OmfDebugFunction x{"main", "_main", 0x400};
                 return omf_write_record_d4(f, &x);
               },
               "00000001 00000006 00000400"});
  // The body gives the number of entries but not of groups. The second entry shows the optional
  // part: 0x83 is bit 7 set together with kind 3, and 0xA5 packs the nibbles 0xA and 5; entries
  // without it have a single 00. Positions are computed by the writer: section 0 offsets 0 and
  // 0x10 rank 0 and 1, and section 1 offset 0x20 ranks 2.
  c.push_back({"line table", 0xD8,
               [](std::FILE* f) {
                 OmfLineEntry e[] = {{1, 4, 0, 0x10, 0, 0, 0, 0, 0},
                                     {1, 9, 0, 0x00, 1, 3, 0xA, 0x5, 0},
                                     {2, 1, 1, 0x20, 0, 0, 0, 0, 0}};
                 OmfLineGroup g[] = {{1, 2}, {2, 1}};
                 OmfLineTable t{3, 2, 0, e, g};
                 return omf_write_record_d8(f, &t);
               },
               "00000003"
               " 00000001 00000002"
               "  00000004 00000000 00000010 00 00000001"
               "  00000009 00000000 00000000 83 A5 00000000"
               " 00000002 00000001"
               "  00000001 00000001 00000020 00 00000002"});
  // The values 1 and 2 share the first byte as nibbles, giving 0x12. No length is stored and the
  // text runs to the end of the body, so a body cut after its first byte is still a valid, shorter
  // note.
  c.push_back({"note", 0xF0,
               [](std::FILE* f) {
                 uint8_t b[] = {'h', 'i'};
                 OmfNote x{1, 2, 2, b};
                 return omf_write_record_f0(f, &x);
               },
               "12 6869", true});
  return c;
}

// The comparison with the expected body checks the writer alone. Writing the decoded record again
// then checks the decoder, because a field swapped or lost on the way would change the second
// body.
TEST_F(OmfDebugTest, WritersProduceTheLayoutAndDecodersReadItBack) {
  for (const LayoutCase& c : layout_cases()) {
    SCOPED_TRACE(c.label);
    omf_open_debug_name_area();  // each case interns its names from offset 1
    WrittenRecord w = write_one(c.write);
    ASSERT_EQ(w.rc, 0);
    EXPECT_EQ(w.type, c.type);
    EXPECT_EQ(to_hex(w.body), to_hex(hex(c.body)));

    // Comes after the writer, which interns the names as it writes; the decoder could not resolve
    // the offsets in the body otherwise.
    load_debug_names();
    void* rec = nullptr;
    ASSERT_EQ(parse(c.type, w.body, &rec), 0);
    // Writing the decoded form again gives the same body: every field was
    // decoded into the place its writer takes it from.
    WrittenRecord again = write_one([&](std::FILE* f) { return write_decoded(f, c.type, rec); });
    EXPECT_EQ(again.rc, 0);
    // This also relies on a name interned a second time keeping its first offset, as the area is
    // still open from the first write.
    EXPECT_EQ(to_hex(again.body), to_hex(w.body));
    EXPECT_EQ(omf_free_record(rec, c.type), 0);
  }
}

// Feeds each body cut at every length below its own: the 9-byte type symbol is tried with 0 to 8
// bytes. Records with an empty body have nothing to cut and pass through without a check. The
// guarded buffer turns a read beyond the cut into a fault.
TEST_F(OmfDebugTest, TruncatedBodiesAreMalformed) {
  for (const LayoutCase& c : layout_cases()) {
    SCOPED_TRACE(c.label);
    omf_open_debug_name_area();
    WrittenRecord w = write_one(c.write);
    ASSERT_EQ(w.rc, 0);
    load_debug_names();
    // For an open-ended body just the length 0 is tried, since any longer prefix decodes.
    size_t last = c.open_end ? 1 : w.body.size();
    for (size_t n = 0; n < last; ++n) {
      SCOPED_TRACE(n);
      // Starts as a non-null value, so the null seen afterwards proves that the decoder cleared
      // the output on failure.
      void* rec = reinterpret_cast<void*>(1);
      EXPECT_EQ(parse(c.type, Bytes(w.body.begin(), w.body.begin() + n), &rec), OMF_ERR_MALFORMED);
      EXPECT_EQ(rec, nullptr);
    }
  }
}

// ---- Decoded fields -------------------------------------------------------------

TEST_F(OmfDebugTest, DecodedSymbolFields) {
  // Checks by field name what the round trip cannot show: a decoder and a writer that swapped the
  // same two fields would still agree with each other.
  omf_open_debug_name_area();
  OmfDebugLocation loc{3, 0, 0, nullptr, "ip", 0};
  OmfDebugSymbol par = symbol(7, 0x21, "p", &loc);
  OmfDebugMember mem{3, 0, 8, 0, "tag", 0};
  OmfDebugSymbol m = symbol(5, 0x22, "m", &mem);
  WrittenRecord wp = write_one([&](std::FILE* f) { return omf_write_debug_info(f, &par); });
  WrittenRecord wm = write_one([&](std::FILE* f) { return omf_write_debug_info(f, &m); });
  // Loaded once after both writers, so a single area holds the names of both records: "p", "ip",
  // "m" and "tag".
  load_debug_names();

  void* rec = nullptr;
  ASSERT_EQ(parse(0xB4, wp.body, &rec), 0);
  auto* s = static_cast<OmfDebugSymbol*>(rec);
  EXPECT_EQ(s->kind, 7);
  EXPECT_EQ(s->type, 0x21u);
  EXPECT_STREQ(s->name, "p");
  EXPECT_EQ(s->location->storage, 3);
  // The text of storage 3 belongs in name2, and the unused name must be null, not an empty string.
  EXPECT_EQ(s->location->name, nullptr);
  EXPECT_STREQ(s->location->name2, "ip");
  omf_free_record(rec, 0xB4);

  ASSERT_EQ(parse(0xB4, wm.body, &rec), 0);
  s = static_cast<OmfDebugSymbol*>(rec);
  EXPECT_EQ(s->member->form, 3);
  // Form 3 has no room for the first value, so the decoder has to leave it at 0.
  EXPECT_EQ(s->member->value1, 0u);
  EXPECT_EQ(s->member->value2, 8u);
  EXPECT_STREQ(s->member->name, "tag");
  omf_free_record(rec, 0xB4);
}

// The 8-byte body holds two numbers, yet three fields are checked: 0xFFFFFFFF in marker comes from
// the decoder. In version 2 the body is the unit alone and the other two fields are 0.
TEST_F(OmfDebugTest, DebugUnitMarkerAndTypeOnlyInFormatVersion3) {
  void* rec = nullptr;
  ASSERT_EQ(parse(0xB2, hex("00000003 00000025"), &rec), 0);
  auto* u = static_cast<OmfDebugUnit*>(rec);
  EXPECT_EQ(u->unit, 3u);
  EXPECT_EQ(u->marker, 0xFFFFFFFFu);
  EXPECT_EQ(u->max_type, 0x25u);
  omf_free_record(rec, 0xB2);

  // Level 2 of version 2 already has the 4-byte counts, but the debug unit still has its short
  // form: this record depends on the version and not on the level.
  set_version(2, 2);
  ASSERT_EQ(parse(0xB2, hex("00000004"), &rec), 0);
  u = static_cast<OmfDebugUnit*>(rec);
  EXPECT_EQ(u->unit, 4u);
  EXPECT_EQ(u->marker, 0u);
  EXPECT_EQ(u->max_type, 0u);
  omf_free_record(rec, 0xB2);
}

// Counts and parameter values are 4 bytes in the recent layout (version 3,
// or version 2 at level 2 and above) and 1 byte before it.
TEST_F(OmfDebugTest, RecentLayoutSelectsCountWidths) {
  // Each row gives the same logical records in the width its version and level call for, so one
  // set of checks serves all rows. A wrong width would shift the fields that follow the count.
  struct Case {
    uint32_t version, level;
    const char* params;  // 0xD0 start with value 3 and form 1
    const char* array;   // 0xC6 with one pair (1, 2)
  };
  // The rows 2.1 and 2.2 sit on both sides of the boundary. Row 1.5 shows that a high level does
  // not make version 1 recent, and row 3.1 that version 3 is recent even at level 1. The pair
  // values stay 4 bytes wide in all rows.
  const Case cases[] = {
      {2, 1, "00 03 01", "00 00000000 01 00000001 00000002"},
      {2, 2, "00 00000003 01", "00 00000000 00000001 00000001 00000002"},
      {3, 1, "00 00000003 01", "00 00000000 00000001 00000001 00000002"},
      {1, 5, "00 03 01", "00 00000000 01 00000001 00000002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << "." << c.level);
    set_version(c.version, c.level);
    void* rec = nullptr;
    ASSERT_EQ(parse(0xD0, hex(c.params), &rec), 0);
    auto* p = static_cast<OmfDebugParams*>(rec);
    EXPECT_EQ(p->value, 3u);
    EXPECT_EQ(p->form, 1);
    omf_free_record(rec, 0xD0);

    ASSERT_EQ(parse(0xC6, hex(c.array), &rec), 0);
    auto* a = static_cast<OmfDebugArray*>(rec);
    // An ASSERT, because the lines below read pairs[0].
    ASSERT_EQ(a->count, 1u);
    EXPECT_EQ(a->pairs[0].first, 1u);
    EXPECT_EQ(a->pairs[0].second, 2u);
    omf_free_record(rec, 0xC6);
  }
}

// Before format version 3 debug names are offsets into the name area.
TEST_F(OmfDebugTest, DebugNamesOfOlderModulesComeFromTheNameArea) {
  // The name goes into the ordinary name area and no debug-name area is loaded, so a decoder
  // looking in the wrong one could not find "old".
  set_version(2, 1);
  uint32_t off = 0;
  ASSERT_EQ(omf_intern_name("old", &off), 0);
  WrittenRecord area = write_one(omf_write_name_area);
  void* na = nullptr;
  ASSERT_EQ(omf_parse_record(0x82, area.body.data(), static_cast<uint32_t>(area.body.size()), &na), 0);

  Bytes body = hex("00000000 00000000");
  // Byte 3 is the low byte of the big-endian name offset, so the offset must be below 256, which
  // it is for the first name of a small area.
  body[3] = static_cast<uint8_t>(off);
  void* rec = nullptr;
  ASSERT_EQ(parse(0xCE, body, &rec), 0);
  EXPECT_STREQ(static_cast<OmfDebugAccessDecl*>(rec)->name, "old");
  omf_free_record(rec, 0xCE);
  omf_free_record(na, 0x82);
}

// ---- Line table order ---------------------------------------------------------

TEST_F(OmfDebugTest, LineTableIsGroupedByFileSortedByLineAndRankedByOffset) {
  // Offsets and lines are compared unsigned: 0x80000000 comes last.
  OmfLineEntry e[] = {
      {2, 0x80000000, 0, 0x30, 0, 0, 0, 0, 99},
      {1, 11, 0, 0x10, 0, 0, 0, 0, 99},
      {2, 5, 0, 0x20, 0, 0, 0, 0, 99},
      {1, 3, 0, 0x80000000, 0, 0, 0, 0, 99},
      {1, 7, 0, 0x20, 0, 0, 0, 0, 99},  // same offset as file 2 line 5: file 1 ranks first
  };
  // The counts add up to the 5 entries, but the groups stand in the order 2, 1 and the entries of
  // the two files are mixed: the writer has to sort both.
  OmfLineGroup g[] = {{2, 2}, {1, 3}};
  OmfLineTable t{5, 2, 0, e, g};
  WrittenRecord w = write_one([&](std::FILE* f) { return omf_write_record_d8(f, &t); });
  ASSERT_EQ(w.rc, 0);
  EXPECT_EQ(e[0].position, 99u);  // the caller's table is left as it was

  void* rec = nullptr;
  ASSERT_EQ(parse(0xD8, w.body, &rec), 0);
  auto* r = static_cast<OmfLineTable*>(rec);
  ASSERT_EQ(r->count, 5u);
  // The body does not store this number; the decoder finds it by taking groups until all 5 entries
  // are used.
  ASSERT_EQ(r->group_count, 2u);
  EXPECT_EQ(r->marker, 0xFFFFFFFFu);
  EXPECT_EQ(r->groups[0].file, 1u);
  EXPECT_EQ(r->groups[0].count, 3u);
  EXPECT_EQ(r->groups[1].file, 2u);
  EXPECT_EQ(r->groups[1].count, 2u);
  // Positions follow the offsets: 0x10 is 0, the two entries at 0x20 are 1 and 2 with file 1
  // first, 0x30 is 3 and 0x80000000 is 4. A signed comparison would rank 0x80000000 first and give
  // its entry position 0.
  struct Want {
    uint32_t file, line, offset, position;
  };
  const Want want[] = {
      {1, 3, 0x80000000, 4}, {1, 7, 0x20, 1}, {1, 11, 0x10, 0}, {2, 5, 0x20, 2}, {2, 0x80000000, 0x30, 3},
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r->entries[i].file, want[i].file);
    EXPECT_EQ(r->entries[i].line, want[i].line);
    EXPECT_EQ(r->entries[i].offset, want[i].offset);
    EXPECT_EQ(r->entries[i].position, want[i].position);
  }
  omf_free_record(rec, 0xD8);
}

// The group counts must add up to the number of entries, in both directions: the writer is given
// groups that cover too few, the decoder a group that claims too many.
TEST_F(OmfDebugTest, LineTableGroupsMustCoverTheEntries) {
  OmfLineEntry e[2] = {};
  OmfLineGroup g[] = {{1, 1}};
  OmfLineTable t{2, 1, 0, e, g};
  // One group of 1 for 2 entries: the second entry would belong to no group, so the writer refuses
  // the table.
  EXPECT_EQ(write_one([&](std::FILE* f) { return omf_write_record_d8(f, &t); }).rc, OMF_ERR_GENERAL);

  // A group whose count runs past N, although the body holds both entries.
  void* rec = nullptr;
  EXPECT_EQ(parse(0xD8, hex("00000001 00000001 00000002"
                            " 00000001 00000000 00000000 00 00000000"
                            " 00000002 00000000 00000004 00 00000001"),
                  &rec),
            OMF_ERR_MALFORMED);
  EXPECT_EQ(rec, nullptr);
}

// ---- Malformed bodies and refused kinds -----------------------------------------

TEST_F(OmfDebugTest, BadBodiesAreRefused) {
  // The expected code is part of each case. OMF_ERR_MALFORMED is for a body that does not follow
  // the layout; OMF_ERR_GENERAL is for names outside the area and for configuration forms 3 and 4.
  struct Case {
    const char* label;
    int type;
    const char* body;
    int rc;
  };
  // The counts are chosen so that 32-bit products wrap: 0x40000001 addresses of 4 bytes come to 4,
  // and 0x20000000 pairs of 8 bytes come to 0, which would both seem to fit. A length check must
  // not multiply in 32 bits. Form 5 differs from forms 3 and 4 in its result.
  const Case cases[] = {
      {"symbol kind 10", 0xB4, "0A 00000000 00000000", OMF_ERR_MALFORMED},
      {"symbol name outside the area", 0xB4, "08 00000000 00000100", OMF_ERR_GENERAL},
      {"define second name outside the area", 0xCD, "00 00000000 00000000 00001000", OMF_ERR_GENERAL},
      {"parameters kind 2", 0xD0, "02", OMF_ERR_MALFORMED},
      {"configuration kind 2", 0xD2, "02", OMF_ERR_MALFORMED},
      {"configuration form 3", 0xD2, "00 03 00000000 00000000 00 00000000", OMF_ERR_GENERAL},
      {"configuration form 4", 0xD2, "00 04 00000000 00000000 00 00000000", OMF_ERR_GENERAL},
      {"configuration form 5", 0xD2, "00 05 00000000 00000000 00 00000000", OMF_ERR_MALFORMED},
      {"configuration count past the body", 0xD2, "00 01 00000000 00000000 40000001 00 00000000",
       OMF_ERR_MALFORMED},
      {"index count past the body", 0xB1, "FFFFFFFF 00000000", OMF_ERR_MALFORMED},
      {"array count past the body", 0xC6, "00 00000000 20000000 00000000 00000000", OMF_ERR_MALFORMED},
      {"line count past the body", 0xD8, "FFFFFFFF 00000001 FFFFFFFF", OMF_ERR_MALFORMED},
      {"kind 3 bytes past the body", 0xB4, "03 00000000 00000000 00 02 05 0102", OMF_ERR_MALFORMED},
      {"expression bytes past the body", 0xB4, "06 00000000 00000000 FF", OMF_ERR_MALFORMED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    load_debug_names();  // just the empty name
    // Non-null beforehand, so that a decoder which leaves the output untouched on failure is
    // noticed.
    void* rec = reinterpret_cast<void*>(1);
    EXPECT_EQ(parse(c.type, hex(c.body), &rec), c.rc);
    EXPECT_EQ(rec, nullptr);
  }
}

// After a module header of address width 0 (which the reader refuses, but
// a caller may still decode with the width it had), a count of values of no
// size is refused before anything is allocated for it.
TEST_F(OmfDebugTest, CountsOfWidthZeroValuesAreRefused) {
  // With a width of 0 any count needs 0 bytes, so a comparison with the bytes left in the body
  // would accept 0xFFFFFFFF entries. The width itself has to be checked. It is set directly in the
  // state, and SetUp restores it for the next test.
  omf_detail::state().address_width = 0;
  load_debug_names();
  const struct {
    const char* label;
    int type;
    const char* body;
  } cases[] = {
      {"configuration addresses", 0xD2, "00 01 00000000 FFFFFFFF 00"},
      {"array bounds", 0xC6, "00 FFFFFFFF 00000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    void* rec = reinterpret_cast<void*>(1);
    EXPECT_EQ(parse(c.type, hex(c.body), &rec), OMF_ERR_MALFORMED);
    EXPECT_EQ(rec, nullptr);
  }
}

TEST_F(OmfDebugTest, WritersRefuseKindsTheLayoutDoesNotAllow) {
  // Kind 10 is the first value past the known kinds 0 to 9.
  OmfDebugSymbol s = symbol(10, 0, "x", nullptr);
  OmfDebugParams p{2, 0, 0};
  // Form 3 is refused with the same code on writing as on reading.
  OmfDebugConfig c3{0, 3, 0, 0, 0, nullptr, 0, 0};
  OmfDebugConfig k2{2, 1, 0, 0, 0, nullptr, 0, 0};
  // All four writers share one stream, so the single position check at the end covers them all: a
  // writer that put out its framing before checking the kind would move the position.
  std::FILE* f = std::tmpfile();
  EXPECT_EQ(omf_write_debug_info(f, &s), OMF_ERR_GENERAL);
  EXPECT_EQ(omf_write_record_d0(f, &p), OMF_ERR_GENERAL);
  EXPECT_EQ(omf_write_record_d2(f, &c3), OMF_ERR_GENERAL);
  EXPECT_EQ(omf_write_record_d2(f, &k2), OMF_ERR_GENERAL);
  EXPECT_EQ(std::ftell(f), 0);  // nothing written
  std::fclose(f);
}

// ---- Generation 1 -----------------------------------------------------------------

// Generation-1 bodies: u16 numbers, inline names, and type numbers below 16
// marked with bit 31 once decoded.
TEST_F(OmfDebugTest, GenerationOneRecords) {
  // Changes which type codes the dispatcher accepts: the records below use 0x32 to 0x58, and 0xB4,
  // valid in the other tests, is malformed at the end.
  omf_set_generation(1);
  set_version(1, 0);
  void* rec = nullptr;

  // Variable, storage 2: section u16, value, second name inline.
  ASSERT_EQ(parse(0x34, hex("01 0005 01 76 02 0003 00000044 02 5F76"), &rec), 0);
  // Traced through the body: kind 01, type 0005, name 01 76 (length 1, "v"), storage 02, section
  // 0003, value 00000044, second name 02 5F76 (length 2, "_v").
  auto* s = static_cast<OmfDebugSymbol*>(rec);
  // 5 is below 16, so the decoder sets bit 31, which gives 0x80000005.
  EXPECT_EQ(s->type, 0x80000005u);
  EXPECT_STREQ(s->name, "v");
  EXPECT_EQ(s->location->section, 3u);
  EXPECT_EQ(s->location->value, 0x44u);
  EXPECT_STREQ(s->location->name2, "_v");
  omf_free_record(rec, 0x34);

  // Parameter, storage 7: no value in generation 1; type 16 stays unmarked.
  ASSERT_EQ(parse(0x34, hex("07 0010 01 70 07"), &rec), 0);
  s = static_cast<OmfDebugSymbol*>(rec);
  // 16 is the first number that is not marked.
  EXPECT_EQ(s->type, 0x10u);
  EXPECT_EQ(s->location->storage, 7);
  omf_free_record(rec, 0x34);

  // Member of form 4: both values and nothing else.
  ASSERT_EQ(parse(0x34, hex("05 0020 01 6D 04 00000001 00000002"), &rec), 0);
  s = static_cast<OmfDebugSymbol*>(rec);
  EXPECT_EQ(s->member->value1, 1u);
  EXPECT_EQ(s->member->value2, 2u);
  EXPECT_EQ(s->member->name, nullptr);
  omf_free_record(rec, 0x34);

  ASSERT_EQ(parse(0x42, hex("0F 04"), &rec), 0);
  // The type is a single byte in this record, and 15 is the highest number that gets the mark.
  EXPECT_EQ(static_cast<OmfDebugBasicType*>(rec)->type, 0x8000000Fu);
  EXPECT_EQ(static_cast<OmfDebugBasicType*>(rec)->size, 4);
  omf_free_record(rec, 0x42);

  ASSERT_EQ(parse(0x43, hex("00 0002 00000008 01"), &rec), 0);
  // Type 2 is marked in the same way although it is stored in 2 bytes here.
  EXPECT_EQ(static_cast<OmfDebugMemberType*>(rec)->type, 0x80000002u);
  omf_free_record(rec, 0x43);
  ASSERT_EQ(parse(0x43, hex("01"), &rec), 0);
  EXPECT_EQ(static_cast<OmfDebugMemberType*>(rec)->type, 0u);  // an end carries no type
  omf_free_record(rec, 0x43);

  ASSERT_EQ(parse(0x32, hex("0007"), &rec), 0);
  EXPECT_EQ(static_cast<OmfDebugUnit*>(rec)->unit, 7u);
  omf_free_record(rec, 0x32);

  // Configuration: the last address only when the byte before it is 0.
  ASSERT_EQ(parse(0x52, hex("00 02 0006 00000200 01"), &rec), 0);
  // Form 2 with the byte 1: the body stops there. The 0xD2 record of the same form has a last
  // address after its byte 1.
  EXPECT_EQ(static_cast<OmfDebugConfig*>(rec)->value, 6u);
  EXPECT_EQ(static_cast<OmfDebugConfig*>(rec)->byte, 1);
  omf_free_record(rec, 0x52);
  ASSERT_EQ(parse(0x52, hex("00 01 0006 00000200 01 00000204 00 00000220"), &rec), 0);
  // Form 1 has a one-byte count in this generation: 01, then the single address 0x204, then the
  // byte 0, which is why 0x220 follows.
  EXPECT_EQ(static_cast<OmfDebugConfig*>(rec)->addresses[0], 0x204u);
  EXPECT_EQ(static_cast<OmfDebugConfig*>(rec)->last_address, 0x220u);
  omf_free_record(rec, 0x52);

  ASSERT_EQ(parse(0x54, hex("04 6D61696E 00 00000400"), &rec), 0);
  EXPECT_STREQ(static_cast<OmfDebugFunction*>(rec)->name1, "main");
  // A stored length of 0 gives an empty string, not a null pointer.
  EXPECT_STREQ(static_cast<OmfDebugFunction*>(rec)->name2, "");
  EXPECT_EQ(static_cast<OmfDebugFunction*>(rec)->address, 0x400u);
  omf_free_record(rec, 0x54);

  // Line table: u16 numbers, no flag byte, no position.
  ASSERT_EQ(parse(0x58, hex("0002 0001 0002 000A 0000 00000010 000B 0000 00000014"), &rec), 0);
  auto* t = static_cast<OmfLineTable*>(rec);
  ASSERT_EQ(t->count, 2u);
  EXPECT_EQ(t->entries[1].line, 11u);
  EXPECT_EQ(t->entries[1].offset, 0x14u);
  // The marker is 0 here and 0xFFFFFFFF for the version 3 table tested above.
  EXPECT_EQ(t->marker, 0u);
  omf_free_record(rec, 0x58);

  // Generation-2 codes are not debug records of generation 1.
  EXPECT_EQ(parse(0xB4, hex("08 00000000 00000000"), &rec), OMF_ERR_MALFORMED);
}

// ---- omfdump prints the decoded records ---------------------------------------

const char kDumpGolden[] =
    "00000000 81 file header, 16 bytes\n"
    "  version 3 level 1 revision 5 producer 03 02 03 07 00 FF\n"
    "00000010 B3 debug-name area, 61 bytes\n"
    "  size 55\n"
    "  @0 \"\"\n"
    "  @1 \"f\"\n"
    "  @3 \"_f\"\n"
    "  @6 \"l\"\n"
    "  @8 \"r\"\n"
    "  @10 \"R4\"\n"
    "  @13 \"c\"\n"
    "  @15 \"G\"\n"
    "  @17 \"m\"\n"
    "  @19 \"vb\"\n"
    "  @22 \"e\"\n"
    "  @24 \"T\"\n"
    "  @26 \"b\"\n"
    "  @28 \"ns\"\n"
    "  @31 \"N\"\n"
    "  @33 \"10\"\n"
    "  @36 \"A::f\"\n"
    "  @41 \"fr\"\n"
    "  @44 \"main\"\n"
    "  @49 \"_main\"\n"
    "0000004D B0 debug start, 6 bytes\n"
    "00000053 B1 debug index, 18 bytes\n"
    "  count 2\n"
    "  [0] 0x00000010\n"
    "  [1] 0xFFFFFFFF\n"
    "00000065 B2 debug unit, 14 bytes\n"
    "  unit 3 marker 0xFFFFFFFF max-type 0x00000025\n"
    "00000073 B4 debug symbol, 29 bytes\n"
    "  kind 0 (F) type 0x80000001 name \"f\"\n"
    "  storage 2 (E) section 1 value 0x00001000 name2 \"_f\" flag 1\n"
    "00000090 B4 debug symbol, 24 bytes\n"
    "  kind 2 (L) type 0x80000000 name \"l\"\n"
    "  storage 4 (S) section 1 value 0x00000010\n"
    "000000A8 B4 debug symbol, 20 bytes\n"
    "  kind 1 (V) type 0x00000020 name \"r\"\n"
    "  storage 1 (R) text \"R4\"\n"
    "000000BC B4 debug symbol, 21 bytes\n"
    "  kind 3 type 0x00000000 name \"c\"\n"
    "  byte 9 sub-kind 4 bytes 2 (AB CD) extra 7\n"
    "000000D1 B4 debug symbol, 16 bytes\n"
    "  kind 4 (G) type 0x00000000 name \"G\"\n"
    "  class 2\n"
    "000000E1 B4 debug symbol, 24 bytes\n"
    "  kind 5 (M) type 0x00000022 name \"m\"\n"
    "  form 5 (V) name \"vb\" value4 0x00000009\n"
    "000000F9 B4 debug symbol, 19 bytes\n"
    "  kind 6 (E) type 0x00000023 name \"e\"\n"
    "  bytes 3 (07 03 20)\n"
    "0000010C B4 debug symbol, 15 bytes\n"
    "  kind 8 (Y) type 0x00000024 name \"T\"\n"
    "0000011B B4 debug symbol, 25 bytes\n"
    "  kind 9 (B) type 0x00000025 name \"b\"\n"
    "  byte 1 number 305419896 value 0x0000CAFE byte 2\n"
    "00000134 C1 debug access, 7 bytes\n"
    "  access 2\n"
    "0000013B C2 debug basic type, 11 bytes\n"
    "  type 0x80000004 size 4\n"
    "00000146 C3 debug member type, 16 bytes\n"
    "  start type 0x00000030 value 0x00000008 class 1\n"
    "00000156 C3 debug member type, 7 bytes\n"
    "  end (kind 1)\n"
    "0000015D C4 debug inheritance, 16 bytes\n"
    "  base 0x00000031 keywords 1 1 value 0x00000010\n"
    "0000016D C5 debug using, 15 bytes\n"
    "  keyword 2 name \"ns\" value 7\n"
    "0000017C C6 debug array, 31 bytes\n"
    "  kind 0 value 0x00000040 count 2\n"
    "  [0] 0x00000000 0x00000009\n"
    "  [1] 0x00000001 0x00000003\n"
    "0000019B C7 debug member pointer, 10 bytes\n"
    "  value 0x00000041\n"
    "000001A5 C8 debug pointer, 6 bytes\n"
    "000001AB C9 debug reference, 6 bytes\n"
    "000001B1 CA debug type qualifier, 7 bytes\n"
    "  qualifier 8\n"
    "000001B8 CC debug include, 15 bytes\n"
    "  start values 2 14\n"
    "000001C7 CD debug define, 19 bytes\n"
    "  kind 0 value 12 name \"N\" text \"10\"\n"
    "000001DA CE debug access declaration, 14 bytes\n"
    "  name \"A::f\" value 1\n"
    "000001E8 CF debug friend, 11 bytes\n"
    "  kind 1 name \"fr\"\n"
    "000001F3 D0 debug function parameters, 12 bytes\n"
    "  start value 3 form 1\n"
    "000001FF D2 debug configuration, 33 bytes\n"
    "  start form 1 value 5 address 0x00000100 count 2 byte 0 last 0x00000120\n"
    "  [0] 0x00000104\n"
    "  [1] 0x00000108\n"
    "00000220 D2 debug configuration, 7 bytes\n"
    "  end (kind 1)\n"
    "00000227 D4 debug function, 18 bytes\n"
    "  name \"main\" name2 \"_main\" address 0x00000400\n"
    "00000239 D8 debug line table, 78 bytes\n"
    "  entries 3 groups 2 marker 0xFFFFFFFF\n"
    "  file 1 count 2\n"
    "  [0] line 4 section 0 offset 0x00000010 kind 0 position 1\n"
    "  [1] line 9 section 0 offset 0x00000000 kind 3 nibbles 10 5 position 0\n"
    "  file 2 count 1\n"
    "  [2] line 1 section 1 offset 0x00000020 kind 0 position 2\n"
    "00000287 F0 note, 9 bytes\n"
    "  values 1 2 count 2\n"
    "    0000: 68 69\n"
    "00000290 FF end of module, 6 bytes\n";

// Compares the complete output, so record sizes and file offsets are checked with the fields. The
// size shown is the body plus 6 bytes of framing, and each offset is the previous one plus that
// size: 0x10 + 61 gives 0x4D for the debug start.
TEST_F(OmfDebugTest, OmfdumpPrintsEachDebugRecord) {
  // Matched by exact label; the order in this list has no effect, since the records are written in
  // the order of layout_cases(). A label that matches no case drops its record, and the comparison
  // with the golden text fails.
  const std::vector<std::string> wanted = {
      "debug start", "debug index", "debug unit", "function, external", "variable, register",
      "label, static", "kind 3, bytes and extra", "global (10 bytes)", "member, form 5", "expression",
      "type (9 bytes)", "kind 9", "access", "basic type", "member type start", "member type end (1 byte)",
      "inherit with value", "using", "array", "member pointer", "pointer", "reference", "qualifier",
      "include start", "define", "access declaration", "friend function", "parameters start",
      "configuration, form 1", "configuration end", "function", "line table", "note"};
  // A load module's order: the debug-name area before the records that use it.
  std::FILE* records = std::tmpfile();
  // The records go to a temporary file first. The debug-name area must stand before them in the
  // final file, but its contents are complete only after all of them have interned their names.
  for (const LayoutCase& c : layout_cases()) {
    bool take = false;
    for (const std::string& w : wanted) take = take || w == c.label;
    if (take) {
      ASSERT_EQ(c.write(records), 0) << c.label;
    }
  }
  // Binary mode keeps the record bytes unchanged on platforms that translate line ends.
  std::FILE* f = std::fopen("debug.omf", "wb");
  OmfFileHeader h{3, 1, 5, {3, 2, 3, 7, 0, 0xFF}};
  ASSERT_EQ(omf_write_file_header_v2(f, &h), 0);
  // All records have been written by now, so the area holds their names in the order of first use.
  ASSERT_EQ(omf_write_debug_name_area(f), 0);
  std::rewind(records);
  // An int, because the records contain 0xFF bytes that a char could confuse with EOF.
  int ch;
  while ((ch = std::fgetc(records)) != EOF) std::fputc(ch, f);
  std::fclose(records);
  ASSERT_EQ(omf_write_end(f), 0);
  // Closed before omfdump runs, as buffered bytes would otherwise still be missing from the file.
  std::fclose(f);

  ASSERT_NE(std::getenv("KZ_AIDS"), nullptr);
  const kztest::RunResult dump = kztest::run({kztest::aid_path("omfdump"), "debug.omf"});
  // The tool's error output is added to the failure message, since a bad status says nothing about
  // the cause.
  EXPECT_EQ(dump.status, 0) << dump.err;
  const std::string& out = dump.out;
  EXPECT_EQ(out, kDumpGolden);
}

TEST_F(OmfDebugTest, OmfdumpResolvesDebugNamesFromAnAreaThatFollowsTheRecords) {
  // An object's order: the debug records first, their debug-name area last.
  OmfModuleHeader m{};
  m.kind = OMF_MODULE_OBJECT;
  // 14 digits and the terminating zero make the 15 bytes copied.
  std::memcpy(m.stamp, "20240401093000", 15);
  m.param1 = 8;
  m.address_width = 4;
  m.address_bits = 32;
  m.byte_order = 1;
  m.module_name = "obj";
  m.cpu_name = "VA20";
  uint32_t off = 0;
  // Both header names are interned before the name area is written, because that area precedes the
  // module header which refers to them. The offsets themselves are not needed here.
  ASSERT_EQ(omf_intern_name(m.module_name, &off), 0);
  ASSERT_EQ(omf_intern_name(m.cpu_name, &off), 0);
  std::FILE* f = std::fopen("object.omf", "wb");
  OmfFileHeader h{3, 1, 5, {3, 2, 3, 7, 0, 0xFF}};
  ASSERT_EQ(omf_write_file_header_v2(f, &h), 0);
  ASSERT_EQ(omf_write_name_area(f), 0);
  ASSERT_EQ(omf_write_module_header(f, &m), 0);
  OmfDebugSymbol sym{};
  // Kind 8 has no part, so the zeroed structure needs just the type and the name.
  sym.kind = 8;
  sym.type = 0x24;
  sym.name = "Later";
  // Interns "Later" and writes its offset; the text itself reaches the file with the area that
  // follows. A tool that resolved names strictly in file order would have no area to look in at
  // this point.
  ASSERT_EQ(omf_write_debug_info(f, &sym), 0);
  ASSERT_EQ(omf_write_debug_name_area(f), 0);
  ASSERT_EQ(omf_write_end(f), 0);
  std::fclose(f);

  ASSERT_NE(std::getenv("KZ_AIDS"), nullptr);
  const kztest::RunResult dump = kztest::run({kztest::aid_path("omfdump"), "object.omf"});
  EXPECT_EQ(dump.status, 0) << dump.err;
  const std::string& out = dump.out;
  // Searches for the one line that matters instead of comparing all output; the whole dump is
  // printed on failure.
  EXPECT_NE(out.find("  kind 8 (Y) type 0x00000024 name \"Later\"\n"), std::string::npos) << out;
  // Shows that the dump reached the last record and did not stop after the symbol.
  EXPECT_NE(out.find("FF end of module"), std::string::npos) << out;
}

}  // namespace
