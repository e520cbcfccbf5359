// Record framing: writing, reading, fragments, seeking and their errors.
#include <cstring>

#include "omf_test_util.h"

namespace {

class Framing : public OmfTest {};

struct WriteCase {
  int type;
  int generation;
  Bytes body;
  Bytes expect;
};

TEST_F(Framing, WriteFramesByGeneration) {
  const WriteCase cases[] = {
      {0xFF, 2, {}, {0xFF, 0x00, 0x00, 0x00, 0x06, 0xFA}},
      {0x7F, 1, {}, {0x7F, 0x00, 0x04, 0x7C}},
      // File and library headers keep a 2-byte length in generation 2.
      {0x81, 2, {1, 2}, {0x81, 0x00, 0x06, 1, 2, static_cast<uint8_t>(~(0x81 + 6 + 3))}},
      {0xE0, 2, {}, {0xE0, 0x00, 0x04, static_cast<uint8_t>(~(0xE0 + 4))}},
      {0xA2, 2, {0x10}, {0xA2, 0, 0, 0, 7, 0x10, static_cast<uint8_t>(~(0xA2 + 7 + 0x10))}},
  };
  for (const WriteCase& c : cases) {
    TempStream f;
    ASSERT_EQ(omf_write_record(f, c.body.data(), static_cast<uint32_t>(c.body.size()), c.type, c.generation), 0);
    EXPECT_EQ(f.bytes(), c.expect) << "type " << c.type;
    // Every byte of a well-formed record sums to 0xFF.
    uint8_t sum = 0;
    for (uint8_t b : c.expect) sum = static_cast<uint8_t>(sum + b);
    EXPECT_EQ(sum, 0xFF);
  }
}

TEST_F(Framing, ReadBackWhatWasWritten) {
  omf_init(4, 0, 0, 2);
  TempStream f;
  const uint8_t body[] = {1, 2, 3};
  ASSERT_EQ(omf_write_record(f, body, 3, 0xA0, 2), 0);
  ASSERT_EQ(omf_write_record(f, nullptr, 0, 0xFF, 2), 0);
  std::rewind(f);
  const uint8_t* b = nullptr;
  int type = 0;
  uint32_t len = 0;
  ASSERT_EQ(omf_read_record(f, &b, &type, &len), 0);
  EXPECT_EQ(type, 0xA0);
  ASSERT_EQ(len, 3u);
  EXPECT_EQ(std::memcmp(b, body, 3), 0);
  ASSERT_EQ(omf_read_record(f, &b, &type, &len), 0);
  EXPECT_EQ(type, 0xFF);
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(omf_read_record(f, &b, &type, &len), OMF_ERR_EOF);
  EXPECT_EQ(type, 0x7E);
  EXPECT_EQ(b, nullptr);
}

struct ReadErrorCase {
  const char* what;
  int generation;
  Bytes file;
  int expect;
  long stop;  // file position after the failed read
};

TEST_F(Framing, ReadErrors) {
  Bytes good = frame(0xA0, {1, 2, 3, 4}, 4);
  Bytes flipped = good;
  flipped[6] ^= 0x01;
  Bytes truncated(good.begin(), good.end() - 2);
  const ReadErrorCase cases[] = {
      {"empty file", 2, {}, OMF_ERR_EOF, 0},
      {"4-byte length below 6", 2, {0xA0, 0, 0, 0, 5, 0, 0, 0}, OMF_ERR_MALFORMED, 5},
      {"2-byte length below 4", 1, {0x20, 0, 3, 0, 0}, OMF_ERR_MALFORMED, 3},
      {"2-byte length field of 0x81", 2, {0x81, 0, 3, 0}, OMF_ERR_MALFORMED, 3},
      {"end inside the length", 2, {0xA0, 0, 0}, OMF_ERR_MALFORMED, 3},
      {"end inside the body", 2, truncated, OMF_ERR_MALFORMED, static_cast<long>(truncated.size())},
      {"flipped body byte", 2, flipped, OMF_ERR_CHECKSUM, static_cast<long>(flipped.size())},
  };
  for (const ReadErrorCase& c : cases) {
    omf_init(4, 0, 0, c.generation);
    TempStream f(c.file);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(1);
    int type = 0;
    uint32_t len = 99;
    EXPECT_EQ(omf_read_record(f, &b, &type, &len), c.expect) << c.what;
    EXPECT_EQ(b, nullptr) << c.what;
    EXPECT_EQ(len, 0u) << c.what;
    EXPECT_EQ(f.tell(), c.stop) << c.what;
  }
}

// The check sum is taken eight bytes at a time: bodies of every length
// around a word and around the fold of the sums (1024 bytes), of bytes
// that fill the sums fastest, read back whole, and one changed byte
// anywhere is found.
TEST_F(Framing, ChecksumOfLongBodies) {
  for (uint32_t n : {1u, 7u, 8u, 9u, 15u, 1023u, 1024u, 1025u, 1031u, 70001u}) {
    Bytes body(n);
    for (uint32_t i = 0; i < n; ++i) body[i] = static_cast<uint8_t>(i % 5 ? 0xFF : i);
    const Bytes good = frame(0xA0, body, 4);
    for (int64_t at : {int64_t{-1}, int64_t{0}, int64_t{n / 2}, int64_t{n} - 1}) {
      Bytes file = good;
      if (at >= 0) file[5 + static_cast<size_t>(at)] ^= 0x10;
      omf_init(4, 0, 0, 2);
      TempStream f(file);
      const uint8_t* b = nullptr;
      int type = 0;
      uint32_t len = 0;
      ASSERT_EQ(omf_read_record(f, &b, &type, &len), at < 0 ? 0 : OMF_ERR_CHECKSUM) << n << " " << at;
      if (at < 0) {
        EXPECT_TRUE(len == n && std::memcmp(b, body.data(), n) == 0) << n;
      }
    }
  }
}

TEST_F(Framing, HugeLengthOfTruncatedFileIsMalformed) {
  // The length claims almost 4 GiB; only a few bytes follow.
  omf_init(4, 0, 0, 2);
  TempStream f(Bytes{0xA2, 0xFF, 0xFF, 0xFF, 0xF0, 1, 2, 3});
  const uint8_t* b = nullptr;
  int type = 0;
  uint32_t len = 0;
  EXPECT_EQ(omf_read_record(f, &b, &type, &len), OMF_ERR_MALFORMED);
}

TEST_F(Framing, Generation1FragmentsJoin) {
  omf_init(4, 0, 0, 1);
  Bytes file = frame(0x22, {1, 2}, 2);
  append(file, frame(0x22, {3}, 2));
  append(file, frame(0xA2, {4, 5}, 2));
  append(file, frame(0xFF, {}, 2));
  TempStream f(file);
  const uint8_t* b = nullptr;
  int type = 0;
  uint32_t len = 0;
  ASSERT_EQ(omf_read_record(f, &b, &type, &len), 0);
  EXPECT_EQ(type, 0x22);
  EXPECT_EQ(Bytes(b, b + len), (Bytes{1, 2, 3, 4, 5}));
  ASSERT_EQ(omf_read_record(f, &b, &type, &len), 0);
  EXPECT_EQ(type, 0x7F);
  EXPECT_EQ(len, 0u);
  omf_free_read_buffer();
}

TEST_F(Framing, Generation1FragmentsOfDifferentTypesAreMalformed) {
  omf_init(4, 0, 0, 1);
  Bytes file = frame(0x22, {1}, 2);
  append(file, frame(0x24, {2}, 2));
  TempStream f(file);
  const uint8_t* b = nullptr;
  int type = 0;
  uint32_t len = 0;
  EXPECT_EQ(omf_read_record(f, &b, &type, &len), OMF_ERR_MALFORMED);
  EXPECT_EQ(b, nullptr);
}

TEST_F(Framing, Generation1FileHeaderKeepsItsCode) {
  omf_init(4, 0, 0, 1);
  TempStream f(frame(0x80, str_bytes("ABCDEF"), 2));
  const uint8_t* b = nullptr;
  int type = 0;
  uint32_t len = 0;
  ASSERT_EQ(omf_read_record(f, &b, &type, &len), 0);
  EXPECT_EQ(type, 0x80);
}

Bytes seek_file() {
  Bytes file = frame(0xA0, Bytes(12, 0), 4);
  append(file, frame(0xA2, {0, 0, 0, 0, 0, 0, 0, 0}, 4));
  append(file, frame(0xA4, {}, 4));
  append(file, frame(0xFF, {}, 4));
  return file;
}

TEST_F(Framing, SeekFindsTheRecordStart) {
  omf_init(4, 0, 0, 2);
  TempStream f(seek_file());
  ASSERT_EQ(omf_seek_record(f, 0xA4), 0);
  EXPECT_EQ(f.tell(), 18 + 14);
  const uint8_t* b = nullptr;
  int type = 0;
  uint32_t len = 0;
  ASSERT_EQ(omf_read_record(f, &b, &type, &len), 0);
  EXPECT_EQ(type, 0xA4);
}

TEST_F(Framing, SeekForAbsentTypeEndsAtEndOfFile) {
  omf_init(4, 0, 0, 2);
  Bytes file = seek_file();
  TempStream f(file);
  EXPECT_EQ(omf_seek_record(f, 0x97), OMF_ERR_EOF);
  EXPECT_EQ(f.tell(), static_cast<long>(file.size()));
}

TEST_F(Framing, Generation1SeekComparesWithoutBit7) {
  omf_init(4, 0, 0, 1);
  Bytes file = frame(0x20, Bytes(6, 0), 2);
  append(file, frame(0xA2, {0, 0, 0, 0, 0}, 2));
  TempStream f(file);
  ASSERT_EQ(omf_seek_record(f, 0x22), 0);
  EXPECT_EQ(f.tell(), 10);
}

TEST_F(Framing, ParseRejectsTypesOutsideTheGeneration) {
  const struct {
    int generation;
    int type;
  } cases[] = {{2, 0x22}, {2, 0x87}, {2, 0xE0}, {1, 0xA2}, {1, 0x07}, {0, 0xA2}, {2, 0x42}};
  const uint8_t body[16] = {};
  for (const auto& c : cases) {
    omf_init(4, 0, 0, c.generation);
    void* rec = reinterpret_cast<void*>(1);
    EXPECT_EQ(omf_parse_record(c.type, body, sizeof body, &rec), OMF_ERR_MALFORMED)
        << "gen " << c.generation << " type " << c.type;
    EXPECT_EQ(rec, nullptr);
  }
}

TEST_F(Framing, EmptyTypesDecodeToNothing) {
  omf_init(4, 0, 0, 2);
  void* rec = reinterpret_cast<void*>(1);
  EXPECT_EQ(omf_parse_record(0xFF, nullptr, 0, &rec), 0);
  EXPECT_EQ(rec, nullptr);
  omf_init(4, 0, 0, 1);
  EXPECT_EQ(omf_parse_record(0x7F, nullptr, 0, &rec), 0);
  EXPECT_EQ(rec, nullptr);
}

TEST_F(Framing, FreeKnowsItsTypes) {
  EXPECT_EQ(omf_free_record(nullptr, 0xA2), 0);
  void* p = std::calloc(1, 8);
  EXPECT_EQ(omf_free_record(p, 0x33), OMF_ERR_GENERAL);
  EXPECT_EQ(omf_free_record(p, 0xE0), 0);  // plain structure
  auto* raw = static_cast<OmfOwnedBuffer*>(std::calloc(1, sizeof(OmfOwnedBuffer)));
  raw->bytes = static_cast<uint8_t*>(std::malloc(4));
  EXPECT_EQ(omf_free_record(raw, 0x87), 0);
}

TEST_F(Framing, Version) { EXPECT_STREQ(omf_get_version(), "KvOMF Library V03L01R05"); }

}  // namespace

