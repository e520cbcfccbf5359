// Text, fixup and section selector records, and the fixup constant rule.
#include <algorithm>
#include <cstring>

#include "omf_test_util.h"

namespace {

class Text : public OmfTest {
 protected:
  void SetUp() override { omf_init(4, 0, 0, 2); }
};

TEST_F(Text, SelectorRoundTrip) {
  TempStream f;
  ASSERT_EQ(omf_write_record_a0(f, 1, 2, 0x01020304), 0);
  std::rewind(f);
  auto* s = read_decoded<OmfSectionSelector>(f, 0xA0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->unit, 1u);
  EXPECT_EQ(s->section, 2u);
  EXPECT_EQ(s->source, 0x01020304u);
  omf_free_record(s, 0xA0);
}

TEST_F(Text, EmptyTextIsAddressAndCount) {
  TempStream f;
  ASSERT_EQ(omf_write_text(f, 0x100, 0, nullptr), 0);
  EXPECT_EQ(f.bytes(), frame(0xA2, {0, 0, 1, 0, 0, 0, 0, 0}, 4));
  // Width 2: the address field is 2 bytes.
  omf_init(2, 0, 0, 2);
  TempStream g;
  ASSERT_EQ(omf_write_text(g, 0x100, 0, nullptr), 0);
  EXPECT_EQ(g.bytes(), frame(0xA2, {1, 0, 0, 0, 0, 0}, 4));
}

// A streamed text record, put in pieces after other records, is the record
// omf_write_text writes, for both address widths and for an empty record.
TEST_F(Text, StreamedTextIsTheWrittenRecord) {
  Bytes data(70000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  for (int width : {4, 2}) {
    for (uint32_t count : {0u, 1u, 70000u}) {
      omf_init(width, 0, 0, 2);
      TempStream whole, streamed;
      for (std::FILE* f : {whole.get(), streamed.get()}) ASSERT_EQ(omf_write_record_a0(f, 0, 3, 1), 0);
      ASSERT_EQ(omf_write_text(whole, 0x1234, count, data.data()), 0);
      OmfTextStream t;
      ASSERT_EQ(omf_text_begin(streamed, &t, 0x1234), 0);
      for (uint32_t at = 0; at < count;) {
        const uint32_t n = std::min<uint32_t>(count - at, 1 + at % 4093);
        ASSERT_EQ(omf_text_put(streamed, &t, data.data() + at, n), 0);
        at += n;
      }
      ASSERT_EQ(omf_text_end(streamed, &t), 0);
      ASSERT_EQ(omf_write_record_a0(whole, 0, 4, 1), 0);
      ASSERT_EQ(omf_write_record_a0(streamed, 0, 4, 1), 0);
      EXPECT_EQ(streamed.bytes(), whole.bytes()) << "width " << width << ", " << count << " bytes";
    }
  }
  // Nothing open: putting and ending are refused.
  OmfTextStream idle;
  TempStream f;
  EXPECT_NE(omf_text_put(f, &idle, data.data(), 1), 0);
  EXPECT_NE(omf_text_end(f, &idle), 0);
}

// The check sum and the body of records of every length class: short
// tails, whole words, bodies built past their first storage, and sums of
// many bytes of 0xFF.
TEST_F(Text, WrittenTextIsFramedForEveryLength) {
  Bytes data(3000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = i < 1500 ? 0xFF : static_cast<uint8_t>(i * 131 + (i >> 3));
  for (uint32_t count : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 247u, 248u, 249u, 1023u, 1024u, 1025u, 1031u, 1500u, 3000u}) {
    for (size_t from : {size_t{0}, size_t{1500 - count / 2}}) {
      TempStream f;
      ASSERT_EQ(omf_write_text(f, 0x01020304, count, data.data() + from), 0);
      Bytes body{1, 2, 3, 4, static_cast<uint8_t>(count >> 24), static_cast<uint8_t>(count >> 16),
                 static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
      body.insert(body.end(), data.begin() + static_cast<std::ptrdiff_t>(from),
                  data.begin() + static_cast<std::ptrdiff_t>(from + count));
      EXPECT_EQ(f.bytes(), frame(0xA2, body, 4)) << count << " bytes from " << from;
    }
  }
}

TEST_F(Text, DecodedTextOwnsTheFrameBuffer) {
  TempStream f;
  const uint8_t code[] = {0xDE, 0xAD, 0xBE, 0xEF};
  const uint8_t other[] = {1, 1, 1, 1, 1, 1, 1, 1};
  ASSERT_EQ(omf_write_text(f, 0x2000, 4, code), 0);
  ASSERT_EQ(omf_write_text(f, 0x3000, 8, other), 0);
  std::rewind(f);
  const uint8_t* body = nullptr;
  int type = 0;
  uint32_t len = 0;
  ASSERT_EQ(omf_read_record(f, &body, &type, &len), 0);
  OmfTextRecord* t = nullptr;
  ASSERT_EQ(omf_parse_text(body, len, &t), 0);
  EXPECT_EQ(t->buffer, body);  // adopted, not copied
  EXPECT_EQ(t->address, 0x2000u);
  ASSERT_EQ(t->count, 4u);
  // The next read gets a buffer of its own.
  const uint8_t* next = nullptr;
  ASSERT_EQ(omf_read_record(f, &next, &type, &len), 0);
  EXPECT_NE(next, body);
  EXPECT_EQ(std::memcmp(t->bytes, code, 4), 0);
  // A body that is not the frame buffer (or decoded twice) is copied.
  OmfTextRecord* again = nullptr;
  ASSERT_EQ(omf_parse_text(body, 12, &again), 0);
  EXPECT_NE(again->buffer, body);
  EXPECT_EQ(std::memcmp(again->bytes, code, 4), 0);
  omf_free_record(again, 0xA2);
  omf_free_record(t, 0xA2);
}

// A text record larger than the reader's growth step reads back whole from
// a file (taken in one piece) and from a stream of unknown size (grown in
// steps); cut short, it is malformed either way.
TEST_F(Text, LargeRecordsFromFilesAndStreams) {
  Bytes data((3u << 20) + 12345);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + (i >> 11));
  TempStream f;
  ASSERT_EQ(omf_write_text(f, 0x10000, static_cast<uint32_t>(data.size()), data.data()), 0);
  const Bytes whole = f.bytes();
  const Bytes cut(whole.begin(), whole.end() - 1000);
  for (const bool regular : {true, false}) {
    for (const bool complete : {true, false}) {
      const Bytes& content = complete ? whole : cut;
      TempStream file(content);
      Bytes copy = content;
      std::FILE* in = regular ? file.get() : fmemopen(copy.data(), copy.size(), "rb");
      ASSERT_NE(in, nullptr);
      const uint8_t* body = nullptr;
      int type = 0;
      uint32_t len = 0;
      const int rc = omf_read_record(in, &body, &type, &len);
      if (!complete) {
        EXPECT_EQ(rc, OMF_ERR_MALFORMED) << regular;
      } else {
        ASSERT_EQ(rc, 0) << regular;
        OmfTextRecord* t = nullptr;
        ASSERT_EQ(omf_parse_text(body, len, &t), 0);
        EXPECT_EQ(t->address, 0x10000u);
        ASSERT_EQ(t->count, data.size());
        EXPECT_EQ(std::memcmp(t->bytes, data.data(), data.size()), 0) << regular;
        omf_free_record(t, 0xA2);
      }
      if (!regular) std::fclose(in);
    }
  }
}

OmfFixupTerm term(uint8_t offset, uint8_t width) { return OmfFixupTerm{nullptr, offset, width}; }

TEST_F(Text, FixupEntriesRoundTrip) {
  // Whole 32-bit word: one term (0, 32). Split field: (4, 12) then (16, 16).
  const uint8_t expr1[] = {OMF_FX_EXTREF, 0, 0, 0, 1, OMF_FX_END};
  const uint8_t expr2[] = {OMF_FX_CONSTANT, 1, 2, 0xFF, 0xFE, OMF_FX_FIELD_ADDR, OMF_FX_SUB, OMF_FX_END};
  OmfFixupTerm whole = term(0, 32);
  OmfFixupTerm hi = term(4, 12), lo = term(16, 16);
  hi.next = &lo;
  OmfFixup second{nullptr, 1, 0, 1, 2, 0x2004, &hi, 77, sizeof expr2, expr2};
  OmfFixup first{&second, 0, 1, 0, 0, 0x2000, &whole, 12, sizeof expr1, expr1};
  TempStream f;
  ASSERT_EQ(omf_write_fixups(f, &first, 2), 0);
  Bytes rec = f.bytes();
  EXPECT_EQ(rec.size(), 6u + (sizeof expr1 + 2 + 4 + 9) + (sizeof expr2 + 4 + 4 + 9));
  std::rewind(f);
  auto* d = read_decoded<OmfFixupRecord>(f, 0xA4);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->count, 2u);
  const OmfFixup* a = d->entries;
  EXPECT_EQ(a->terms_minus1, 0);
  EXPECT_EQ(a->flag3, 1);
  EXPECT_EQ(a->address, 0x2000u);
  EXPECT_EQ(a->terms->offset, 0);
  EXPECT_EQ(a->terms->width, 32);
  EXPECT_EQ(a->terms->next, nullptr);
  EXPECT_EQ(a->line, 12u);
  ASSERT_EQ(a->expr_length, sizeof expr1);
  EXPECT_EQ(std::memcmp(a->expr, expr1, sizeof expr1), 0);
  const OmfFixup* b = a->next;
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->next, nullptr);
  EXPECT_EQ(b->terms_minus1, 1);
  EXPECT_EQ(b->flag2, 1);
  EXPECT_EQ(b->check_mode, 2);
  EXPECT_EQ(b->terms->offset, 4);
  EXPECT_EQ(b->terms->width, 12);
  EXPECT_EQ(b->terms->next->offset, 16);
  EXPECT_EQ(b->terms->next->width, 16);
  EXPECT_EQ(b->line, 77u);
  EXPECT_EQ(std::memcmp(b->expr, expr2, sizeof expr2), 0);
  omf_free_record(d, 0xA4);
}

