// Generation-1 bodies decode as laid out, and no decoder accepts a body cut
// short: every prefix of a valid body is refused without a structure.
#include <cstring>
#include <string>

#include "omf_test_util.h"

namespace {

// Builds a body byte by byte, with numbers high byte first. Each call returns the builder, so a
// chain reads in the order of the layout.
struct Body {
  Bytes b;
  Body& u8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Body& u16(uint16_t v) { return u8(static_cast<uint8_t>(v >> 8)).u8(static_cast<uint8_t>(v)); }
  Body& u32(uint32_t v) { return u16(static_cast<uint16_t>(v >> 16)).u16(static_cast<uint16_t>(v)); }
  // Adds neither length nor terminator, as fixed-width fields such as the stamp need.
  Body& text(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  // The length is one byte, so the string must not exceed 255 characters.
  Body& name1(const std::string& s) { return u8(static_cast<uint8_t>(s.size())).text(s); }
};

// Fourteen characters; text() leaves out the terminating null.
const char kStamp[] = "20231231235959";

class Bounds : public OmfTest {
 protected:
  void SetUp() override { omf_init(4, 0, 0, 1); }

  // Decodes the body; then checks that every shorter prefix (from
  // min_cut) is refused with 17 and no structure.
  void* decode_and_cut(int type, const Bytes& body, size_t min_cut = 0) {
    // Prefixes go first and the whole body last, so any state a decoder leaves for later records
    // comes from the complete one. The caller frees the result.
    for (size_t cut = min_cut; cut < body.size(); ++cut) {
      Bytes part(body.begin(), body.begin() + static_cast<long>(cut));
      // Starts as a non-null dummy, so the null check below proves that the decoder cleared it.
      void* rec = reinterpret_cast<void*>(1);
      EXPECT_EQ(omf_parse_record(type, part.data(), static_cast<uint32_t>(cut), &rec), OMF_ERR_MALFORMED)
          << "type " << type << " cut " << cut;
      EXPECT_EQ(rec, nullptr);
    }
    void* rec = nullptr;
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void; callers therefore
    // check the pointer themselves.
    EXPECT_EQ(omf_parse_record(type, body.data(), static_cast<uint32_t>(body.size()), &rec), 0) << type;
    return rec;
  }
};

TEST_F(Bounds, Generation1ModuleAndUnit) {
  Body m;
  m.u8(1).u8(0).text(kStamp).u16(2).text("03").text("05").name1("info").u8(6);
  m.u8(8).u8(0).u8(4).u8(32).u8(0).u8(0).u8(1).u8(0).u8(0);
  // The leading 1 says that an entry point follows: unit 1, section 2, offset 0x100.
  m.u8(1).u16(1).u16(2).u32(0x100).u8(9).name1("prog").name1("VA20");
  auto* h = static_cast<OmfModuleHeader*>(decode_and_cut(0x04, m.b));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->kind, 1);
  EXPECT_STREQ(h->stamp, kStamp);
  EXPECT_EQ(h->unit_count, 2u);
  EXPECT_EQ(h->format_version, 3u);
  // The two characters "05" are separate digits: level 0, then revision 5.
  EXPECT_EQ(h->level, 0u);
  EXPECT_EQ(h->revision, 5u);
  // No such value is in the body; the decoder supplies the all-ones itself.
  EXPECT_EQ(h->info_present, 0xFFFFFFFFu);
  EXPECT_STREQ(h->info_name, "info");
  EXPECT_EQ(h->info_byte, 6);
  EXPECT_EQ(h->entry_unit, 1u);
  EXPECT_EQ(h->entry_section, 2u);
  EXPECT_EQ(h->entry_offset, 0x100u);
  EXPECT_EQ(h->further, 9);
  EXPECT_STREQ(h->module_name, "prog");
  EXPECT_STREQ(h->cpu_name, "VA20");
  omf_free_record(h, 0x04);

  Body u;
  u.u8(0).u16(2).u16(1).u16(1).name1("u").name1("A_VA20").text(kStamp).u8(3).u8(0x85).u8(9).u16(1).name1("u.asm");
  auto* uh = static_cast<OmfUnitHeader*>(decode_and_cut(0x10, u.b));
  ASSERT_NE(uh, nullptr);
  EXPECT_EQ(uh->section_count, 2u);
  EXPECT_STREQ(uh->tool_tag, "A_VA20");
  // The byte 0x85 splits into its top bit, the flag 1, and the low seven bits, the value 5.
  EXPECT_EQ(uh->flag, 1);
  EXPECT_EQ(uh->value7, 5);
  EXPECT_EQ(uh->bytes5[0], 9);
  ASSERT_EQ(uh->name_count, 1u);
  EXPECT_STREQ(uh->names[0], "u.asm");
  omf_free_record(uh, 0x10);

