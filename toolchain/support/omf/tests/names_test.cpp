// Name areas: interning, writing the area records, resolving offsets.
#include <dirent.h>

#include <cstring>

#include "omf_test_util.h"

namespace {

class Names : public OmfTest {
 protected:
  void SetUp() override { ASSERT_EQ(omf_init(4, 0, 1, 2), 0); }

  uint32_t intern(const char* s) {
    uint32_t off = 0xFFFFFFFF;
    EXPECT_EQ(omf_intern_name(s, &off), 0);
    return off;
  }
  // The body of the 0x82 record written now.
  Bytes written_area() {
    TempStream f;
    EXPECT_EQ(omf_write_name_area(f), 0);
    Bytes rec = f.bytes();
    EXPECT_GE(rec.size(), 6u);
    EXPECT_EQ(rec[0], 0x82);
    return Bytes(rec.begin() + 5, rec.end() - 1);
  }
};

int work_files_in_cwd() {
  int n = 0;
  DIR* d = opendir(".");
  while (dirent* e = readdir(d)) {
    if (std::strncmp(e->d_name, "_ST", 3) == 0 || std::strncmp(e->d_name, "_DST", 4) == 0) ++n;
  }
  closedir(d);
  return n;
}

TEST_F(Names, InternsFirstUseOffsets) {
  EXPECT_EQ(written_area(), Bytes{0});
  EXPECT_EQ(intern("a"), 1u);
  EXPECT_EQ(intern("b"), 3u);
  EXPECT_EQ(intern("a"), 1u);
  EXPECT_EQ(intern(""), 0u);
  EXPECT_EQ(written_area(), (Bytes{0, 'a', 0, 'b', 0}));
}

TEST_F(Names, WritingTwiceWritesTheSameRecordAndLaterNamesExtendIt) {
  intern("main");
  Bytes first = written_area();
  EXPECT_EQ(written_area(), first);
  EXPECT_EQ(intern("sub"), 6u);
  EXPECT_EQ(written_area(), (Bytes{0, 'm', 'a', 'i', 'n', 0, 's', 'u', 'b', 0}));
}

TEST_F(Names, CollidingNamesKeepTheirOwnOffsets) {
  // One bucket: every name shares a chain.
  omf_close_name_area();
  omf_name_hash_size = 1;
  ASSERT_EQ(omf_open_name_area(), 0);
  omf_name_hash_size = 131071;
  const char* names[] = {"alpha", "beta", "gamma", "alph", "alphaa"};
  uint32_t expect = 1;
  for (const char* n : names) {
    EXPECT_EQ(intern(n), expect) << n;
    expect += static_cast<uint32_t>(std::strlen(n)) + 1;
  }
  expect = 1;
  for (const char* n : names) {
    EXPECT_EQ(intern(n), expect) << n;
    expect += static_cast<uint32_t>(std::strlen(n)) + 1;
  }
}

TEST_F(Names, RealHashCollisionInTheDefaultTable) {
  // Find a three-letter name in the bucket of "Ba" under the default table.
  auto hash = [](const std::string& s) {
    uint32_t h = 0;
    for (char c : s) h = h * 65599u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)));
    return h % 131071u;
  };
  std::string a = "Ba", b;
  for (char c1 = 'A'; c1 <= 'z' && b.empty(); ++c1)
    for (char c2 = 'A'; c2 <= 'z' && b.empty(); ++c2)
      for (char c3 = 'A'; c3 <= 'z'; ++c3) {
        std::string s{c1, c2, c3};
        if (s != a && hash(s) == hash(a)) {
          b = s;
          break;
        }
      }
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(intern(a.c_str()), 1u);
  EXPECT_EQ(intern(b.c_str()), 4u);
  EXPECT_EQ(intern(a.c_str()), 1u);
  EXPECT_EQ(intern(b.c_str()), 4u);
}