TEST_F(Text, FixupBodyBoundaries) {
  const Bytes entry = {0x00, 0, 0, 0x10, 0, 0, 32, 0, 0, 0, 5, 0, 0, 0, 1, 0xFF};
  // Empty body: no entries.
  OmfFixupRecord* d = nullptr;
  ASSERT_EQ(omf_parse_fixups(nullptr, 0, &d), 0);
  EXPECT_EQ(d->count, 0u);
  EXPECT_EQ(d->entries, nullptr);
  omf_free_record(d, 0xA4);
  // Two entries ending exactly at the end decode; any cut inside one fails.
  Bytes two = entry;
  append(two, entry);
  ASSERT_EQ(omf_parse_fixups(two.data(), static_cast<uint32_t>(two.size()), &d), 0);
  EXPECT_EQ(d->count, 2u);
  omf_free_record(d, 0xA4);
  for (size_t cut = 1; cut < entry.size(); ++cut) {
    Bytes b(two.begin(), two.begin() + static_cast<long>(entry.size() + cut));
    d = reinterpret_cast<OmfFixupRecord*>(1);
    EXPECT_EQ(omf_parse_fixups(b.data(), static_cast<uint32_t>(b.size()), &d), OMF_ERR_MALFORMED) << cut;
    EXPECT_EQ(d, nullptr);
  }
  // An expression length beyond the body.
  Bytes huge = entry;
  huge[11] = 0x7F;
  EXPECT_EQ(omf_parse_fixups(huge.data(), static_cast<uint32_t>(huge.size()), &d), OMF_ERR_MALFORMED);
}

