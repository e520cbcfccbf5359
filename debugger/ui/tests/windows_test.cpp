// The window framework offscreen: templates with recording documents on a
// main frame, the close paths, the frames' placement rules and the layout
// records through the setup file.
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/module_wrap.h"
#include "kzdbgui/frames.h"
#include "kzdbgui/srcwnd.h"
#include "kzdbgui/window_probe.h"
#include "kzdbgui/wnd_template.h"
#include "kzui/frame.h"

namespace {

// These globals are the only channel between the windows and the tests: documents and views append
// to them, tests compare them. SetUp clears the log, the save count and the notices, but not the
// last open parameter, so a test that reads it must open a window first or reset it, as
// ReopenParameters does.
std::vector<std::string> g_log;
DebWndRequest g_lastParam;  // copy of the last open parameter a document saw
// Kept only for comparing addresses or testing for null; the request it points to may already be
// gone, which is why g_lastParam holds a copy.
void* g_lastExtra = nullptr;
int g_saves = 0;
std::vector<std::string> g_notices;

// Takes the place of the module's notice function. The record's address arrives as an integer, and
// the line is built as "kind word0 path line".
void noteDebuggerInfo(uint32_t kind, YiWord data) {
  const auto* rec = reinterpret_cast<const DebInfoRecord*>(data);
  char line[400];
  // The line number is cast to signed so that 0xFFFFFFFF reads as -1. A path too long for the
  // buffer is cut, not written past the end.
  std::snprintf(line, sizeof line, "%u %d %s %d", kind, rec->word0, rec->path, int32_t(rec->line));
  g_notices.push_back(line);
}

// A document that records what reaches it (the open parameter included).
class RecDoc : public CCmnDoc {
 public:
  // The base class runs first; if it refuses, nothing is logged, so a "new" entry means the
  // document was really set up.
  int OnNewDocument() override {
    if (!CCmnDoc::OnNewDocument()) return 0;
    take();
    g_log.push_back("new");
    return 1;
  }
  int OnOpenDocument(const char* path) override {
    if (!CCmnDoc::OnOpenDocument(path)) return 0;
    take();
    g_log.push_back(std::string("open ") + path);
    return 1;
  }
  // Request 2 is how an already open window receives a new open parameter: pExtra then points to
  // the caller's DebWndRequest. The cast is unchecked, so code 2 must carry nothing else.
  int Update(DebWndRequest* r) override {
    g_log.push_back("update " + std::to_string(r->nCode));
    if (r->nCode == 2 && r->pExtra) {
      g_lastParam = *static_cast<DebWndRequest*>(r->pExtra);
      g_lastExtra = r->pExtra;
    }
    return 1;
  }
  // Does not call the base, so a close is counted without any state being stored.
  int SaveState() override {
    ++g_saves;
    return 1;
  }

 private:
  // Runs while the template is still opening the document, when OpenParam gives the caller's
  // request. Without one the copy is reset, so values from an earlier window cannot pass for new
  // ones.
  void take() {
    DebWndRequest* p = Template() ? Template()->OpenParam() : nullptr;
    g_lastParam = p ? *p : DebWndRequest{};
    g_lastExtra = p;
  }
};

// The factories return new objects and capture nothing, so one set can serve many openings.
// Without split the frame factory stays as DebWndClasses sets it up.
DebWndClasses recClasses(bool split = false) {
  DebWndClasses c;
  c.document = [] { return new RecDoc; };
  if (split) c.frame = [] { return new CSplitFrame; };
  c.view = [](CCmnDoc*, CCmnFrame*) { return new QPlainTextEdit; };
  return c;
}

// Gives each test a fresh core, main frame and module table. Tests set a template's classes before
// opening it, then drive it through the template, the frame or the settings and compare the
// globals above.
class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCoreLanguage(0x411);
    LoadCoreStrings("");
    core = std::make_unique<CDebCore>();
    InstallDebWindows();
    frame = std::make_unique<kzui::MainFrame>();
    // Placement and stacking can only be checked on free sub-windows; tabbed ones are sized by the
    // MDI area.
    frame->set_tab_mode(false);
    frame->resize(1000, 700);
    frame->show();
    QApplication::processEvents();
    g_log.clear();
    g_saves = 0;
    g_notices.clear();
    // Of the names looked up, only YciCmnUpdateDebuggerInfo resolves, to the recorder above; the
    // others and the second lookup give null.
    CreateModuleWrapsFrom(
        [](const char* name) -> void* {
          return std::string(name) == "YciCmnUpdateDebuggerInfo" ? reinterpret_cast<void*>(&noteDebuggerInfo)
                                                                 : nullptr;
        },
        [](const char*) -> void* { return nullptr; });
  }
  // Some tests end with windows still open. The frame goes first, so that those windows are
  // destroyed while the core holding their records still exists.
  void TearDown() override {
    frame.reset();
    core.reset();
    DestroyModuleWraps();
    SetWndTemplateFactory(nullptr);
  }
  // Call this before Open: the classes decide what the next window is made of, and replacing them
  // closes a window that is already open, as the kTemplateGoes case below relies on. The template
  // belongs to the registry, not to the caller.
  CDebWndTemplateQt* rec(uint32_t kind, bool split = false) {
    CDebWndTemplateQt* t = DebWndTemplateOf(kind);
    t->SetClasses(recClasses(split));
    return t;
  }
  QMdiArea* mdi() { return frame->mdi(); }
  // Counts only debugger frames with a kind; other sub-windows, and frames whose kind is -1, are
  // passed over.
  int frames() {
    int n = 0;
    for (QMdiSubWindow* w : mdi()->subWindowList())
      if (auto* f = dynamic_cast<CCmnFrame*>(w); f && f->m_nKind != -1) ++n;
    return n;
  }
  CDebSetting& set() { return core->debSetting; }
  std::unique_ptr<CDebCore> core;
  std::unique_ptr<kzui::MainFrame> frame;
};