  // The unit header announced one reference and one definition.
  Body r;
  // Neither this body nor the definition list below starts with a count, so the unit header has to
  // be decoded before them.
  r.u8(0xFF).name1("ext");
  auto* rl = static_cast<OmfExtRefList*>(decode_and_cut(0x14, r.b));
  ASSERT_NE(rl, nullptr);
  ASSERT_EQ(rl->count, 1u);
  EXPECT_STREQ(rl->entries[0].name, "ext");
  omf_free_record(rl, 0x14);
  Body d;
  // Kind 4, section 3, value 0x20, one further byte, then a length of 2 with its bytes AA BB, and
  // the name.
  d.u8(4).u16(3).u32(0x20).u8(1).u8(2).u8(0xAA).u8(0xBB).name1("sym");
  auto* dl = static_cast<OmfExtDefList*>(decode_and_cut(0x16, d.b));
  ASSERT_NE(dl, nullptr);
  ASSERT_EQ(dl->count, 1u);
  EXPECT_EQ(dl->entries[0].section, 3u);
  EXPECT_EQ(dl->entries[0].value, 0x20u);
  ASSERT_EQ(dl->entries[0].length, 2);
  EXPECT_EQ(dl->entries[0].bytes[1], 0xBB);
  EXPECT_STREQ(dl->entries[0].name, "sym");
  omf_free_record(dl, 0x16);
}

// A module header whose address width is not 1 to 4 is refused: every
// address and count after it would be read with that width.
TEST_F(Bounds, ModuleHeaderWidthOutsideOneToFour) {
  // The nearest values on both sides of the valid range, and the largest a byte can hold.
  for (uint8_t width : {0, 5, 255}) {
    SCOPED_TRACE(width);
    Body m;
    m.u8(1).u8(0).text(kStamp).u16(2).text("03").text("05").name1("info").u8(6);
    m.u8(8).u8(0).u8(width).u8(32).u8(0).u8(0).u8(1).u8(0).u8(0);
    // The leading 0 leaves out the entry point, so no address follows and the body is complete.
    // Only the width can be the reason for the refusal.
    m.u8(0).u8(9).name1("prog").name1("VA20");
    void* rec = reinterpret_cast<void*>(1);
    EXPECT_EQ(omf_parse_record(0x04, m.b.data(), static_cast<uint32_t>(m.b.size()), &rec), OMF_ERR_MALFORMED);
    EXPECT_EQ(rec, nullptr);
  }
}

TEST_F(Bounds, Generation1SectionsLists) {
  Body open;  // open size: the size bytes are absent
  // The 1 after the address marks the size as open, and the next four bytes are already the
  // alignment. 0x32 splits into type 3 and link 2, and the top two bits of 0xC0 give read 3.
  open.u8(1).u32(0x400).u8(1).u32(4).u8(0x32).u8(0xC0).name1("P");
  auto* s = static_cast<OmfSectionDef*>(decode_and_cut(0x12, open.b));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->address, 0x400u);
  EXPECT_EQ(s->size, 0u);
  EXPECT_EQ(s->alignment, 4u);
  EXPECT_EQ(s->type, 3);
  EXPECT_EQ(s->link, 2);
  EXPECT_EQ(s->read, 3);
  EXPECT_STREQ(s->name, "P");
  omf_free_record(s, 0x12);
  Body sized;
  // With 0 in the same place the size 0x80 is present before the alignment.
  sized.u8(1).u32(0x400).u8(0).u32(0x80).u32(4).u8(0).u8(0).name1("Q");
  s = static_cast<OmfSectionDef*>(decode_and_cut(0x12, sized.b));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->size, 0x80u);
  omf_free_record(s, 0x12);

  Body libs;
  // Unlike the reference and definition lists, this one carries its own 16-bit count.
  libs.u16(2).name1("libc").name1("m");
  auto* nl = static_cast<OmfNameList*>(decode_and_cut(0x05, libs.b));
  ASSERT_NE(nl, nullptr);
  ASSERT_EQ(nl->count, 2u);
  EXPECT_STREQ(nl->names[1], "m");
  omf_free_record(nl, 0x05);

  Body vals;
  vals.name1("opt").u8(0).u32(0x10).u16(1).u16(0x1234).u16(0x5678);
  auto* vl = static_cast<OmfNamedValueList*>(decode_and_cut(0x06, vals.b));
  ASSERT_NE(vl, nullptr);
  EXPECT_EQ(vl->value, 0x10u);
  ASSERT_EQ(vl->count, 1u);
  EXPECT_EQ(vl->pairs[0].first, 0x1234u);
  // The body holds 0x5678 here. Those two bytes must be present, as the cuts show, but second
  // comes out as 0.
  EXPECT_EQ(vl->pairs[0].second, 0u);
  omf_free_record(vl, 0x06);
}

