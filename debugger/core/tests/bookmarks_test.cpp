// The bookmark store of the debug settings: toggling and finding source
// bookmarks, the walk over their files, memory marks that never overlap,
// the last colour, the setup file round trip and the moves of anchored
// marks after a new load (over a fake engine).
#include <gtest/gtest.h>

#include <map>

#include "kzdbg/deb_setting.h"
#include "kzdbg/error_sink.h"
#include "kzsettings/ini.h"
#include "setup_fixture.h"

namespace {

// The fake engine: expressions and lines by table; a failed evaluation
// leaves an error for the store to clear.
struct FakeProgram {
  std::map<std::string, uint32_t> addresses;  // expression -> offset
  std::map<uint32_t, std::string> anchors;    // offset -> position text
  std::map<uint32_t, std::pair<std::string, uint32_t>> lines;
  std::map<std::string, std::pair<uint32_t, uint32_t>> variables;  // name -> offset, size
  int loaded = 1;
};
FakeProgram g_program;

const BookmarkEngine kFakeEngine = {
    [](const char* text, TargetAddress* out) {
      auto it = g_program.addresses.find(text);
      if (it == g_program.addresses.end()) {
        ErrorPushText(17, text);
        return 0;
      }
      *out = TargetAddress{it->second, 0, 0};
      return 1;
    },
    [](const TargetAddress& a) {
      auto it = g_program.anchors.find(a.offset);
      return it == g_program.anchors.end() ? std::string() : it->second;
    },
    [](const TargetAddress& a, std::string* file, uint32_t* line) {
      auto it = g_program.lines.find(a.offset);
      if (it == g_program.lines.end()) return 0;
      *file = it->second.first;
      *line = it->second.second;
      return 1;
    },
    [](const std::string& name) { return "/src/" + name; },
    [](const char* name, TargetAddress* a, uint32_t* size) {
      auto it = g_program.variables.find(name);
      if (it == g_program.variables.end()) return 0;
      *a = TargetAddress{it->second.first, 0, 0};
      *size = it->second.second;
      return 1;
    },
    [] { return g_program.loaded; },
};

PqdiRange range(uint32_t start, uint32_t end) { return PqdiRange{{start, 0, 0}, end}; }

// The store as "FILE:LINE:LABEL:ANCHOR" lines in walk order.
std::string walk(const CDebSetting& s) {
  std::string out;
  SrcMarkPos pos = s.GetSrcMarkFilePos();
  while (const SrcMarkList* list = s.GetNextSrcMarkFile(pos))
    for (const SrcMark& m : *list)
      out += m.file + ":" + std::to_string(m.line) + ":" + m.label + ":" + m.anchor + "\n";
  return out;
}
std::string memWalk(const CDebSetting& s) {
  std::string out;
  for (int i = 0; const MemMark* m = s.GetMemMarkAt(i); ++i) {
    char text[160];
    std::snprintf(text, sizeof text, "%X-%X:%d:%s:%s\n", m->start.offset, m->end, m->color, m->label.c_str(),
                  m->anchor.c_str());
    out += text;
  }
  return out;
}

class BookmarkTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    g_program = FakeProgram{};
    SetBookmarkEngine(&kFakeEngine);
  }
  void TearDown() override {
    SetBookmarkEngine(nullptr);
    SetupTest::TearDown();
  }
  CDebSetting s;
};

