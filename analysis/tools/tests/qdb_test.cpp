// The analysis database: the walker's bounds and the writer's merge.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kzana/qdb.h"
#include "kztest/tool_run.h"
#include "records.h"

namespace fs = std::filesystem;

namespace {

using anatest::rec;
using anatest::raw;

// The first record is a bare head: its length of 8 counts only the length field and the tag.
const std::string kHead = raw(8, "#Cpp");
// The terminator has length 0, which under any other tag is an error.
const std::string kEnd = raw(0, "####");

// A record of an unknown tag is passed over by its length. "#log" stands twice, with the unknown
// record between, and the later text must win.
TEST(AnaDatabase, ReaderKeepsTheLastRecordOfEachKindAndPassesOverOthers) {
  std::string db = kHead + rec("#log", "old") + rec("#zzz", "unknown") + rec("#log", "new!") + rec("#mac", "m") + kEnd;
  kzana::AnaDatabase d = kzana::read_ana_database(db);
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_TRUE(d.cpp);
  EXPECT_EQ(d.log, "new!");
  EXPECT_EQ(d.mac, "m");
  EXPECT_TRUE(d.xre.empty());
}

TEST(AnaDatabase, DamagedAndIgnoredDatabases) {
  // A database of 16 bytes or less is turned away before its records matter. This 16-byte record
  // makes the other rows long enough to reach the check they are about.
  const std::string pad = rec("#msg", "12345678");
  // A false ok with an empty error means that the database is ignored; a text means that it is
  // damaged.
  struct Case {
    const char* what;
    std::string data;
    bool ok;
    const char* error;
  } cases[] = {
      {"head and terminator only (16 bytes)", kHead + kEnd, false, ""},
      {"a C database", raw(8, "#C  ") + pad + kEnd, true, ""},
      {"another first tag", raw(8, "#Abc") + pad + kEnd, false, ""},
      {"zero length before the terminator", kHead + pad + raw(0, "#log") + kEnd, false,
       "a record of length 0 before the terminator"},
      {"length past the end", kHead + pad + raw(4000, "#log") + kEnd, false, "a record length outside the data"},
      {"length below its head", kHead + pad + raw(4, "#log") + kEnd, false, "a record length outside the data"},
      {"no terminator", kHead + pad + pad, false, "the database ends before its terminator"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kzana::AnaDatabase d = kzana::read_ana_database(c.data);
    EXPECT_EQ(d.ok, c.ok);
    EXPECT_EQ(d.error, c.error);
  }
}

TEST(AnaDatabase, MergeWritesTheWholeInputsAndReplacesALongerDatabase) {
  fs::path dir = fs::current_path() / "qdb_merge";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string a = (dir / "a").string(), b = (dir / "b").string(), q = (dir / "x.q").string();
  std::ofstream(q) << std::string(100, 'z');
  // The braces matter: std::ofstream(a); would declare a variable named a in place of creating the
  // file.
  std::ofstream{a};
  std::ofstream{b};
  std::string error;
  ASSERT_TRUE(kzana::merge_phase_outputs(q, {a, b}, error)) << error;
  EXPECT_EQ(kztest::read_file(q), kHead + kEnd);  // 16 bytes, no tail of the old file
  std::ofstream(a, std::ios::binary) << rec("#mac", "abc");
  ASSERT_TRUE(kzana::merge_phase_outputs(q, {a, b}, error));
  EXPECT_EQ(kztest::read_file(q), kHead + rec("#mac", "abc") + kEnd);
  // A missing input fails with its name and keeps the earlier database.
  EXPECT_FALSE(kzana::merge_phase_outputs(q, {a, (dir / "gone").string()}, error));
  EXPECT_EQ(error, (dir / "gone").string() + ": No such file or directory");
  EXPECT_EQ(kztest::read_file(q), kHead + rec("#mac", "abc") + kEnd);
  // A folder can exist and even be opened, so being there is not enough for an input.
  EXPECT_FALSE(kzana::merge_phase_outputs(q, {a, dir.string()}, error));  // a folder is no regular file
}

}  // namespace
