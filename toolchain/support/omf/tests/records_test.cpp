// File, module, unit, section, symbol, text, fixup and selector records:
// written by the writers, read back through the reader and the dispatcher.
#include <cstring>

#include "omf_test_util.h"

namespace {

// Writes records through an intermediate stream while names are interned,
// then assembles file header, name area and those records, and reads the
// result back from the first record after the name area.
class Records : public OmfTest {
 protected:
  void SetUp() override { ASSERT_EQ(omf_init(4, 0, 1, 0), 0); }
  void TearDown() override {
    omf_free_record(area_, 0x82);
    OmfTest::TearDown();
  }

  std::FILE* out() { return records_.get(); }

  // Assembles the module and positions the reader after the name area.
  // The reader starts with the given width and bank mode (default: the
  // writer's).
  std::FILE* read_back(int width = -1, int bank = -1) {
    OmfFileHeader fh{3, 1, 5, {'K', 'Z', 'T', 'E', 'S', 'T'}};
    EXPECT_EQ(omf_write_file_header_v2(final_, &fh), 0);
    EXPECT_EQ(omf_write_name_area(final_), 0);
    Bytes rest = records_.bytes();
    std::fwrite(rest.data(), 1, rest.size(), final_);
    std::rewind(final_);
    if (width < 0) width = omf_get_address_width();
    if (bank < 0) bank = omf_get_bank_mode();
    omf_init(width, bank, 0, 0);
    omf_free_record(read_decoded<OmfFileHeader>(final_, 0x81), 0x81);
    area_ = read_decoded<OmfNameArea>(final_, 0x82);
    return final_;
  }

  // Body of the next record, without decoding it.
  Bytes next_body(std::FILE* f, int expect_type) {
    const uint8_t* b = nullptr;
    int type = 0;
    uint32_t len = 0;
    EXPECT_EQ(omf_read_record(f, &b, &type, &len), 0);
    EXPECT_EQ(type, expect_type);
    return b ? Bytes(b, b + len) : Bytes{};
  }

  TempStream records_;
  TempStream final_;
  OmfNameArea* area_ = nullptr;
};

OmfModuleHeader module_header(uint8_t kind, bool entry) {
  OmfModuleHeader h{};
  h.kind = kind;
  h.sub_kind = 7;
  std::memcpy(h.stamp, "20240102030405", 15);
  h.unit_count = 1;
  h.version_bytes[3] = 9;
  if (kind <= 1) {
    h.info_present = 0xFFFFFFFF;
    h.info[4] = 1;
  }
  h.param1 = 8;
  h.address_width = 4;
  h.address_bits = 32;
  h.byte_order = 1;
  h.entry_flag = entry ? 1 : 0;
  if (entry) {
    h.entry_unit = 0;
    h.entry_section = 1;
    h.entry_offset = 0x1234;
  }
  h.further = 3;
  h.module_name = "prog";
  h.cpu_name = "VA20";
  return h;
}

TEST_F(Records, FileHeaderVersionDigits) {
  omf_init(4, 0, 0, 0);
  const Bytes body = str_bytes("030105KZSAMP");
  OmfFileHeader* h = nullptr;
  ASSERT_EQ(omf_parse_file_header_v2(body.data(), 12, &h), 0);
  EXPECT_EQ(omf_get_generation(), 2);
  EXPECT_EQ(h->version, 3u);
  EXPECT_EQ(h->level, 1u);
  EXPECT_EQ(h->revision, 5u);
  TempStream f;
  ASSERT_EQ(omf_write_file_header_v2(f, h), 0);
  EXPECT_EQ(f.bytes(), frame(0x81, body, 2));
  omf_free_record(h, 0x81);

  // A generation-1 header selects generation 1 and has no numbers.
  omf_init(4, 0, 0, 0);
  ASSERT_EQ(omf_parse_record(0x80, body.data(), 6, reinterpret_cast<void**>(&h)), 0);
  EXPECT_EQ(omf_get_generation(), 1);
  EXPECT_EQ(h->version, 0u);
  omf_free_record(h, 0x80);
}

TEST_F(Records, ModuleHeaderSizesAndFields) {
  const struct {
    uint8_t kind;
    bool entry;
    size_t size;
  } cases[] = {{2, false, 43}, {0, false, 48}, {1, true, 60}, {2, true, 55}};
  for (const auto& c : cases) {
    OmfModuleHeader h = module_header(c.kind, c.entry);
    ASSERT_EQ(omf_write_module_header(out(), &h), 0);
  }
  std::FILE* f = read_back();
  for (const auto& c : cases) {
    long at = std::ftell(f);
    Bytes body = next_body(f, 0x84);
    EXPECT_EQ(body.size(), c.size) << int(c.kind) << c.entry;
    std::fseek(f, at, SEEK_SET);
    auto* d = read_decoded<OmfModuleHeader>(f, 0x84);
    ASSERT_NE(d, nullptr);
    OmfModuleHeader h = module_header(c.kind, c.entry);
    EXPECT_EQ(d->kind, h.kind);
    EXPECT_EQ(d->sub_kind, 7);
    EXPECT_STREQ(d->stamp, "20240102030405");
    EXPECT_EQ(d->version_bytes[3], 9);
    EXPECT_EQ(d->info_present, h.info_present);
    EXPECT_EQ(d->info[4], h.info[4]);
    EXPECT_EQ(d->address_width, 4);
    EXPECT_EQ(d->entry_flag, h.entry_flag);
    EXPECT_EQ(d->entry_section, h.entry_section);
    EXPECT_EQ(d->entry_offset, h.entry_offset);
    EXPECT_EQ(d->further, 3);
    EXPECT_STREQ(d->module_name, "prog");
    EXPECT_STREQ(d->cpu_name, "VA20");
    // The dispatcher adds the file header's numbers.
    EXPECT_EQ(d->format_version, 3u);
    EXPECT_EQ(d->level, 1u);
    EXPECT_EQ(d->revision, 5u);
    omf_free_record(d, 0x84);
  }
}

TEST_F(Records, ModuleHeaderSetsTheLayoutOfLaterRecords) {
  // Written with width 4 and no bank part; read starting from width 2 and
  // bank mode 1, which the module header replaces.
  OmfModuleHeader h = module_header(2, false);
  ASSERT_EQ(omf_write_module_header(out(), &h), 0);
  OmfSectionDef s{};
  s.kind = 1;
  s.address = 0x12345678;
  s.size = 0x100;
  s.alignment = 4;
  s.name = "P";
  ASSERT_EQ(omf_write_section_def(out(), &s), 0);
  std::FILE* f = read_back(2, 1);
  omf_free_record(read_decoded<OmfModuleHeader>(f, 0x84), 0x84);
  EXPECT_EQ(omf_get_address_width(), 4);
  EXPECT_EQ(omf_get_bank_mode(), 0);
  auto* d = read_decoded<OmfSectionDef>(f, 0x92);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->address, 0x12345678u);
  EXPECT_EQ(d->size, 0x100u);
  EXPECT_EQ(d->bank, 0u);
  omf_free_record(d, 0x92);
}