// Toggling sets the engine's position text as label and anchor (else
// "name$line") and clears what the evaluation left; toggling again removes
// the line's marks and the file with its last one; keep 1 never removes.
// Lines sort, share, and the next and previous skip a whole line.
TEST_F(BookmarkTest, SourceMarksToggleFindAndRemove) {
  g_program.addresses["a.c$5"] = 0x100;
  g_program.anchors[0x100] = "main+H'4";
  s.ToggleSrcMark("/p/a.c", 5, 0);
  s.ToggleSrcMark("/p/a.c", 9, 0);
  EXPECT_EQ(dbgGetErrorCount(), 0);
  EXPECT_EQ(walk(s), "/p/a.c:5:main+H'4:main+H'4\n/p/a.c:9:a.c$9:\n");
  EXPECT_EQ(s.SrcMarkAnchors().count("main+H'4"), 1u);
  s.ToggleSrcMark("/p/a.c", 9, 1);
  EXPECT_EQ(s.GetSrcMarkCount("/p/a.c"), 2);
  s.ToggleSrcMark("/p/a.c", 5, 0);
  EXPECT_TRUE(s.SrcMarkAnchors().empty());
  s.ToggleSrcMark("/p/a.c", 9, 0);
  EXPECT_EQ(s.HasSrcMarks(), 0);
  EXPECT_EQ(s.GetSrcMarkList("/p/a.c"), nullptr);

  SrcMarkList* list = s.GetOrAddSrcMarkList("/p/b.c");
  EXPECT_EQ(s.AddSrcMark(list, "/p/b.c", "ten", 10, "", 1), 0);
  EXPECT_EQ(s.AddSrcMark(list, "/p/b.c", "three", 3, "x", 1), 0);
  EXPECT_EQ(s.AddSrcMark(list, "/p/b.c", "three-b", 3, "", 1), 1);
  EXPECT_EQ(s.AddSrcMark(list, "/p/b.c", "one", 1, "", 0), 3);  // unsorted: appended
  EXPECT_EQ(s.AddSrcMark(nullptr, "/p/b.c", "none", 1, "", 1), -1);
  list->pop_back();
  struct Case {
    uint32_t line;
    const char* at;
    const char* next;
    const char* prev;
  } cases[] = {
      {3, "three", "ten", nullptr}, {2, nullptr, "three", nullptr}, {10, "ten", nullptr, "three-b"},
      {11, nullptr, nullptr, "ten"},
  };
  auto label = [](const SrcMark* m) { return m ? m->label : std::string("-"); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(label(CDebSetting::GetSrcMarkAt(list, c.line)), c.at ? c.at : "-");
    EXPECT_EQ(label(CDebSetting::GetNextSrcMark(list, c.line)), c.next ? c.next : "-");
    EXPECT_EQ(label(CDebSetting::GetPrevSrcMark(list, c.line)), c.prev ? c.prev : "-");
  }
  // A label needs its anchor to match; the anchor index follows renames
  // and removals.
  EXPECT_EQ(s.RenameSrcMark("/p/b.c", 3, "three", nullptr, "new"), 0);
  EXPECT_EQ(s.RenameSrcMark("/p/b.c", 3, "three", "x", "new"), 1);
  EXPECT_EQ(s.SrcMarkAnchors().begin()->second.label, "new");
  EXPECT_EQ(s.RenameSrcMark("/p/none.c", 3, "new", "x", "z"), 0);
  s.RemoveSrcMark("/P/B.C", 3, "new", nullptr);
  EXPECT_EQ(s.GetSrcMarkCount("/p/b.c"), 3);
  s.RemoveSrcMark("/P/B.C", 3, "new", "x");
  EXPECT_EQ(s.GetSrcMarkCount("/p/b.c"), 2);
  EXPECT_TRUE(s.SrcMarkAnchors().empty());
  s.RemoveSrcMark("/p/b.c", 3, nullptr, nullptr);
  s.RemoveSrcMark("/p/b.c", 10, nullptr, nullptr);
  EXPECT_EQ(s.HasSrcMarks(), 0);
}

// Files walk in one order: first, last, next and previous agree with the
// walk that saving uses; an exact path wins over one in another case.
TEST_F(BookmarkTest, SourceFilesWalkInOneOrder) {
  EXPECT_EQ(s.GetFirstSrcMarkFile(), "");
  EXPECT_EQ(s.GetPrevSrcMarkFileBefore("/x"), "");
  for (const char* f : {"/p/c.c", "/p/a.c", "/p/B.c"}) s.AddSrcMark(s.GetOrAddSrcMarkList(f), f, "m", 1, "", 1);
  std::vector<std::string> order;
  SrcMarkPos pos = s.GetSrcMarkFilePos();
  while (const SrcMarkList* list = s.GetNextSrcMarkFile(pos)) order.push_back(list->front().file);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(s.GetFirstSrcMarkFile(), order[0]);
  EXPECT_EQ(s.GetLastSrcMarkFile(), order[2]);
  EXPECT_EQ(s.GetNextSrcMarkFileAfter(order[0]), order[1]);
  EXPECT_EQ(s.GetNextSrcMarkFileAfter(order[2]), "");
  EXPECT_EQ(s.GetNextSrcMarkFileAfter("/p/none.c"), "");
  EXPECT_EQ(s.GetPrevSrcMarkFileBefore(order[1]), order[0]);
  EXPECT_EQ(s.GetPrevSrcMarkFileBefore(order[0]), "");
  EXPECT_EQ(s.GetPrevSrcMarkFileBefore("/p/none.c"), order[2]);
  EXPECT_EQ(s.GetNextSrcMarkFileAfter("/P/A.C"), s.GetNextSrcMarkFileAfter("/p/a.c"));
  // Another case of a known path is the same file.
  EXPECT_EQ(s.GetOrAddSrcMarkList("/P/C.C"), s.GetSrcMarkList("/p/c.c"));
  s.AddSrcMark(s.GetOrAddSrcMarkList("/p/b.c"), "/p/b.c", "m", 1, "", 1);
  EXPECT_EQ(s.GetSrcMarkCount("/p/B.c"), 2);
  s.RemoveSrcMarksOfFile("/p/A.c");
  EXPECT_EQ(s.GetSrcMarkCount("/p/a.c"), 0);
  s.ClearSrcMarks();
  EXPECT_EQ(s.HasSrcMarks(), 0);
}