namespace {

class ReadAndParse : public OmfTest {};

// One read step of the debugger: read, then decode; on a read error the
// type stays and nothing is decoded. The last record's whole length is kept.
TEST_F(ReadAndParse, ReadsDecodesAndKeepsTheRecordLength) {
  omf_init(0, 0, 0, 0);
  TempStream f;
  const uint8_t header[] = {'0', '3', '0', '1', '0', '5', 1, 2, 3, 4, 5, 6};
  ASSERT_EQ(omf_write_record(f, header, sizeof header, 0x81, 2), 0);
  const uint8_t selector[12] = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3};
  ASSERT_EQ(omf_write_record(f, selector, sizeof selector, 0xA0, 2), 0);
  std::rewind(f);
  int type = -5;
  void* rec = nullptr;
  ASSERT_EQ(omf_read_and_parse(f, &type, &rec), 0);
  EXPECT_EQ(type, 0x81);
  EXPECT_EQ(omf_get_generation(), 2);
  EXPECT_EQ(omf_get_last_record_length(), sizeof header + 4);
  omf_free_record(rec, type);
  ASSERT_EQ(omf_read_and_parse(f, &type, &rec), 0);
  EXPECT_EQ(type, 0xA0);
  EXPECT_EQ(omf_get_last_record_length(), sizeof selector + 6);
  auto* s = static_cast<OmfSectionSelector*>(rec);
  EXPECT_EQ(s->unit, 1u);
  EXPECT_EQ(s->source, 3u);
  omf_free_record(rec, type);
  type = -5;
  EXPECT_EQ(omf_read_and_parse(f, &type, &rec), OMF_ERR_EOF);
  EXPECT_EQ(type, -5);
  EXPECT_EQ(rec, nullptr);
  EXPECT_EQ(omf_get_last_record_length(), 0u);
  omf_free_frame_buffer();
  omf_free_frame_buffer();  // twice is harmless
}

}  // namespace