TEST_F(Names, NamesOfBufferSizeAndLonger) {
  const uint32_t mib = 1u << 20;
  std::string exact(mib - 1, 'x');  // 1 MiB with its NUL: goes through the buffer
  std::string longer(mib + 10, 'y');  // longer than the buffer: written directly
  EXPECT_EQ(intern("a"), 1u);
  EXPECT_EQ(intern(exact.c_str()), 3u);
  EXPECT_EQ(intern("b"), 3u + mib);
  EXPECT_EQ(intern(longer.c_str()), 5u + mib);
  EXPECT_EQ(intern("c"), 5u + mib + mib + 11);
  EXPECT_EQ(intern(exact.c_str()), 3u);

  Bytes area = written_area();
  ASSERT_EQ(area.size(), 7u + 2 * mib + 11);
  OmfNameArea* rec = nullptr;
  ASSERT_EQ(omf_parse_name_area(area.data(), static_cast<uint32_t>(area.size()), &rec), 0);
  const char* s = nullptr;
  ASSERT_EQ(omf_name_at(3, &s), 0);
  EXPECT_EQ(std::string(s), exact);
  ASSERT_EQ(omf_name_at(3 + mib, &s), 0);
  EXPECT_STREQ(s, "b");
  ASSERT_EQ(omf_name_at(5 + mib, &s), 0);
  EXPECT_EQ(std::string(s), longer);
  ASSERT_EQ(omf_name_at(5 + 2 * mib + 11, &s), 0);
  EXPECT_STREQ(s, "c");
  omf_free_record(rec, 0x82);
}

TEST_F(Names, ResolvingOutsideTheArea) {
  const char* s = nullptr;
  EXPECT_EQ(omf_name_at(0, &s), OMF_ERR_GENERAL);  // no area loaded
  EXPECT_EQ(omf_debug_name_at(0, &s), OMF_ERR_DEBUG_NAME);

  // The last name lacks its NUL: only the terminated names resolve, from a
  // copy and from the body where it lies alike.
  const uint8_t body[] = {0, 'a', 'b', 0, 'c', 'd'};
  const struct {
    int (*parse)(const uint8_t*, uint32_t, OmfNameArea**);
    bool in_place;
  } parsers[] = {{omf_parse_name_area, false}, {omf_parse_name_area_in_place, true}};
  OmfNameArea* area = nullptr;
  for (const auto& p : parsers) {
    SCOPED_TRACE(p.in_place ? "in place" : "copied");
    ASSERT_EQ(p.parse(body, sizeof body, &area), 0);
    EXPECT_EQ(area->bytes == body, p.in_place);
    const struct {
      uint32_t offset;
      int expect;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, OMF_ERR_GENERAL}, {6, OMF_ERR_GENERAL}, {0xFFFFFFFF, OMF_ERR_GENERAL}};
    for (const auto& c : cases) EXPECT_EQ(omf_name_at(c.offset, &s), c.expect) << c.offset;
    ASSERT_EQ(omf_name_at(2, &s), 0);
    EXPECT_STREQ(s, "b");
    omf_free_record(area, 0x82);
    EXPECT_EQ(omf_name_at(2, &s), OMF_ERR_GENERAL);  // freed: no area loaded
  }
  ASSERT_EQ(omf_parse_name_area(body, sizeof body, &area), 0);

  const uint8_t dbody[] = {0, 'v', 0};
  OmfDebugNameArea* darea = nullptr;
  ASSERT_EQ(omf_parse_debug_name_area(dbody, sizeof dbody, &darea), 0);
  ASSERT_EQ(omf_debug_name_at(1, &s), 0);
  EXPECT_STREQ(s, "v");
  EXPECT_EQ(omf_debug_name_at(3, &s), OMF_ERR_DEBUG_NAME);  // equal to the size

  // Freeing an area unloads it.
  omf_free_record(area, 0x82);
  EXPECT_EQ(omf_name_at(0, &s), OMF_ERR_GENERAL);
  omf_free_record(darea, 0xB3);
  EXPECT_EQ(omf_debug_name_at(0, &s), OMF_ERR_DEBUG_NAME);
}

TEST_F(Names, DebugNameAreaWritesItsOwnRecord) {
  uint32_t off = 0;
  ASSERT_EQ(omf_intern_debug_name("int", &off), 0);
  EXPECT_EQ(off, 1u);
  ASSERT_EQ(omf_intern_debug_name("int", &off), 0);
  EXPECT_EQ(off, 1u);
  TempStream f;
  ASSERT_EQ(omf_write_debug_name_area(f), 0);
  EXPECT_EQ(f.bytes(), frame(0xB3, {0, 'i', 'n', 't', 0}, 4));
  // Opening the area again starts it afresh.
  ASSERT_EQ(omf_open_debug_name_area(), 0);
  ASSERT_EQ(omf_intern_debug_name("x", &off), 0);
  EXPECT_EQ(off, 1u);
}

TEST_F(Names, WorkFilesAreRemovedOnClose) {
  EXPECT_EQ(work_files_in_cwd(), 2);
  omf_close_name_area();
  omf_close_debug_name_area();
  EXPECT_EQ(work_files_in_cwd(), 0);
  uint32_t off = 0;
  EXPECT_EQ(omf_intern_name("a", &off), OMF_ERR_GENERAL);
}

}  // namespace