TEST_F(Records, SectionDefinitions) {
  OmfSectionDef open{};
  open.kind = 0;
  open.address = 0x400;
  open.open_size = 1;
  open.size = 0x5555;  // not written
  open.alignment = 2;
  open.type = OMF_SECT_DATA;
  open.link = OMF_LINK_COMMON;
  open.read = 1;
  open.write = 2;
  open.execute = 3;
  open.init = 1;
  open.name = "D";
  ASSERT_EQ(omf_write_section_def(out(), &open), 0);
  std::FILE* f = read_back();
  Bytes body = next_body(f, 0x92);
  ASSERT_EQ(body.size(), 3u * 4 + 8);
  EXPECT_EQ(Bytes(body.begin() + 6, body.begin() + 10), Bytes(4, 0));  // size written as 0
  EXPECT_EQ(body[14], 0x11);
  EXPECT_EQ(body[15], 0x6D);
  OmfSectionDef* d = nullptr;
  ASSERT_EQ(omf_parse_section_def(body.data(), static_cast<uint32_t>(body.size()), &d), 0);
  EXPECT_EQ(d->open_size, 1);
  EXPECT_EQ(d->size, 0u);
  EXPECT_EQ(d->type, OMF_SECT_DATA);
  EXPECT_EQ(d->link, OMF_LINK_COMMON);
  EXPECT_EQ(d->read, 1);
  EXPECT_EQ(d->write, 2);
  EXPECT_EQ(d->execute, 3);
  EXPECT_EQ(d->init, 1);
  EXPECT_STREQ(d->name, "D");
  omf_free_record(d, 0x92);
}

TEST_F(Records, SectionDefinitionWithBankPart) {
  omf_init(4, 1, 1, 0);
  OmfModuleHeader h = module_header(2, false);
  h.bank_mode = 1;
  h.bank_shift = 24;
  ASSERT_EQ(omf_write_module_header(out(), &h), 0);
  OmfSectionDef s{};
  s.bank = 3;
  s.address = 0x10;
  s.size = 8;
  s.name = "B";
  ASSERT_EQ(omf_write_section_def(out(), &s), 0);
  std::FILE* f = read_back(4, 0);
  omf_free_record(read_decoded<OmfModuleHeader>(f, 0x84), 0x84);
  EXPECT_EQ(omf_get_bank_mode(), 1);
  EXPECT_EQ(omf_get_bank_shift(), 24);
  long at = std::ftell(f);
  EXPECT_EQ(next_body(f, 0x92).size(), 4u * 4 + 8);
  std::fseek(f, at, SEEK_SET);
  auto* d = read_decoded<OmfSectionDef>(f, 0x92);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->bank, 3u);
  EXPECT_EQ(d->address, 0x10u);
  EXPECT_EQ(d->full_address, 0x03000010u);
  EXPECT_EQ(d->size, 8u);
  omf_free_record(d, 0x92);
}