namespace {

// The reader over bytes in memory gives what the stream reader gives, record
// by record: code, type, body, record length and position, up to the first
// error, in both generations (fragments joined in generation 1).
TEST_F(Framing, ReadingFromMemoryMatchesTheStream) {
  Bytes big(70000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + 3);
  Bytes gen2;
  append(gen2, frame(0x81, {1, 2, 3}, 2));
  append(gen2, frame(0xA2, big, 4));
  append(gen2, frame(0xA4, {9}, 4));
  append(gen2, frame(0xFF, {}, 4));
  Bytes gen1;
  append(gen1, frame(0x80, {4, 5}, 2));
  append(gen1, frame(0x22, {1, 2}, 2));  // first fragment
  append(gen1, frame(0xA2, {3}, 2));     // last fragment
  append(gen1, frame(0xA4, {7, 7, 7}, 2));
  append(gen1, frame(0x7F, {}, 2));
  struct Input {
    const char* what;
    int generation;
    Bytes bytes;
  };
  std::vector<Input> inputs;
  for (const auto& [generation, good] : {std::pair{2, gen2}, std::pair{1, gen1}}) {
    inputs.push_back({"whole", generation, good});
    inputs.push_back({"empty", generation, {}});
    for (size_t cut : {size_t{1}, size_t{2}, size_t{4}, size_t{9}, good.size() / 2, good.size() - 1})
      inputs.push_back({"cut", generation, Bytes(good.begin(), good.begin() + static_cast<long>(cut))});
    for (size_t at : {size_t{1}, size_t{5}, size_t{12}, good.size() / 2, good.size() - 1}) {
      Bytes bad = good;
      bad[at] ^= 0x40;
      inputs.push_back({"flipped", generation, bad});
    }
    Bytes tail = good;
    tail.push_back(0xA2);
    inputs.push_back({"stray byte", generation, tail});
  }
  inputs.push_back({"mixed fragments", 1,
                    [] {
                      Bytes b = frame(0x22, {1}, 2);
                      append(b, frame(0xA4, {2}, 2));
                      return b;
                    }()});
  for (const Input& in : inputs) {
    SCOPED_TRACE(std::string(in.what) + ", generation " + std::to_string(in.generation) + ", " +
                 std::to_string(in.bytes.size()) + " bytes");
    TempStream f(in.bytes);
    size_t pos = 0;
    for (int n = 0; n < 10; ++n) {
      omf_init(4, 0, 0, in.generation);
      const uint8_t* sb = nullptr;
      int st = -1;
      uint32_t sl = 0;
      const int src = omf_read_record(f, &sb, &st, &sl);
      const Bytes sbody = sb ? Bytes(sb, sb + sl) : Bytes{};
      const uint32_t slast = omf_get_last_record_length();
      const uint8_t* mb = nullptr;
      int mt = -1;
      uint32_t ml = 0;
      const int mrc = omf_read_record_at(in.bytes.data(), in.bytes.size(), &pos, &mb, &mt, &ml);
      ASSERT_EQ(mrc, src) << "record " << n;
      EXPECT_EQ(mt, st);
      EXPECT_EQ(ml, sl);
      EXPECT_EQ(mb == nullptr, sb == nullptr);
      EXPECT_EQ(mb ? Bytes(mb, mb + ml) : Bytes{}, sbody);
      EXPECT_EQ(omf_get_last_record_length(), slast);
      if (src != OMF_OK) break;
      EXPECT_EQ(static_cast<long>(pos), f.tell());
    }
  }
}

}  // namespace