// Memory marks: a mark over part of another with keep 0 only removes it,
// with keep 1 replaces it; colour -1 takes the last explicit colour (1 at
// first); the lookups by offset, range and neighbour.
TEST_F(BookmarkTest, MemoryMarksNeverOverlap) {
  EXPECT_EQ(s.GetMemMarkLastColor(), 1);
  s.AddMemMark(range(0x100, 0x10F), "a", "", -1, 0);
  s.AddMemMark(range(0x200, 0x20F), "b", "buf", 3, 0);
  s.AddMemMark(range(0x300, 0x300), "c", "", -1, 0);
  EXPECT_EQ(memWalk(s), "100-10F:1:a:\n200-20F:3:b:buf\n300-300:3:c:\n");
  s.AddMemMark(range(0x208, 0x218), "off", "", 5, 0);
  EXPECT_EQ(memWalk(s), "100-10F:1:a:\n300-300:3:c:\n");
  EXPECT_TRUE(s.MemMarkAnchors().empty());
  EXPECT_EQ(s.GetMemMarkLastColor(), 3);
  s.AddMemMark(range(0x10A, 0x120), "d", "", 6, 1);
  s.AddMemMark(range(0x500, 0x400), "backwards", "", 2, 1);
  s.AddMemMark(range(0x50, 0x50), "e", "", 9, 1);
  EXPECT_EQ(memWalk(s), "50-50:7:e:\n10A-120:6:d:\n300-300:3:c:\n");

  struct Case {
    uint32_t offset;
    int color;
    const char *next, *nextIncl, *prev, *prevIncl;
  } cases[] = {
      {0x10, 0, "e", "e", "-", "-"},      {0x50, 7, "d", "e", "-", "e"},   {0x110, 6, "c", "d", "e", "d"},
      {0x200, 0, "c", "c", "d", "d"},     {0x300, 3, "-", "c", "d", "c"},  {0x400, 0, "-", "-", "c", "c"},
  };
  auto label = [](const MemMark* m) { return m ? m->label : std::string("-"); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    const PqdiRange r = range(c.offset, c.offset);
    EXPECT_EQ(s.GetMemMarkColor(c.offset), c.color);
    EXPECT_EQ(label(s.GetMemMark(r)), c.color ? label(s.GetNextMemMark(r, 1)) : "-");
    EXPECT_EQ(label(s.GetNextMemMark(r, 0)), c.next);
    EXPECT_EQ(label(s.GetNextMemMark(r, 1)), c.nextIncl);
    EXPECT_EQ(label(s.GetPrevMemMark(r, 0)), c.prev);
    EXPECT_EQ(label(s.GetPrevMemMark(r, 1)), c.prevIncl);
  }
  EXPECT_EQ(s.GetMemMarkColorInRange(0x0, 0x4F), 0);
  EXPECT_EQ(s.GetMemMarkColorInRange(0x0, 0x200), 7);
  EXPECT_EQ(s.GetMemMarkColorInRange(0x11F, 0x400), 6);
  EXPECT_EQ(label(s.GetMemMarkInRange(0x121, 0xFFFFFFFF)), "c");
  EXPECT_EQ(s.RemoveMemMark(range(0x200, 0x200)), 0);
  EXPECT_EQ(s.RemoveMemMark(range(0x120, 0x120)), 1);
  EXPECT_EQ(s.RemoveMemMarksInRange(range(0x121, 0x2FF)), 0);
  EXPECT_EQ(s.RemoveMemMarksInRange(range(0x0, 0xFFFFFFFF)), 1);
  EXPECT_EQ(s.GetMemMarkCount(), 0);
}