// A second Open without a parameter leaves the log untouched. With one, the existing document gets
// request 2 instead of a second "new".
TEST_F(WindowsTest, OpenFindsTheOpenWindowAndDeliversTheParameter) {
  CDebWndTemplateQt* t = rec(kWndDisasm);
  EXPECT_EQ(t->Open(0, nullptr, nullptr), 1);
  EXPECT_EQ(t->Open(0, nullptr, nullptr), 1);  // only activates
  EXPECT_EQ(frames(), 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"new"}));
  DebWndRequest param;
  param.nCode = 4;
  param.addr2.offset = 0x1234;
  EXPECT_EQ(t->Open(0, nullptr, &param), 1);
  EXPECT_EQ(frames(), 1);
  EXPECT_EQ(g_log.back(), "update 2");
  // The caller's own object is passed on, not a copy, so it has to live until Open returns.
  EXPECT_EQ(g_lastExtra, &param);
  EXPECT_EQ(g_lastParam.addr2.offset, 0x1234u);
  // A 0x1xxx window is titled by its kind alone.
  EXPECT_EQ(t->FindFrame(nullptr)->windowTitle(), QString::fromUtf8("逆ｱｾﾝﾌﾞﾙ"));
  EXPECT_EQ(core->winUpdater.WinMgrIsKindOpen(kWndDisasm), 1);

  // A kind without window classes has no document template (every kind
  // of the debugger has its window now: a template made without classes).
  CDebWndTemplateQt none(0x1010);
  // A result of 1 does not prove that a window exists: here Open succeeds and the frame count
  // stays at 1.
  EXPECT_EQ(none.Open(0, nullptr, nullptr), 1);
  EXPECT_EQ(none.DocTemplate(), nullptr);
  EXPECT_EQ(frames(), 1);
}

// Depth 0 is the topmost frame and -1 means no window of that kind. Activating the first watch
// window swaps the two depths.
TEST_F(WindowsTest, FrameDepthFollowsTheStackingOrder) {
  CDebWndTemplateQt* w1 = rec(kWndWatch1);
  CDebWndTemplateQt* w2 = rec(kWndWatch2);
  EXPECT_EQ(DebFrameDepth(kWndWatch1), -1);
  ASSERT_EQ(w1->Open(0, nullptr, nullptr), 1);
  ASSERT_EQ(w2->Open(0, nullptr, nullptr), 1);
  QApplication::processEvents();
  EXPECT_EQ(DebFrameDepth(kWndWatch2), 0);
  EXPECT_EQ(DebFrameDepth(kWndWatch1), 1);
  mdi()->setActiveSubWindow(w1->FindFrame(nullptr));
  QApplication::processEvents();
  EXPECT_EQ(DebFrameDepth(kWndWatch1), 0);
  EXPECT_EQ(DebFrameDepth(kWndWatch2), 1);
  EXPECT_EQ(DebFrameDepth(kWndMemory), -1);
}