TEST_F(Records, UnitHeader) {
  const char* files[] = {"main.c", "main.h"};
  OmfUnitHeader u{};
  u.kind = 1;
  u.section_count = 0;
  u.extref_count = 2;
  u.extdef_count = 1;
  u.unit_name = "main";
  u.tool_tag = "CP_VA20";
  std::memcpy(u.stamp, "20240102030405", 15);
  u.byte35 = 5;
  u.flag = 1;
  u.value7 = 0x22;
  u.bytes5[4] = 0x44;
  u.name_count = 2;
  u.names = files;
  ASSERT_EQ(omf_write_unit_header(out(), &u), 0);
  EXPECT_EQ(omf_get_unit_language(), 1);

  std::FILE* f = read_back();
  long at = std::ftell(f);
  EXPECT_EQ(next_body(f, 0x90).size(), 46u + 8);
  std::fseek(f, at, SEEK_SET);
  auto* d = read_decoded<OmfUnitHeader>(f, 0x90);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->kind, 1);
  EXPECT_EQ(d->extref_count, 2u);
  EXPECT_STREQ(d->unit_name, "main");
  EXPECT_STREQ(d->tool_tag, "CP_VA20");
  EXPECT_STREQ(d->stamp, "20240102030405");
  EXPECT_EQ(d->byte35, 5);
  EXPECT_EQ(d->flag, 1);
  EXPECT_EQ(d->value7, 0x22);
  EXPECT_EQ(d->bytes5[4], 0x44);
  ASSERT_EQ(d->name_count, 2u);
  EXPECT_STREQ(d->names[1], "main.h");
  omf_free_record(d, 0x90);
}

TEST_F(Records, UnitLanguageFollowsTheToolTag) {
  const struct {
    const char* tag;
    int expect;
  } cases[] = {{"CP_VA20", 1}, {"A_VA20", 0}, {"CP_X", 1}, {"L_VA20", 1}, {"C_VA20", 0}, {"U_VA20", 0}};
  for (const auto& c : cases) {
    OmfUnitHeader u{};
    u.unit_name = "u";
    u.tool_tag = c.tag;
    ASSERT_EQ(omf_write_unit_header(out(), &u), 0);
    EXPECT_EQ(omf_get_unit_language(), c.expect) << c.tag;
  }
}

// A unit header announcing the entry counts of the following lists.
void write_unit(std::FILE* f, uint32_t extrefs, uint32_t extdefs) {
  OmfUnitHeader u{};
  u.extref_count = extrefs;
  u.extdef_count = extdefs;
  u.unit_name = "u";
  u.tool_tag = "A_VA20";
  ASSERT_EQ(omf_write_unit_header(f, &u), 0);
}

TEST_F(Records, ExternalDefinitionsOfEveryKind) {
  const uint8_t s3[] = {0xAB};
  const uint8_t s5[] = {1, 2, 3};
  OmfExtDef defs[] = {
      {0, 2, 0x100, 0, 0, nullptr, "f0"},
      {3, 0, 0, 1, 0, nullptr, "empty3"},
      {3, 0, 0, 1, 1, s3, "one3"},
      {4, 7, 0x55, 0, 3, s5, "k4"},
      {5, 0, 0xFFFFFFFE, 1, 3, s5, "k5"},
  };
  const size_t sizes[] = {13, 7, 8, 1 + 4 + 4 + 2 + 3 + 4, 1 + 4 + 2 + 3 + 4};
  for (size_t i = 0; i < 5; ++i) {
    OmfExtDefList one{1, &defs[i], nullptr};
    TempStream t;
    ASSERT_EQ(omf_write_extdef_list(t, &one), 0);
    EXPECT_EQ(t.bytes().size(), sizes[i] + 6) << i;
  }
  OmfExtDef bad{7, 0, 0, 0, 0, nullptr, "x"};
  OmfExtDefList badl{1, &bad, nullptr};
  EXPECT_EQ(omf_write_extdef_list(out(), &badl), OMF_ERR_GENERAL);
  EXPECT_EQ(records_.bytes().size(), 0u);  // nothing written

  write_unit(out(), 0, 5);
  OmfExtDefList all{5, defs, nullptr};
  ASSERT_EQ(omf_write_extdef_list(out(), &all), 0);
  std::FILE* f = read_back();
  omf_free_record(read_decoded<OmfUnitHeader>(f, 0x90), 0x90);
  auto* d = read_decoded<OmfExtDefList>(f, 0x96);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->count, 5u);
  for (size_t i = 0; i < 5; ++i) {
    const OmfExtDef& e = d->entries[i];
    SCOPED_TRACE(defs[i].name);
    EXPECT_EQ(e.kind, defs[i].kind);
    EXPECT_EQ(e.section, defs[i].section);
    EXPECT_EQ(e.value, defs[i].value);
    EXPECT_EQ(e.byte, defs[i].byte);
    ASSERT_EQ(e.length, defs[i].length);
    if (e.length) {
      EXPECT_EQ(std::memcmp(e.bytes, defs[i].bytes, e.length), 0);
    }
    EXPECT_STREQ(e.name, defs[i].name);
  }
  omf_free_record(d, 0x96);
}