TEST_F(Text, FixupWriterChecksTheTermCount) {
  OmfFixupTerm t = term(0, 8);
  OmfFixup e{nullptr, 1, 0, 0, 0, 0, &t, 0, 0, nullptr};  // claims two terms, has one
  TempStream f;
  EXPECT_EQ(omf_write_fixups(f, &e, 1), OMF_ERR_GENERAL);
  EXPECT_EQ(omf_write_fixups(f, &e, 2), OMF_ERR_GENERAL);  // the list is shorter than the count
  EXPECT_EQ(f.bytes().size(), 0u);
}

TEST(FixupConstant, SignAndLength) {
  const struct {
    uint8_t is_signed;
    Bytes bytes;
    int32_t expect;
  } cases[] = {
      {1, {0xFF, 0xFE}, -2},
      {0, {0xFF, 0xFE}, 65534},
      {1, {0x7F, 0xFE}, 0x7FFE},
      {1, {0x80}, -128},
      {0, {0x80}, 128},
      {1, {}, 0},
      {1, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
      {0, {0x01, 0x00, 0x00, 0x00, 0x02}, 2},  // low 32 bits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(omf_fixup_constant(c.is_signed, static_cast<uint8_t>(c.bytes.size()), c.bytes.data()), c.expect);
  }
}

}  // namespace