// Saved and read back through a real setup file: a file path with a
// comma, a quoted anchor, a memory mark; keys of a longer list go.
TEST_F(BookmarkTest, SetupFileRoundTrip) {
  std::string text = "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.dll\r\nMonitor Load=0\r\n"
                     "[Window]\r\nFlag=Enable\r\n[Book Mark]\r\n";
  for (int i = 0; i < 6; ++i) text += "BookMarkSrc" + std::to_string(i) + "=old,,1,old.c\r\n";
  for (int i = 0; i < 4; ++i) text += "BookMarkMem" + std::to_string(i) + "=old,,1,H'0,H'0\r\n";
  writeText(sup, text);
  bindTarget(1);
  ASSERT_EQ(s.LoadSetupFile(sup.c_str()), 0);
  ASSERT_EQ(s.LoadAfterConnect(), 0);
  s.ClearSrcMarks();
  s.ClearMemMarks();
  const std::string comma = dir + "/src/x,y.c";
  SrcMarkList* list = s.GetOrAddSrcMarkList(comma);
  s.AddSrcMark(list, comma, "seven", 7, "f+H'2, at", 1);
  s.AddSrcMark(list, comma, "two", 2, "", 1);
  // Files walk in byte order of their paths: "/~" sorts after wherever the
  // scratch folder lies.
  s.AddSrcMark(s.GetOrAddSrcMarkList("/~elsewhere/z.c"), "/~elsewhere/z.c", "z", 4, "", 1);
  s.AddMemMark(range(0x1000, 0x10FF), "buf", "tab", 4, 1);
  const std::string before = walk(s), mem = memWalk(s);
  ASSERT_EQ(s.SaveSetupFile(nullptr), 0);
  auto value = [&](const char* key) { return kzsettings::get_private_profile_string("Book Mark", key, "<none>", sup); };
  EXPECT_EQ(value("BookMarkSrc0"), "two,,2,src/x,y.c");
  EXPECT_EQ(value("BookMarkSrc1"), "seven,\"f+H'2, at\",7,src/x,y.c");
  EXPECT_EQ(value("BookMarkSrc2"), "z,,4,/~elsewhere/z.c");
  EXPECT_EQ(value("BookMarkMem0"), "buf,tab,4,H'00001000,H'000010FF");
  for (const char* gone : {"BookMarkSrc3", "BookMarkSrc5", "BookMarkMem1", "BookMarkMem3"})
    EXPECT_EQ(value(gone), "<none>") << gone;

  CDebSetting again;
  ASSERT_EQ(again.LoadSetupFile(sup.c_str()), 0);
  ASSERT_EQ(again.LoadAfterConnect(), 0);
  EXPECT_EQ(walk(again), before);
  EXPECT_EQ(memWalk(again), mem);
  EXPECT_EQ(again.SrcMarkAnchors().count("f+H'2, at"), 1u);
  EXPECT_EQ(again.MemMarkAnchors().count("tab"), 1u);
}

// After a load, anchored marks move where their anchors now lie; marks
// without anchor, with an anchor the program lacks, or already in place
// stay; nothing moves without a loaded program.
TEST_F(BookmarkTest, RefreshMovesAnchoredMarks) {
  SrcMarkList* a = s.GetOrAddSrcMarkList("/src/a.c");
  s.AddSrcMark(a, "/src/a.c", "moves", 5, "main+H'4", 1);
  s.AddSrcMark(a, "/src/a.c", "plain", 5, "", 1);
  s.AddSrcMark(a, "/src/a.c", "lost", 6, "gone", 1);
  s.AddSrcMark(a, "/src/a.c", "stays", 8, "f", 1);
  s.AddMemMark(range(0x100, 0x103), "var", "buf", 2, 1);
  s.AddMemMark(range(0x200, 0x200), "expr", "ptr", 5, 1);
  s.AddMemMark(range(0x300, 0x300), "none", "", 6, 1);
  g_program.addresses = {{"main+H'4", 0x400}, {"f", 0x500}, {"ptr", 0x3F0}};
  g_program.lines = {{0x400, {"b.c", 9}}, {0x500, {"a.c", 8}}};
  g_program.variables["buf"] = {0x310, 16};

  g_program.loaded = 0;
  const std::string before = walk(s), mem = memWalk(s);
  s.RefreshSrcMarks();
  s.RefreshMemMarks();
  EXPECT_EQ(walk(s), before);
  EXPECT_EQ(memWalk(s), mem);

  g_program.loaded = 1;
  s.RefreshSrcMarks();
  s.RefreshMemMarks();
  EXPECT_EQ(dbgGetErrorCount(), 0);
  EXPECT_EQ(walk(s), "/src/a.c:5:plain:\n/src/a.c:6:lost:gone\n/src/a.c:8:stays:f\n/src/b.c:9:moves:main+H'4\n");
  EXPECT_EQ(memWalk(s), "300-300:6:none:\n310-31F:2:var:buf\n3F0-3F0:5:expr:ptr\n");
  auto moved = s.SrcMarkAnchors().find("main+H'4");
  ASSERT_NE(moved, s.SrcMarkAnchors().end());
  EXPECT_EQ(moved->second.file, "/src/b.c");
  EXPECT_EQ(moved->second.line, 9u);
  EXPECT_EQ(s.MemMarkAnchors().find("buf")->second, 0x310u);
}

}  // namespace