TEST_F(Bounds, Generation1TextFixupsSelector) {
  Body sel;
  // Three 16-bit fields, six bytes in all; generation 2 uses 32-bit ones.
  sel.u16(1).u16(2).u16(3);
  auto* a = static_cast<OmfSectionSelector*>(decode_and_cut(0x20, sel.b));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->source, 3u);
  omf_free_record(a, 0x20);

  Body text;
  text.u32(0x2000).u8(3).u8(1).u8(2).u8(3);
  auto* t = static_cast<OmfTextRecord*>(decode_and_cut(0x22, text.b));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->address, 0x2000u);
  ASSERT_EQ(t->count, 3u);
  EXPECT_EQ(t->bytes[2], 3);
  omf_free_record(t, 0x22);

  Body fx;
  fx.u8(0x13).u32(0x2000).u8(4).u8(12).u8(16).u8(16).u16(40).u8(2).u8(0x07).u8(0xFF);
  // Cuts start at 1 because an empty fixup body is valid: it is a list without entries.
  auto* f = static_cast<OmfFixupRecord*>(decode_and_cut(0x24, fx.b, 1));
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->count, 1u);
  EXPECT_EQ(f->entries->terms_minus1, 1);
  EXPECT_EQ(f->entries->check_mode, 3);
  EXPECT_EQ(f->entries->terms->next->width, 16);
  EXPECT_EQ(f->entries->line, 40u);
  EXPECT_EQ(f->entries->expr_length, 2u);
  omf_free_record(f, 0x24);
}

// Every generation-2 record of a small module, cut short, is refused.
TEST_F(Bounds, Generation2RecordsCutShort) {
  omf_init(4, 0, 1, 0);
  // These records get a file of their own because writing them interns names, and the name area
  // that precedes them in the finished file must already hold those names.
  TempStream mid;
  OmfUnitHeader u{};
  const char* files[] = {"a.asm"};
  // The three counts match what is written below: one section, one reference and two definitions.
  u.section_count = 1;
  u.extref_count = 1;
  u.extdef_count = 2;
  u.unit_name = "a";
  u.tool_tag = "A_VA20";
  u.name_count = 1;
  u.names = files;
  ASSERT_EQ(omf_write_unit_header(mid, &u), 0);
  OmfSectionDef s{};
  s.size = 4;
  s.name = "P";
  ASSERT_EQ(omf_write_section_def(mid, &s), 0);
  OmfExtRef ref{0, "x"};
  OmfExtRefList rl{1, &ref};
  ASSERT_EQ(omf_write_extref_list(mid, &rl), 0);
  const uint8_t str[] = {9};
  // One definition without bytes and one with a single byte, so both shapes are cut.
  OmfExtDef defs[] = {{0, 0, 4, 0, 0, nullptr, "y"}, {5, 0, 1, 0, 1, str, "z"}};
  OmfExtDefList dl{2, defs, nullptr};
  ASSERT_EQ(omf_write_extdef_list(mid, &dl), 0);
  OmfGlobalSymbol g{"y", 3, 0};
  OmfGlobalSymbolList gl{1, &g};
  ASSERT_EQ(omf_write_record_97(mid, &gl), 0);
  const char* lib = "libc";
  OmfNameList nl{1, &lib};
  ASSERT_EQ(omf_write_record_85(mid, &nl), 0);
  OmfValuePair pair{1, 2};
  OmfNamedValueList vl{"v", 0, 3, 1, &pair};
  ASSERT_EQ(omf_write_record_86(mid, &vl), 0);
  ASSERT_EQ(omf_write_record_a0(mid, 0, 0, 0), 0);
  const uint8_t code[] = {1, 2};
  ASSERT_EQ(omf_write_text(mid, 0, 2, code), 0);

  TempStream whole;
  OmfModuleHeader h{};
  h.kind = 1;
  h.info_present = 1;
  h.address_width = 4;
  h.entry_flag = 1;
  h.module_name = "m";
  h.cpu_name = "VA20";
  OmfFileHeader fh{3, 1, 5, {}};
  ASSERT_EQ(omf_write_file_header_v2(whole, &fh), 0);
  TempStream head;
  ASSERT_EQ(omf_write_module_header(head, &h), 0);  // interns its names first
  ASSERT_EQ(omf_write_name_area(whole), 0);
  // The finished order is file header, name area, module header, then the records from mid.
  Bytes hb = head.bytes(), mb = mid.bytes();
  std::fwrite(hb.data(), 1, hb.size(), whole);
  std::fwrite(mb.data(), 1, mb.size(), whole);
  std::rewind(whole);

  omf_init(4, 0, 0, 0);
  OmfNameArea* area = nullptr;
  int seen = 0;
  for (;;) {
    const uint8_t* b = nullptr;
    int type = 0;
    uint32_t len = 0;
    int rc = omf_read_record(whole, &b, &type, &len);
    if (rc == OMF_ERR_EOF) break;
    ASSERT_EQ(rc, 0);
    // Decoding from a copy keeps the cuts off the reader's buffer, and makes the text decoder copy
    // its bytes instead of taking that buffer over.
    Bytes body(b, b + len);
    // The name area is not cut; it is decoded once and kept until the loop is done.
    void* rec = type == 0x82 ? nullptr : decode_and_cut(type, body);
    if (type == 0x82) {
      ASSERT_EQ(omf_parse_record(type, b, len, reinterpret_cast<void**>(&area)), 0);
    }
    omf_free_record(rec, type);
    ++seen;
  }
  // File header, name area and module header, plus the nine records written to mid. Without this
  // count a loop that ended early would still pass.
  EXPECT_EQ(seen, 12);
  omf_free_record(area, 0x82);
}

}  // namespace