TEST_F(WindowsTest, SourceNamesCompareWithoutCase) {
  const std::string dir = ::testing::TempDir();
  const std::string path = dir + "/Main.c";
  // The temporary stream is destroyed at the end of the statement, so the file is complete on disk
  // before the template opens it.
  std::ofstream(path) << "int main(void) { return 0; }\n";
  CDebWndTemplateQt* t = rec(kWndSource);
  EXPECT_EQ(t->Open(0, path.c_str(), nullptr), 1);
  // On a case-sensitive file system MAIN.C does not exist, so there the result 1 can only come
  // from matching the open window's name. The window keeps the title Main.c.
  std::string upper = dir + "/MAIN.C";
  EXPECT_EQ(t->Open(0, upper.c_str(), nullptr), 1);
  EXPECT_EQ(frames(), 1);
  EXPECT_EQ(t->FindFrame(nullptr)->windowTitle(), QString::fromUtf8("Main.c"));
  // A file that does not open makes no window and leaves nothing registered.
  EXPECT_EQ(t->Open(0, (dir + "/missing.c").c_str(), nullptr), 0);
  EXPECT_EQ(frames(), 1);
  // Closing sends the source-closed notice with word 0 and line -1.
  t->Close(path.c_str());
  QApplication::processEvents();
  EXPECT_EQ(frames(), 0);
  ASSERT_EQ(g_notices.size(), 1u);
  // Kind 3, word0 -1, the path as it was first opened, line -1.
  EXPECT_EQ(g_notices[0], "3 -1 " + path + " -1");
}

TEST_F(WindowsTest, UpdatesWaitForTheConnection) {
  CDebWndTemplateQt* t = rec(kWndRegister);
  DebWndRequest r;
  r.nCode = 7;
  EXPECT_EQ(t->Execute(&r), 0);  // no window
  EXPECT_EQ(t->Query(&r), 0);
  ASSERT_EQ(t->Open(0, nullptr, nullptr), 1);
  g_log.clear();
  // Update returns 1 whether the request is delivered or dropped; only the log tells the two
  // apart.
  EXPECT_EQ(t->Update(&r), 1);
  EXPECT_TRUE(g_log.empty());  // dropped: no target
  core->connected = 1;
  EXPECT_EQ(t->Update(&r), 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"update 7"}));
  // Query 1 saves the named window's state; a closed window's name gives 0.
  DebWndRequest q;
  q.nCode = 1;
  // No name is set in the request, so the open window answers; naming a window that is not open
  // gives 0 below.
  EXPECT_EQ(t->Query(&q), 1);
  char other[] = "other";
  q.pszText = other;
  EXPECT_EQ(t->Query(&q), 0);
  core->connected = 0;
}

// Every way of closing does the bookkeeping once.
TEST_F(WindowsTest, ClosePathsDoTheBookkeepingOnce) {
  CDebWndTemplateQt* t = rec(kWndMemory, true);
  // The ways are Qt's own close, the frame's close command and the template's Close. All must end
  // in one SaveState, an empty layout record and no entry in the updater.
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    // Reset in each round, so that the count of 1 below means once per close and not once in
    // total.
    g_saves = 0;
    ASSERT_EQ(t->Open(0, nullptr, nullptr), 1);
    ASSERT_EQ(set().layout.openWindows.size(), 1u);
    CCmnFrame* f = t->FindFrame(nullptr);
    ASSERT_NE(f, nullptr);
    if (way == 0) f->close();
    else if (way == 1) f->OnCommand(kCmdFrameClose);
    else t->Close(nullptr);
    QApplication::processEvents();
    EXPECT_EQ(g_saves, 1);
    EXPECT_TRUE(set().layout.openWindows.empty());
    EXPECT_EQ(core->winUpdater.WinMgrIsKindOpen(kWndMemory), 0);
    EXPECT_EQ(core->winUpdater.OpenWindows().size(), 0u);
    EXPECT_EQ(frames(), 0);
  }
  // A greyed close item keeps the window.
  ASSERT_EQ(t->Open(0, nullptr, nullptr), 1);
  g_saves = 0;
  CCmnFrame* f = t->FindFrame(nullptr);
  // With the close item disabled, both the command and Qt's close are refused before SaveState is
  // reached.
  f->SetCloseEnabled(false);
  f->OnCommand(kCmdFrameClose);
  f->close();
  QApplication::processEvents();
  EXPECT_EQ(frames(), 1);
  EXPECT_EQ(g_saves, 0);
  f->SetCloseEnabled(true);
  f->CloseFrame();
  QApplication::processEvents();
  EXPECT_EQ(frames(), 0);
}

