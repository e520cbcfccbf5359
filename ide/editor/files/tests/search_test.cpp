// Find in files: patterns, the matcher's word and case rules, the result
// file and its summary, the walk, and the worker's one-at-a-time rule.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "kzedfiles/search.h"
#include "kzedtext/messages.h"
#include "kzsys/files.h"

namespace fs = std::filesystem;
using namespace kzedfiles;

namespace {

struct Sink : SearchSink {
  std::mutex m;
  std::vector<std::string> hits;
  std::string result = "-";
  int64_t total = -1;
  std::vector<int> messages;
  void Hit(const std::string& path, uint32_t line, std::string_view text) override {
    std::lock_guard<std::mutex> l(m);
    hits.push_back(fs::path(path).filename().string() + ":" + std::to_string(line) + ":" + std::string(text));
  }
  void Finished(const std::string& r, uint32_t n) override {
    std::lock_guard<std::mutex> l(m);
    result = r;
    total = n;
  }
  void ShowMessage(int id, const std::string&, kzedtext::MessageIcon) override { messages.push_back(id); }
};

void put(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

fs::path tree() {
  const fs::path d = fs::current_path() / "tree";
  fs::remove_all(d);
  put(d / "a.c", "int x;\r\nprint(y);\r\nint_x = (int)z;\nabc\n");
  put(d / "b.h", "extern int b;");
  put(d / "c.txt", "int no;\n");
  put(d / "sub/d.C", "\x82\x69nt q;\nx int\n");  // "ｉ" then "nt": no hit at the trail byte
  put(d / "sub/big.c", std::string(300, 'a') + " int\n");
  return d;
}

uint32_t run(const fs::path& d, const char* text, const char* ext, int caps, bool word, const fs::path& result,
             Sink& sink, uint64_t max = kDefaultFindMaxSize) {
  SearchSettings s;
  EXPECT_TRUE(MakeSearchSettings(text, d.string(), ext, caps, word, result.string(), &s));
  s.max_size = max;
  std::atomic<bool> running{true};
  return RunSearch(s, sink, running);
}

}  // namespace

TEST(Search, Patterns) {
  EXPECT_EQ(SplitPatterns(" ;*.c, *.h"), (std::vector<std::string>{"*.c", "*.h"}));
  EXPECT_EQ(SplitPatterns(";;,"), std::vector<std::string>{});
  SearchSettings s;
  EXPECT_FALSE(MakeSearchSettings("", ".", "*.c", 1, false, "", &s));
  EXPECT_FALSE(MakeSearchSettings("x", "", "*.c", 1, false, "", &s));
  EXPECT_FALSE(MakeSearchSettings("x", ".", " ;", 1, false, "", &s));
  EXPECT_FALSE(MakeSearchSettings("x", "no-such-folder", "*.c", 1, false, "", &s));
  // No result path: a private new folder, never the current one.
  ASSERT_TRUE(MakeSearchSettings("x", ".", "*.c", 1, false, "", &s));
  EXPECT_EQ(fs::path(s.result_path).filename(), "FindWord.txt");
  EXPECT_NE(fs::path(s.result_path).parent_path(), fs::current_path());
  fs::remove(fs::path(s.result_path).parent_path());
  // A folder gets the default name.
  ASSERT_TRUE(MakeSearchSettings("x", ".", "*.c", 1, false, ".", &s));
  EXPECT_EQ(s.result_path, (fs::current_path() / "FindWord.txt").string());
}

TEST(Search, WholeWordsAndResultFile) {
  const fs::path d = tree();
  Sink sink;
  const fs::path result = d / "out" ;
  fs::create_directories(result);
  const uint32_t n = run(d, "int", " ;*.c, *.h", 1, true, result, sink);
  EXPECT_EQ(sink.hits, (std::vector<std::string>{"a.c:1:int x;", "a.c:3:int_x = (int)z;", "b.h:1:extern int b;",
                                                 "big.c:1:" + std::string(300, 'a') + " int", "d.C:2:x int"}));
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(sink.total, 5);
  EXPECT_EQ(sink.result, (result / "FindWord.txt").string());
  std::string body;
  ASSERT_TRUE(kzsys::read_file(sink.result, body));
  const std::string a = (d / "a.c").string();
  EXPECT_EQ(body.substr(0, a.size() + 14), a + "(1) : int x;\r\n");
  EXPECT_NE(body.find(a + "(3) : int_x = (int)z;\r\n"), std::string::npos);
  EXPECT_EQ(body.substr(body.size() - 2), "\r\n");
  EXPECT_NE(body.find(kzedtext::FormatMessage(kStrSummary, {"int", "5"}) + "\r\n"), std::string::npos);
}

TEST(Search, CaseSizeAndNoHits) {
  const fs::path d = tree();
  Sink a;
  run(d, "ABC", "*.c", 0, false, d.parent_path() / "r1.txt", a);
  EXPECT_EQ(a.hits, std::vector<std::string>{"a.c:4:abc"});
  Sink b;
  EXPECT_EQ(run(d, "ABC", "*.c", 1, false, d.parent_path() / "r2.txt", b), 0u);
  EXPECT_EQ(b.total, 0);
  std::string body;
  ASSERT_TRUE(kzsys::read_file((d.parent_path() / "r2.txt").string(), body));
  EXPECT_EQ(body, kzedtext::FormatMessage(kStrSummary, {"ABC", "0"}) + "\r\n");
  Sink c;  // other case values never match
  EXPECT_EQ(run(d, "int", "*.c", 2, false, d.parent_path() / "r3.txt", c), 0u);
  Sink e;  // the size limit skips big.c
  run(d, "int", "*.c", 1, true, d.parent_path() / "r4.txt", e, 100);
  for (const std::string& h : e.hits) EXPECT_EQ(h.find("big.c"), std::string::npos);
  // The result file is never searched, not even when it matches.
  Sink g;
  run(d, "int", "*.txt", 1, false, d / "r5.txt", g);
  EXPECT_EQ(g.hits, std::vector<std::string>{"c.txt:1:int no;"});
}

TEST(Search, LinksAndLongLines) {
  const fs::path d = tree();
  fs::create_directory_symlink(d / "sub", d / "link");
  // A planted link at the result path is replaced, not written through.
  put(d / "victim", "keep");
  fs::create_symlink(d / "victim", d / "res.txt");
  Sink s;
  run(d, "q", "*.c", 0, false, d / "res.txt", s);
  EXPECT_EQ(s.hits, std::vector<std::string>{"d.C:1:\x82\x69nt q;"});  // once: the link is not walked
  std::string v;
  kzsys::read_file((d / "victim").string(), v);
  EXPECT_EQ(v, "keep");
  // A line longer than a block is found whole; counting crosses blocks.
  const fs::path e = fs::current_path() / "long";
  fs::remove_all(e);
  std::string big;
  for (int i = 0; i < 30000; ++i) big += "line\r\n";
  big += std::string(250000, 'z') + "NEEDLE\n" + "NEEDLE\0after\n";
  put(e / "x.c", big);
  for (bool fast : {true, false}) {  // the block and the whole-file matcher
    SCOPED_TRACE(fast);
    SearchSettings s;
    ASSERT_TRUE(MakeSearchSettings("NEEDLE", e.string(), "*.c", 1, false, (e / "r.txt").string(), &s));
    s.fast = fast;
    Sink l;
    std::atomic<bool> running{true};
    RunSearch(s, l, running);
    ASSERT_EQ(l.hits.size(), 2u);
    EXPECT_EQ(l.hits[0].substr(0, 10), "x.c:30001:");
    EXPECT_EQ(l.hits[1], "x.c:30002:NEEDLE");
  }
}

TEST(Search, FileLinksAreSearchedAndFifosPassedOver) {
  const fs::path d = tree();
  fs::create_symlink(d / "a.c", d / "l.c");
  ASSERT_EQ(mkfifo((d / "p.c").c_str(), 0600), 0);  // opened, it would wait for a writer
  Sink s;
  run(d, "abc", "*.c", 1, false, d.parent_path() / "r6.txt", s);
  EXPECT_EQ(s.hits, (std::vector<std::string>{"a.c:4:abc", "l.c:4:abc"}));
  EXPECT_TRUE(s.messages.empty());
}

TEST(Search, WorkerRunsOneAtATime) {
  const fs::path d = fs::current_path() / "many";
  fs::remove_all(d);
  for (int i = 0; i < 200; ++i) put(d / ("f" + std::to_string(i) + ".c"), std::string(20000, 'x') + "\nint\n");
  EXPECT_FALSE(FindWorker::Abort());  // idle
  Sink s;
  SearchSettings set;
  ASSERT_TRUE(MakeSearchSettings("int", d.string(), "*.c", 1, false, (d / "r.txt").string(), &set));
  ASSERT_TRUE(FindWorker::Start(set, &s));
  Sink other;
  EXPECT_FALSE(FindWorker::Start(set, &other));
  FindWorker::WaitIdle();
  EXPECT_FALSE(FindWorker::Busy());
  EXPECT_EQ(s.total, 200);
  // Released: the owner hears nothing more.
  Sink r;
  ASSERT_TRUE(FindWorker::Start(set, &r));
  FindWorker::Release(&r);
  FindWorker::WaitIdle();
  EXPECT_EQ(r.total, -1);
}

// Folder, result and searched file paths are at most 260 bytes.
TEST(Search, PathLimits) {
  const fs::path base = fs::current_path() / "limits";
  fs::remove_all(base);
  // A folder whose own path is 250 bytes: a short file name fits, a long one not.
  const size_t here = base.string().size() + 1;
  ASSERT_LT(here, 200u);
  const fs::path deep = base / std::string(250 - here, 'd');
  ASSERT_EQ(deep.string().size(), 250u);
  put(deep / "a.c", "int\n");                 // 255 bytes
  put(deep / "long_name.c", "int\n");         // 263 bytes: skipped
  Sink sink;
  EXPECT_EQ(run(deep, "int", "*.c", 1, false, base / "r.txt", sink), 1u);
  EXPECT_EQ(sink.hits, std::vector<std::string>{"a.c:1:int"});
  SearchSettings s;
  // The result file in that folder would be 263 bytes.
  EXPECT_FALSE(MakeSearchSettings("int", deep.string(), "*.c", 1, false, deep.string(), &s));
  // A folder argument longer than 260 bytes.
  const std::string long_arg = deep.string() + "/./././././.";
  ASSERT_GT(long_arg.size(), 260u);
  EXPECT_FALSE(MakeSearchSettings("int", long_arg, "*.c", 1, false, (base / "r.txt").string(), &s));
}

// The synchronous search with fast finding off: hits go to the result file
// only, and a last line without its line feed is written without a break.
TEST(Search, LegacyWritesTheResultFileOnly) {
  const fs::path d = fs::current_path() / "legacy";
  fs::remove_all(d);
  put(d / "a.c", "int x;\r\nno\nlast int");
  put(d / "sub/b.c", "INT\n");
  SearchSettings s;
  ASSERT_TRUE(MakeSearchSettings("int", d.string(), "*.c", 0, true, (d / "r.txt").string(), &s));
  s.fast = false;
  s.legacy = true;
  Sink sink;
  std::atomic<bool> running{true};
  EXPECT_EQ(RunSearch(s, sink, running), 3u);
  EXPECT_TRUE(sink.hits.empty());
  EXPECT_EQ(sink.result, "-");  // no end report
  EXPECT_TRUE(sink.messages.empty());
  const std::string a = (d / "a.c").string(), b = (d / "sub/b.c").string();
  std::ifstream in(d / "r.txt", std::ios::binary);
  const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, a + "(1) : int x;\r\n" + a + "(3) : last int" + b + "(1) : INT\r\n" +
                     kzedtext::FormatMessage(kStrSummary, {"int", "3"}) + "\r\n");
}