TEST_F(Records, ListsCarryOnlyTheAnnouncedEntries) {
  write_unit(out(), 2, 0);
  OmfExtRef refs[] = {{0xFF, "printf"}, {2, "errno"}, {1, "extra"}};
  OmfExtRefList rl{3, refs};
  ASSERT_EQ(omf_write_extref_list(out(), &rl), 0);
  write_unit(out(), 4, 0);
  ASSERT_EQ(omf_write_extref_list(out(), &rl), 0);
  std::FILE* f = read_back();
  omf_free_record(read_decoded<OmfUnitHeader>(f, 0x90), 0x90);
  auto* r = read_decoded<OmfExtRefList>(f, 0x94);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->count, 2u);
  EXPECT_EQ(r->entries[0].kind, 0xFF);
  EXPECT_STREQ(r->entries[1].name, "errno");
  omf_free_record(r, 0x94);
  // Four announced, three present: the body is too short.
  omf_free_record(read_decoded<OmfUnitHeader>(f, 0x90), 0x90);
  Bytes body = next_body(f, 0x94);
  OmfExtRefList* bad = nullptr;
  EXPECT_EQ(omf_parse_extref_list(body.data(), static_cast<uint32_t>(body.size()), &bad), OMF_ERR_MALFORMED);
  EXPECT_EQ(bad, nullptr);
}

TEST_F(Records, NameListNamedValuesAndGlobalSymbols) {
  const char* libs[] = {"libc", "libm"};
  OmfNameList nl{2, libs};
  ASSERT_EQ(omf_write_record_85(out(), &nl), 0);
  OmfValuePair pairs[] = {{1, 2}, {0xFFFFFFFF, 0}};
  OmfNamedValueList with{"opt", 0, 0x1234, 2, pairs};
  OmfNamedValueList flagged{"nov", 1, 0x9999, 0, nullptr};
  ASSERT_EQ(omf_write_record_86(out(), &with), 0);
  ASSERT_EQ(omf_write_record_86(out(), &flagged), 0);
  OmfGlobalSymbol syms[] = {{"main", 3, 0}, {"helper", 2, 1}};
  OmfGlobalSymbolList gl{2, syms};
  OmfGlobalSymbolList none{0, nullptr};
  ASSERT_EQ(omf_write_record_97(out(), &gl), 0);
  ASSERT_EQ(omf_write_record_97(out(), &none), 0);

  std::FILE* f = read_back();
  auto* n = read_decoded<OmfNameList>(f, 0x85);
  ASSERT_NE(n, nullptr);
  ASSERT_EQ(n->count, 2u);
  EXPECT_STREQ(n->names[0], "libc");
  EXPECT_STREQ(n->names[1], "libm");
  omf_free_record(n, 0x85);
  auto* v = read_decoded<OmfNamedValueList>(f, 0x86);
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v->name, "opt");
  EXPECT_EQ(v->value, 0x1234u);
  ASSERT_EQ(v->count, 2u);
  EXPECT_EQ(v->pairs[1].first, 0xFFFFFFFFu);
  omf_free_record(v, 0x86);
  v = read_decoded<OmfNamedValueList>(f, 0x86);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->flag, 1);
  EXPECT_EQ(v->value, 0u);
  omf_free_record(v, 0x86);
  auto* g = read_decoded<OmfGlobalSymbolList>(f, 0x97);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->count, 2u);
  EXPECT_STREQ(g->entries[1].name, "helper");
  EXPECT_EQ(g->entries[1].scope, 2);
  EXPECT_EQ(g->entries[1].language, 1);
  omf_free_record(g, 0x97);
  g = read_decoded<OmfGlobalSymbolList>(f, 0x97);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->count, 0u);
  EXPECT_EQ(g->entries, nullptr);
  omf_free_record(g, 0x97);
}

}  // namespace