// A stored rectangle is used only while left + 20 is less than the client width and top + 20 less
// than its height. With width W, a left edge of W - 21 gives W - 1 and is restored; W - 20 gives W
// and falls back to the default.
TEST_F(WindowsTest, FramePlacement) {
  CDebWndTemplateQt* t = rec(kWndTrace);
  const QRect client = mdi()->viewport()->rect();
  const QFontMetrics fm(frame->font());
  // Default size: 60 average characters by 10 text lines at the origin, computed from the main
  // frame's font so that the test holds with any font.
  const QRect byDefault(0, 0, 60 * fm.averageCharWidth(), 10 * fm.height());
  struct Case {
    int rect[4];
    bool restored;
  } cases[] = {
      {{10, 20, 310, 220}, true},
      {{client.width() - 20, 10, client.width() + 200, 200}, false},  // left + 20 reaches the right
      {{client.width() - 21, 10, client.width() + 200, 200}, true},
      {{10, client.height() - 20, 300, client.height() + 100}, false},  // top + 20 reaches the bottom
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rect[0]);
    set().SetWndRect(kWndTrace, c.rect, nullptr);
    set().SetWndState(kWndTrace, 0, nullptr);
    ASSERT_EQ(t->Open(0, nullptr, nullptr), 1);
    CCmnFrame* f = t->FindFrame(nullptr);
    // Stored rectangles are left, top, right, bottom, while QRect takes a size: {10, 20, 310, 220}
    // becomes position (10, 20), size 300 by 200.
    const QRect want = c.restored ? QRect(c.rect[0], c.rect[1], c.rect[2] - c.rect[0], c.rect[3] - c.rect[1]) : byDefault;
    EXPECT_EQ(f->geometry(), want);
    // The window must be closed in each round, because Open on an open window only activates it
    // and would not apply the next rectangle.
    t->Close(nullptr);
    QApplication::processEvents();
  }
  // Maximising stores state 2 and keeps the rectangle; restoring stores it.
  const int saved[4] = {30, 40, 330, 240};
  set().SetWndRect(kWndTrace, saved, nullptr);
  ASSERT_EQ(t->Open(0, nullptr, nullptr), 1);
  CCmnFrame* f = t->FindFrame(nullptr);
  f->showMaximized();
  QApplication::processEvents();
  EXPECT_EQ(set().GetWindowKindValue(kWndTrace, nullptr), 2);
  int r[4];
  set().GetWndRect(kWndTrace, r, nullptr);
  // The maximised size must not overwrite the record, or restoring in a later session would lose
  // the normal place.
  EXPECT_EQ(std::vector<int>(r, r + 4), std::vector<int>(saved, saved + 4));
  f->showNormal();
  QApplication::processEvents();
  EXPECT_EQ(set().GetWindowKindValue(kWndTrace, nullptr), 0);
  // The move alone updates the record; the window does not have to be closed first.
  f->move(50, 60);
  QApplication::processEvents();
  set().GetWndRect(kWndTrace, r, nullptr);
  EXPECT_EQ(r[0], 50);
  EXPECT_EQ(r[1], 60);
  // Shift+F10 opens the pop-up 5 pixels inside the client's corner.
  QWidget* view = f->View();
  QKeyEvent key(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
  // The key goes to the view, where the focus would be, and the frame has to pick it up from
  // there.
  QApplication::sendEvent(view, &key);
  ASSERT_NE(f->LastPopup(), nullptr);
  EXPECT_EQ(f->LastPopupPos(), f->widget()->mapToGlobal(QPoint(5, 5)));
  EXPECT_EQ(f->LastPopup()->actions().back()->data().toUInt(), kCmdFrameClose);
  f->LastPopup()->close();
  t->Close(nullptr);
  QApplication::processEvents();
}

// Both panes show one document, so its list of views follows the row count: two after the split,
// one after the delete.
TEST_F(WindowsTest, SplitFrame) {
  CDebWndTemplateQt* t = rec(kWndMemory, true);
  ASSERT_EQ(t->Open(0, nullptr, nullptr), 1);
  auto* f = dynamic_cast<CSplitFrame*>(t->FindFrame(nullptr));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->m_wndSplit->GetStyle(), 0x50300001u);
  EXPECT_EQ(f->SplitRow(40), 1);
  EXPECT_EQ(f->RowCount(), 2);
  // A view in a pane finds the frame, not the splitter.
  EXPECT_EQ(FrameOfView(f->m_wndSplit->widget(1)), f);
  EXPECT_EQ(t->FindDocument(nullptr)->Views().size(), 2u);
  EXPECT_EQ(f->DeleteRow(1), 1);
  QApplication::processEvents();
  EXPECT_EQ(t->FindDocument(nullptr)->Views().size(), 1u);
  t->Close(nullptr);
  QApplication::processEvents();
}

// A document that counts its views, and views that tell it when they go
// (as the windows' views do in their destructors).
int g_docsAlive = 0;
// Makes the order of destruction visible: the live count tells whether the document is freed, and
// the log tells when, relative to its views.
class HeldDoc : public RecDoc {
 public:
  HeldDoc() { ++g_docsAlive; }
  ~HeldDoc() override {
    --g_docsAlive;
    g_log.push_back("doc gone");
  }
  int views = 0;
};
class HeldView : public QPlainTextEdit {
 public:
  explicit HeldView(HeldDoc* doc) : doc_(doc) { ++doc_->views; }
  // Writes through the document pointer while being destroyed, so the document must still exist
  // here. Two views log "view gone 1", then "view gone 0".
  ~HeldView() override { g_log.push_back("view gone " + std::to_string(--doc_->views)); }

 private:
  HeldDoc* doc_;
};
DebWndClasses heldClasses() {
  DebWndClasses c;
  c.document = [] { return new HeldDoc; };
  c.frame = [] { return new CSplitFrame; };
  // The cast holds because this same set's document factory makes only HeldDoc objects.
  c.view = [](CCmnDoc* d, CCmnFrame*) -> QWidget* { return new HeldView(static_cast<HeldDoc*>(d)); };
  return c;
}

// However its frame goes, a document is freed after the views of it: at
// once it is no longer found, and it lives until the frame is destroyed.
TEST_F(WindowsTest, DocumentOutlivesItsViews) {
  // The last: a row removed (deleted later) and the frame destroyed first.
  enum Way { kClose, kCloseFrame, kTemplateClose, kFileClose, kTemplateGoes, kFrameDeleted, kRowThenFrame };
  CDebWndTemplateQt* t = DebWndTemplateOf(kWndMemory);
  for (Way way : {kClose, kCloseFrame, kTemplateClose, kFileClose, kTemplateGoes, kFrameDeleted, kRowThenFrame}) {
    SCOPED_TRACE(int(way));
    t->SetClasses(heldClasses());
    ASSERT_EQ(t->Open(0, nullptr, nullptr), 1);
    auto* f = dynamic_cast<CSplitFrame*>(t->FindFrame(nullptr));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->SplitRow(40), 1);
    CCmnDoc* doc = t->FindDocument(nullptr);
    ASSERT_EQ(g_docsAlive, 1);
    // Cleared after the split, so the log compared below holds nothing but the destruction
    // sequence.
    g_log.clear();
    if (way == kClose) f->close();
    else if (way == kCloseFrame) f->CloseFrame();
    else if (way == kTemplateClose) t->Close(nullptr);
    else if (way == kFileClose) doc->OnFileClose();
    else if (way == kTemplateGoes) t->SetClasses(heldClasses());
    else if (way == kFrameDeleted) delete f;
    else {
      // The removed row's view is still waiting for its deletion when the frame is deleted
      // directly; it too must go before the document.
      f->DeleteRow(1);
      delete f;
    }
    EXPECT_EQ(t->FindDocument(nullptr), nullptr);
    // The comparison relies on the order of the enum: the last two ways delete the frame directly,
    // so the document is already gone, while the five before them leave it alive until the events
    // run. A new way that defers deletion belongs before kFrameDeleted.
    EXPECT_EQ(g_docsAlive, way >= kFrameDeleted ? 0 : 1);
    QApplication::processEvents();
    // Outside a running event loop processEvents does not carry out deleteLater, so the deferred
    // deletions are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(g_docsAlive, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"view gone 1", "view gone 0", "doc gone"}));
    EXPECT_EQ(frames(), 0);
    EXPECT_TRUE(mdi()->subWindowList().isEmpty());
  }
}

// A closed source window is at once no longer the last active one, though
// its document lives until the frame is destroyed.
TEST_F(WindowsTest, ClosedSourceWindowIsNoLongerTheLastActive) {
  const std::string path = ::testing::TempDir() + "/last.c";
  std::ofstream(path) << "int main(void) { return 0; }\n";
  // Keeps the installed source classes instead of the recording ones, since the last active view
  // is a CSrcView.
  CDebWndTemplateQt* t = DebWndTemplateOf(kWndSource);
  ASSERT_EQ(t->Open(0, path.c_str(), nullptr), 1);
  QApplication::processEvents();
  CSrcView* v = GetLastActiveSrcView();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->GetDocument(), nullptr);
  EXPECT_EQ(t->FindDocument(nullptr), v->GetDocument());
  t->Close(path.c_str());
  EXPECT_EQ(GetLastActiveSrcView(), nullptr);
  // The view may still be read here because its frame's destruction is deferred. After the
  // deferred deletes below, v must not be used.
  EXPECT_EQ(v->GetDocument(), nullptr);
  EXPECT_EQ(t->FindDocument(nullptr), nullptr);
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(mdi()->subWindowList().isEmpty());
}

// ---- Layout ----------------------------------------------------------------------------------

std::string readFile(const std::string& path) {
  // Binary mode keeps the CR LF pairs that the tests compare. A file that cannot be opened gives
  // an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(WindowsTest, LayoutAfterASession) {
  const std::string sup = ::testing::TempDir() + "/layout.sup";
  // A file left by an earlier run would be edited rather than written afresh, and its other keys
  // could spoil the comparison.
  std::remove(sup.c_str());
  for (uint32_t k : {kWndDisasm, kWndRegister, kWndCommand}) rec(k);
  set().ResetWndRecords();
  // Fixed places (the default sizes follow the screen font).
  const int places[3][4] = {{10, 10, 410, 210}, {20, 30, 300, 200}, {400, 10, 800, 300}};
  set().SetWndRect(kWndDisasm, places[0], nullptr);
  set().SetWndRect(kWndRegister, places[1], nullptr);
  set().SetWndRect(kWndCommand, places[2], nullptr);
  ASSERT_EQ(DebWndTemplateOf(kWndDisasm)->Open(0, nullptr, nullptr), 1);
  ASSERT_EQ(DebWndTemplateOf(kWndRegister)->Open(0, nullptr, nullptr), 1);
  ASSERT_EQ(DebWndTemplateOf(kWndCommand)->Open(0, nullptr, nullptr), 1);
  DebWndTemplateOf(kWndRegister)->Close(nullptr);
  QApplication::processEvents();
  // The register window was opened second but closed again, so only the other two remain, in the
  // order they were opened.
  EXPECT_EQ(DebLayoutText(), "layout 2\nopen 0x1002 \"\"\nopen 0x1007 \"\"\n");
  set().SnapshotSrcRecord();
  // The setup file calls return 0 for success, unlike the window calls, which return 1.
  ASSERT_EQ(set().SaveWindowSectionTo(sup.c_str()), 0);
  const std::string text = readFile(sup);
  const char* data = std::getenv("KZ_TEST_DATA");
  // Must stop the test here: building a std::string from a null pointer is undefined.
  ASSERT_NE(data, nullptr);
  const std::string golden = readFile(std::string(data) + "/layout-after-session.sup");
  EXPECT_EQ(text, golden);
  // Kinds are written in hexadecimal without a prefix, followed by a comma and the window's name,
  // which is empty here. The closed register window leaves no gap in the numbering.
  EXPECT_NE(text.find("Layer0=1002,\r\nLayer1=1007,\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("AssemblyFGColor=0 0 255\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Layer2="), std::string::npos) << text;

  // The twentieth window drops the oldest.
  set().layout.openWindows.clear();
  // Names f0.c to f19.c are noted, but the list holds 19, so f0.c falls out and f1.c becomes the
  // front.
  for (uint32_t i = 0; i < 20; ++i) set().NoteWndOpened(0x2000, ("f" + std::to_string(i) + ".c").c_str());
  ASSERT_EQ(set().layout.openWindows.size(), 19u);
  EXPECT_EQ(set().layout.openWindows.front().name, "f1.c");
  set().NoteWndOpened(0x2000, "F5.C");  // known: moves to the end
  // F5.C matches f5.c without regard to case; the entry moves but keeps its first spelling, and
  // the count stays at 19.
  EXPECT_EQ(set().layout.openWindows.back().name, "f5.c");
  EXPECT_EQ(set().layout.openWindows.size(), 19u);
}

TEST_F(WindowsTest, LayoutReadRules) {
  const std::string sup = ::testing::TempDir() + "/read.sup";
  // Covers three shapes of layer: two with a hexadecimal kind and a comma, and one without a
  // comma, which is kept with kind 0 and the whole text as its name.
  std::ofstream(sup, std::ios::binary) << "[Window]\r\nFlag=Enable\r\nLayer0=1002,\r\nLayer1=NoComma\r\n"
                                          "Layer2=100D,\r\nAssembly Address=H'00001000\r\n";
  set().SetSetupFilePath(sup);
  set().SetDirectMode(1);
  set().windowFlag = 1;
  ASSERT_EQ(set().LoadWindowLayout(), 0);
  ASSERT_EQ(set().layout.layers.size(), 3u);
  EXPECT_EQ(set().layout.layers[1].kind, 0u);
  EXPECT_EQ(set().layout.layers[1].name, "NoComma");
  EXPECT_EQ(set().layout.asmAddress.offset, 0x1000u);
  EXPECT_EQ(set().srcBackTraceColor, 0xFF00FFu);  // missing: its default

  // Reopening drives the templates with their open parameters.
  rec(kWndDisasm);
  rec(kWndTerminal);
  set().RestoreWindows();
  // Three layers were read but two windows open, since the entry of kind 0 names no window.
  // Restoring also empties the list.
  EXPECT_EQ(frames(), 2);
  EXPECT_TRUE(set().layout.layers.empty());
  EXPECT_EQ(DebWndTemplateOf(kWndTerminal)->FindDocument(nullptr) != nullptr, true);

  // "Flag=Disable": the next save removes the layout keys; nothing reopens.
  std::ofstream(sup, std::ios::binary) << "[Window]\r\nFlag=Disable\r\nLayer0=1002,\r\nAssemblySize=1 2 3 4\r\n"
                                          "Memory Mode=H'00000001\r\nCommand History0=go\r\n";
  set().windowFlag = 0;
  ASSERT_EQ(set().LoadWindowLayout(), 0);
  // Layer0 stands in the file, yet a disabled section loads no layers and still reports success.
  EXPECT_TRUE(set().layout.layers.empty());
  ASSERT_EQ(set().SaveWindowSectionTo(sup.c_str()), 0);
  // The save takes out the layer, size, memory mode and command history keys and leaves only the
  // flag.
  EXPECT_EQ(readFile(sup), "[Window]\r\nFlag=Disable\r\n");
  set().SetSetupFilePath("");
}

// Each kind is reopened with a request built from its own layout fields; the recording documents
// show which code and data it carried.
TEST_F(WindowsTest, ReopenParameters) {
  struct Seen {
    uint32_t kind;
    uint32_t code;
  };
  for (uint32_t k : {kWndDisasm, kWndRegister, kWndMemory, kWndCommand, kWndTerminal}) rec(k, k == kWndMemory);
  set().layout.asmAddress.offset = 0x400;
  set().layout.regSelect = {1, 2, 3};
  set().layout.cmdHistory = {"go", "step"};
  // Clears the recorded parameter first, so that a reopen that passes nothing cannot be mistaken
  // for the one before it.
  const auto reopen = [&](uint32_t kind) {
    g_lastParam = DebWndRequest{};
    g_lastExtra = nullptr;
    EXPECT_EQ(set().ReopenWindow(kind, nullptr), 1);
  };
  reopen(kWndDisasm);
  EXPECT_EQ(g_lastParam.nCode, 4u);
  // The stored disassembly address travels in addr2 under code 4.
  EXPECT_EQ(g_lastParam.addr2.offset, 0x400u);
  reopen(kWndRegister);
  EXPECT_EQ(g_lastParam.nCode, 16u);
  ASSERT_NE(g_lastParam.pExtra, nullptr);
  reopen(kWndMemory);
  EXPECT_EQ(g_lastParam.nCode, 4u);
  // Closed so that the next reopen builds the window anew from the changed pane mode, which turns
  // code 4 into code 5.
  DebWndTemplateOf(kWndMemory)->Close(nullptr);
  QApplication::processEvents();
  set().layout.memState.pane1.mode = 1;
  reopen(kWndMemory);
  EXPECT_EQ(g_lastParam.nCode, 5u);
  reopen(kWndCommand);
  EXPECT_EQ(g_lastParam.nCode, 9u);
  reopen(kWndTerminal);
  EXPECT_EQ(g_lastExtra, nullptr);
  // A kind whose command is disabled stays closed.
  DebWndTemplateOf(kWndTerminal)->Close(nullptr);
  QApplication::processEvents();
  // Refuses a single command and allows all others. The hook is global, so it is put back to null
  // at the end of the test.
  DebSettingHooksOf().commandEnabled = [](uint32_t id) { return id == 35703 ? 0 : 1; };
  // Returns 1 although nothing opens; only the missing document shows that the disabled command
  // was respected.
  EXPECT_EQ(set().ReopenWindow(kWndTerminal, nullptr), 1);
  EXPECT_EQ(DebWndTemplateOf(kWndTerminal)->FindDocument(nullptr), nullptr);
  // Fonts: the source windows first, then only the enabled kinds.
  std::string title, face, defFace;
  int size = 0, defSize = 0;
  uint32_t style = 0, cursor = 0, kind = 0;
  std::vector<uint32_t> kinds;
  while (set().EnumWndFonts(&title, &face, &size, &defFace, &defSize, &style, &cursor, &kind)) kinds.push_back(kind);
  ASSERT_FALSE(kinds.empty());
  EXPECT_EQ(kinds.front(), 0x2000u);
  // The disabled kind 0x100D is left out of the enumeration, while the enabled 0x1002 appears
  // exactly once.
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 0x100Du), 0);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 0x1002u), 1);
  EXPECT_EQ(defFace, "FixedSys");
  EXPECT_EQ(defSize, 14);
  DebSettingHooksOf().commandEnabled = nullptr;
}

// Tips: mode 0 the document's text, other modes "word = value" at radix
// 10; nothing while "ToolHint" is off or the text is empty. A frame off the
// screen comes back to (0, 0) after a display change.
class TipDoc : public RecDoc {
 public:
  // Logs the point it is given, so a test can see which coordinates the frame passed on. The point
  // must not be null.
  std::string GetTipText(const QPoint* point) override {
    g_log.push_back("tip " + std::to_string(point->x()) + " " + std::to_string(point->y()));
    return tip;
  }
  // Static, so a test can change the text without reaching for the document that the template
  // created.
  static inline std::string tip;
};

TEST_F(WindowsTest, ToolTipsAndDisplayChange) {
  CDebWndTemplateQt* t = DebWndTemplateOf(kWndWatch1);
  DebWndClasses c = recClasses();
  c.document = [] { return new TipDoc; };
  t->SetClasses(c);
  ASSERT_EQ(t->Open(0, nullptr, nullptr), 1);
  CCmnFrame* f = t->FindFrame(nullptr);
  ASSERT_NE(f, nullptr);
  std::string text;
  // The frame asks for the tip at its stored cursor position and, once a tip is shown, copies that
  // point to m_ptTip.
  f->m_ptCursor = QPoint(7, 9);
  TipDoc::tip = "counter";
  f->m_nTipMode = 0;
  EXPECT_EQ(f->OnToolTipText(&text), 1);
  EXPECT_EQ(text, "counter");
  EXPECT_EQ(f->m_ptTip, QPoint(7, 9));
  EXPECT_EQ(f->m_bTipShown, 1);
  EXPECT_EQ(g_log.back(), "tip 7 9");
  TipDoc::tip = "";
  EXPECT_EQ(f->OnToolTipText(&text), 0);
  f->m_nTipMode = 1;
  TipDoc::tip = "12+30";
  // Emptied so that the "counter" left from mode 0 cannot be taken for the evaluated result.
  text.clear();
  EXPECT_EQ(f->OnToolTipText(&text), 1);
  // rfind with position 0 tests for a prefix: the text must begin with the word and " = ", and
  // then contain 42, the value of 12+30.
  EXPECT_EQ(text.rfind("12+30 = ", 0), 0u) << text;
  EXPECT_NE(text.find("42"), std::string::npos) << text;
  // A word the engine cannot evaluate gives no tip and leaves no error.
  TipDoc::tip = "(((";
  EXPECT_EQ(f->OnToolTipText(&text), 0);
  // The failed evaluation must clear up after itself, or its error would surface in some later,
  // unrelated call.
  EXPECT_EQ(ErrorGetFirstCode(), 0);
  set().toolHint = 0;
  TipDoc::tip = "counter";
  f->m_nTipMode = 0;
  EXPECT_EQ(f->OnToolTipText(&text), 0);
  set().toolHint = 1;
  // Through the view: a tool-tip event shows the text.
  QWidget* view = f->View();
  // The event carries both local and global positions; the document receives the view's local one,
  // hence "tip 3 4".
  QHelpEvent help(QEvent::ToolTip, QPoint(3, 4), view->mapToGlobal(QPoint(3, 4)));
  QApplication::sendEvent(view, &help);
  EXPECT_EQ(g_log.back(), "tip 3 4");
  EXPECT_EQ(QToolTip::text(), QString("counter"));
  QToolTip::hideText();

  // Far to the right of the 1000 pixel wide main frame. The frame returns to the origin in both
  // directions, so the valid y of 40 is given up too, while the frame at (30, 40) below is left
  // alone.
  f->move(5000, 40);
  f->OnDisplayChange();
  EXPECT_EQ(f->pos(), QPoint(0, 0));
  f->move(30, 40);
  f->OnDisplayChange();
  EXPECT_EQ(f->pos(), QPoint(30, 40));
}

}  // namespace
