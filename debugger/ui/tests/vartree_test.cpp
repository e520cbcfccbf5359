// The variable tree over a fake engine: full expressions, expansion of
// structures, pointers and arrays, the large-array question and the range,
// stale children, failing names, the dump; the watch view's saved lines,
// tags and drops; the locals' scope line; the symbol window's folders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_var_engine.h"
#include "kzdbg/core_strings.h"
#include "kzdbgmod/commands.h"
#include "kzdbgui/var_windows.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include "base/errors.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/edit_property.h"
#include "kzdbgui/value_exchange.h"
#include "kzdbgui/var_dialogs.h"
#include "kzui/dialog.h"

namespace {

// A text of the core's table in force (the Japanese one without a table).
std::string textOf(uint32_t id, const char* japanese) {
  const std::string s = CoreString(id);
  return s.empty() ? japanese : s;
}

class VarTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const FakeType* i = &engine.intType;
    s = engine.Struct("S", {{"a", i}, {"b", i}});
    node = engine.Struct("Node", {{"v", i}});
    const_cast<FakeType*>(node)->members.push_back({"next", engine.PointerTo(node)});
    engine.variables["s"] = s;
    engine.variables["p"] = engine.PointerTo(node);
    engine.variables["t"] = engine.ArrayOf(i, 10);
    engine.variables["q"] = engine.PointerTo(engine.ArrayOf(i, 4));
    engine.variables["pa"] = engine.PointerTo(engine.ArrayOf(i, 8));
    engine.variables["big"] = engine.ArrayOf(i, 1000);
    engine.variables["count"] = i;
    engine.values["count"] = 3;
    engine.values["s.a"] = 7;
    VarPrompts() = VarViewPrompts{};
  }
  void TearDown() override { VarPrompts() = VarViewPrompts{}; }

  // The item whose label starts with the text, among the visible ones.
  QTreeWidgetItem* find(CVarView& v, const std::string& start) {
    for (QTreeWidgetItem* i : v.VisibleItems())
      if (i->text(0).toUtf8().toStdString().rfind(start, 0) == 0) return i;
    return nullptr;
  }
  std::string full(CVarView& v, QTreeWidgetItem* i) {
    std::string out;
    v.BuildFullExpr(i, &out);
    return out;
  }

  FakeVarEngine engine;
  const FakeType* s = nullptr;
  const FakeType* node = nullptr;
};

TEST_F(VarTreeTest, FullExpressionsOfChildren) {
  CWchView v(nullptr);
  QTreeWidgetItem* si = v.AddVariable("s", nullptr, 0, 0, 0, 1, -1, -1);
  QTreeWidgetItem* pi = v.AddVariable("p", nullptr, 0, 0, 0, 1, -1, -1);
  QTreeWidgetItem* ti = v.AddVariable("t", nullptr, 0, 0, 0, 1, -1, -1);
  QTreeWidgetItem* qi = v.AddVariable("q", nullptr, 0, 0, 0, 1, -1, -1);
  QTreeWidgetItem* pai = v.AddVariable("pa", nullptr, 0, 0, 0, 1, -1, -1);
  // Structures have their members at once; arrays and pointers to arrays
  // only show a button until expanded.
  ASSERT_EQ(si->childCount(), 2);
  EXPECT_EQ(ti->childCount(), 0);
  EXPECT_TRUE(v.ShowsButton(ti));
  for (QTreeWidgetItem* i : {si, pi, ti, qi, pai}) v.UserExpand(i, true);
  ASSERT_EQ(ti->childCount(), 10);
  ASSERT_EQ(qi->childCount(), 4);
  ASSERT_EQ(pai->childCount(), 8);
  struct Case {
    QTreeWidgetItem* item;
    const char* full;
  } cases[] = {
      {si->child(0), "(s).a"},        {pi->child(1), "(p)->next"},   {ti->child(3), "(t)[D'3]"},
      {qi->child(2), "(*q)[D'2]"},    {pai->child(5), "(*pa)[D'5]"},
  };
  for (const Case& c : cases) EXPECT_EQ(full(v, c.item), c.full);
  // A pointer to a scalar has one "*" child.
  engine.variables["ip"] = engine.PointerTo(&engine.intType);
  QTreeWidgetItem* ipi = v.AddVariable("ip", nullptr, 0, 0, 0, 1, -1, -1);
  v.UserExpand(ipi, true);
  ASSERT_EQ(ipi->childCount(), 1);
  EXPECT_EQ(full(v, ipi->child(0)), "*(ip)");
  EXPECT_EQ(si->child(0)->text(0).toStdString(), "a = 7");
  // Every evaluation asked for the full expression.
  EXPECT_NE(std::find(engine.evaluated.begin(), engine.evaluated.end(), "(*pa)[D'5]"), engine.evaluated.end());
}

TEST_F(VarTreeTest, LargeArrayAsksAndRangeSurvives) {
  CWchView v(nullptr);
  std::vector<std::string> asked;
  std::vector<std::pair<int32_t, int32_t>> offered;
  bool answer = false;
  VarPrompts().confirmLargeArray = [&](const std::string& text) {
    asked.push_back(text);
    return answer;
  };
  VarPrompts().elementRange = [&](const std::string& text, uint32_t count, int32_t* start, int32_t* end) {
    EXPECT_EQ(text, "big = [1000]");
    EXPECT_EQ(count, 1000u);
    offered.emplace_back(*start, *end);
    *start = 10, *end = 19;
    return true;
  };
  QTreeWidgetItem* big = v.AddVariable("big", nullptr, 0, 0, 0, 1, -1, -1);
  // Cancel: no children.
  v.UserExpand(big, true);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], textOf(8351, "この配列は指定サイズを超えています。処理を継続しますか？") + "\r big = [1000]");
  EXPECT_EQ(big->childCount(), 0);
  // OK: the range dialog offers 0..255; the chosen range is built.
  v.UserExpand(big, false);
  answer = true;
  v.UserExpand(big, true);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0], std::make_pair(0, 255));
  ASSERT_EQ(big->childCount(), 10);
  EXPECT_EQ(big->child(0)->text(0).toStdString(), "[D'10] = 0");
  // A refresh keeps the user's range.
  v.RefreshAll();
  v.RefreshAll();
  EXPECT_EQ(big->childCount(), 10);
  const CVarTreeItem* r = CVarView::Record(big);
  EXPECT_EQ(r->m_nStart, 10);
  EXPECT_EQ(r->m_nEnd, 19);
  // A restored range past the last element is cut to it.
  QTreeWidgetItem* t = v.AddVariable("t", nullptr, 0, 0, 0, 1, 8, 50);
  v.UserExpand(t, true);
  ASSERT_EQ(t->childCount(), 2);
  EXPECT_EQ(t->child(1)->text(0).toStdString(), "[D'9] = 0");
  EXPECT_EQ(asked.size(), 2u);  // a user range asks nothing
}

TEST_F(VarTreeTest, StaleChildrenAndFailingNames) {
  CWchView v(nullptr);
  QTreeWidgetItem* si = v.AddVariable("s", nullptr, 0, 0, 0, 1, -1, -1);
  ASSERT_EQ(si->childCount(), 2);
  // Collapsed: a refresh marks the members stale without evaluating them.
  engine.evaluated.clear();
  v.RefreshAll();
  EXPECT_EQ(engine.evaluated, std::vector<std::string>{"s"});
  EXPECT_EQ(v.GetItemFlags(si->child(0)) & kVarItemKindMask, kVarKindStale);
  // Shown: evaluated.
  engine.values["s.a"] = 9;
  v.UserExpand(si, true);
  EXPECT_EQ(si->child(0)->text(0).toStdString(), "a = 9");
  EXPECT_EQ(v.GetItemFlags(si->child(0)) & kVarItemKindMask, kVarKindScalar);
  // A name that fails: " = " and the engine's message, no value bit.
  QTreeWidgetItem* x = v.AddVariable("nosuch", nullptr, 0, 0, 0, 1, -1, -1);
  EXPECT_EQ(x->text(0).toStdString(), "nosuch = シンボルが見つかりません。");
  EXPECT_EQ(v.GetItemFlags(x) & (kVarItemKindMask | kVarItemValid), kVarKindStale);
  // Writing a kind without one value reports 273.
  EXPECT_EQ(v.SetItemValue(si, "1"), 273);
  EXPECT_EQ(v.SetItemValue(si->child(0), "5"), 0);
  EXPECT_EQ(engine.writes, std::vector<std::string>{"s.a=5"});
  // A bounded copy of the selected expression.
  v.setCurrentItem(si->child(1));
  char small[2] = {'x', 'x'};
  EXPECT_EQ(v.GetSelectedExpr(small, sizeof small), 1);
  EXPECT_STREQ(small, "b");
  char tiny[1] = {'x'};
  v.setCurrentItem(x);
  EXPECT_EQ(v.GetSelectedExpr(tiny, sizeof tiny), 1);
  EXPECT_EQ(tiny[0], 0);
}

TEST_F(VarTreeTest, DumpMarksImagesAndSavedLines) {
  CWchView v(nullptr);
  QTreeWidgetItem* si = v.AddVariable("s", nullptr, 0, 0, 0, 1, -1, -1);
  v.AddVariable("count", nullptr, 0, 0, 4, -1, -1, -1);
  v.AddVariable("buf", nullptr, 2, 0, 3, 1, 0, 9);
  v.UserExpand(si, true);
  v.setCurrentItem(si->child(1));
  const std::vector<std::string> want = {
      " -[0]s = struct {...}",
      "   :[2]a = 7",
      "  *:[2]b = 0",
      " :[1]count = 3",
      " :[0]buf = シンボルが見つかりません。",
  };
  EXPECT_EQ(v.DumpLines(), want);
  std::vector<std::string> lines;
  v.SaveList(&lines);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "[s],00020000,1,-1 -1");
  EXPECT_EQ(lines[1], "[count],82430000,-1,-1 -1");
  EXPECT_EQ(lines[2], "[buf],20380000,1,0 9");
  // Collapsed with children: "+". The memory jump: a structure with an
  // address yes, a plain scalar no.
  v.UserExpand(si, false);
  EXPECT_EQ(v.DumpLines()[0], " +[0]s = struct {...}");
  bool enabled = false, checked = false;
  v.setCurrentItem(si);
  v.CommandState(35505, &enabled, &checked);
  EXPECT_TRUE(enabled);
  v.setCurrentItem(v.topLevelItem(1));
  v.CommandState(35505, &enabled, &checked);
  EXPECT_FALSE(enabled);
  // The add-watch command of watch window 2 names it 1 (the dialog's 0-3).
  int addedTo = -1;
  VarOps().addWatch = [&](const DebCmdRequest* r) { return addedTo = int(r->value), 0; };
  CWchDoc doc2;
  doc2.SetKind(0x1011);
  CWchView w2(&doc2);
  w2.OnCommand(35437);
  VarOps() = VarWindowOps{};
  EXPECT_EQ(addedTo, 1);
  // A radix command relabels at once; refused on a structure.
  v.setCurrentItem(v.topLevelItem(1));
  engine.values["count"] = 26;
  v.OnRadix(4);
  EXPECT_EQ(v.topLevelItem(1)->text(0).toStdString(), "count = 1A");
  v.setCurrentItem(si);
  EXPECT_FALSE(v.RadixEnabled());
  // Find: lower case unless asked; not found keeps the selection.
  v.setCurrentItem(si);
  EXPECT_EQ(v.FindText("COUNT", 1, 0), 1);
  EXPECT_EQ(v.currentItem(), v.topLevelItem(1));
  EXPECT_EQ(v.FindText("COUNT", 1, 1), 0);
  EXPECT_EQ(v.currentItem(), v.topLevelItem(1));
}

TEST_F(VarTreeTest, WatchRestoreTagsAndDrops) {
  CWchView v(nullptr);
  v.RestoreLines({"[buf],20330000,1,0 9", "count", "[a],b],22000000,1,-1 -1", "[c],00000000,0,-1 -1",
                  "[d],00000000,-1,-1 -1"});
  ASSERT_EQ(v.topLevelItemCount(), 5);
  const CVarTreeItem* buf = CVarView::Record(v.topLevelItem(0));
  EXPECT_EQ(buf->m_strExpr, "buf");
  EXPECT_EQ(buf->m_nFlags & (kVarItemModeMask | kVarItemSizeMask | kVarItemRadixMask), 0x20300000u);
  EXPECT_EQ(buf->m_nStart, 0);
  EXPECT_EQ(buf->m_nEnd, 9);
  EXPECT_EQ(CVarView::Record(v.topLevelItem(1))->m_strExpr, "count");
  EXPECT_EQ(CVarView::Record(v.topLevelItem(1))->m_nFlags & kVarItemModeMask, 0u);
  EXPECT_EQ(CVarView::Record(v.topLevelItem(2))->m_strExpr, "a],b");
  // A saved tag 0 restores as 1 (AddVariable keeps 1 for 0).
  EXPECT_EQ(CVarView::Record(v.topLevelItem(3))->m_nTag, 1);
  EXPECT_EQ(CVarView::Record(v.topLevelItem(4))->m_nTag, -1);
  // "ｵﾝ" leaves a tag that was set to 0 directly.
  v.setCurrentItem(v.topLevelItem(3));
  v.SetSelectedTopTag(0);
  v.OnCommand(34042);
  EXPECT_EQ(v.GetSelectedTopTag(), 0);
  v.setCurrentItem(v.topLevelItem(4));
  v.OnCommand(34042);
  EXPECT_EQ(v.GetSelectedTopTag(), 1);
  // On monitor 354 every tag is -1 and the per-item commands are off.
  engine.monitorId = 354;
  CWchView m(nullptr);
  m.RestoreLines({"[x],00000000,1,-1 -1"});
  m.AddVariable("y", nullptr, 0, 0, 0, 0, -1, -1);
  EXPECT_EQ(CVarView::Record(m.topLevelItem(0))->m_nTag, -1);
  EXPECT_EQ(CVarView::Record(m.topLevelItem(1))->m_nTag, 1);  // a tag argument 0 keeps 1
  m.setCurrentItem(m.topLevelItem(0));
  bool enabled = true, checked = false;
  m.CommandState(34042, &enabled, &checked);
  EXPECT_FALSE(enabled);
  m.CommandState(34043, &enabled, &checked);
  EXPECT_TRUE(checked);
  engine.monitorId = 0;
  // RefreshMonitored with the watch-window field off changes nothing.
  engine.values["count"] = 42;
  engine.evaluated.clear();
  v.RefreshMonitored();
  EXPECT_TRUE(engine.evaluated.empty());
  engine.settings.monitorWatch = 1;
  v.RefreshMonitored();
  EXPECT_FALSE(engine.evaluated.empty());
  // Drops and Delete go to the core with window 1-4 (drop) and 0-3 (delete).
  std::vector<std::string> log;
  VarOps().watchAddItem = [&](const DebCmdRequest* r) {
    struct P {
      int16_t window, pad;
      int32_t tag, radix, start, end;
    };
    const P* p = reinterpret_cast<const P*>(r->second);
    log.push_back("add " + std::string(r->text) + " flags " + std::to_string(r->flags) + " window " +
                  std::to_string(p->window) + " tag " + std::to_string(p->tag));
    return 0;
  };
  VarOps().watchDeleteSelected = [&](const DebCmdRequest* r) {
    log.push_back("delete " + std::to_string(r->value));
    return 0;
  };
  EXPECT_EQ(v.DropText("   "), 0);
  EXPECT_EQ(v.DropText("  s.a \n"), 1);
  QTreeWidgetItem* si = v.AddVariable("s", nullptr, 0, 0, 0, 1, -1, -1);
  v.setCurrentItem(si->child(0));
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(&v, &del);
  VarOps() = VarWindowOps{};
  EXPECT_EQ(log, (std::vector<std::string>{"add s.a flags 5 window 1 tag -1", "delete 0"}));
  // The delete itself (Execute 2) takes the whole top-level watch.
  const int before = v.topLevelItemCount();
  v.DeleteSelectedTop();
  EXPECT_EQ(v.topLevelItemCount(), before - 1);
}

TEST_F(VarTreeTest, LocalsKeepOrRebuildTheirScope) {
  engine.module = "prog.abs";
  engine.scope = "prog\\main\\";
  engine.locals = {"s", "count"};
  CLclView v(nullptr);
  ASSERT_EQ(v.topLevelItemCount(), 1);
  EXPECT_EQ(v.topLevelItem(0)->text(0).toStdString(), "prog\\main\\");
  ASSERT_EQ(v.topLevelItem(0)->childCount(), 2);
  QTreeWidgetItem* si = v.topLevelItem(0)->child(0);
  EXPECT_EQ(full(v, si->child(0)), "(s).a");
  v.UserExpand(si, true);
  // Same scope: in place, the member stays expanded.
  CLclDoc doc;
  doc.AddView(&v, nullptr);
  DebWndRequest r;
  r.nCode = 7;
  engine.values["count"] = 5;
  doc.Update(&r);
  EXPECT_EQ(v.topLevelItem(0)->child(0), si);
  EXPECT_TRUE(si->isExpanded());
  EXPECT_EQ(v.topLevelItem(0)->child(1)->text(0).toStdString(), "count = 5");
  // Another function: a new scope line.
  engine.scope = "prog\\sub\\";
  engine.locals = {"t"};
  doc.Update(&r);
  ASSERT_EQ(v.topLevelItemCount(), 1);
  EXPECT_EQ(v.topLevelItem(0)->text(0).toStdString(), "prog\\sub\\");
  EXPECT_EQ(v.topLevelItem(0)->child(0)->text(0).toStdString(), "t = [10]");
  // No frame: empty.
  engine.scope.clear();
  doc.Update(&r);
  EXPECT_EQ(v.topLevelItemCount(), 0);
  doc.RemoveView(&v);
}

TEST_F(VarTreeTest, SymbolWindowFolders) {
  engine.module = "/work/x/prog.abs";
  engine.units = {"main", "sub"};
  VarSymbol g;
  g.storage = 2;
  g.symClass = 1;
  g.address = 0x100;
  g.name = "Count";
  engine.globals.push_back(g);
  g.name = "count";  // same address and class, another raw text: shown once
  engine.globals.push_back(g);
  g.name = "twice";
  g.address = 0x200;
  engine.globals.push_back(g);
  engine.globals.push_back(g);  // identical raw texts: both stay
  int asked = 0;
  bool yes = false;
  VarPrompts().askYesNo = [&](const std::string&) {
    ++asked;
    return yes;
  };
  {
    CSymView v(nullptr);
    ASSERT_EQ(v.topLevelItemCount(), 1);
    QTreeWidgetItem* root = v.topLevelItem(0);
    EXPECT_EQ(root->text(0).toStdString(), "prog.abs");
    v.UserExpand(root, true);
    ASSERT_EQ(root->childCount(), 3);  // no class folder below language 7
    EXPECT_EQ(root->child(0)->text(0).toStdString(), textOf(9046, "ｸﾞﾛｰﾊﾞﾙｼﾝﾎﾞﾙ"));
    bool enabled = true, checked = true;
    v.CommandState(34038, &enabled, &checked);
    EXPECT_FALSE(enabled);
    v.UserExpand(root->child(0), true);
    std::vector<std::string> names;
    for (int i = 0; i < root->child(0)->childCount(); ++i) names.push_back(root->child(0)->child(i)->text(0).toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"count", "twice", "twice"}));
    // Delete on a unit does nothing; on the root it asks.
    v.setCurrentItem(root->child(1));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&v, &del);
    EXPECT_EQ(asked, 0);
    v.setCurrentItem(root);
    yes = true;
    QApplication::sendEvent(&v, &del);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(engine.discarded, 1);
    EXPECT_EQ(v.DumpLines()[0], "*-[0]prog.abs");
  }
  // 10,000 units ask first; No leaves the root empty. Language 7 has the
  // class folder and the mangled-name command.
  engine.units.assign(10000, "u");
  engine.language = 7;
  yes = false;
  CSymView v(nullptr);
  QTreeWidgetItem* root = v.topLevelItem(0);
  v.UserExpand(root, true);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(root->childCount(), 0);
  v.UserExpand(root, false);
  v.UserExpand(root, true);
  EXPECT_EQ(asked, 2);  // expanded once: not filled again
  engine.units.assign(3, "u");
  v.RebuildTree();
  root = v.topLevelItem(0);
  v.UserExpand(root, true);
  ASSERT_EQ(root->childCount(), 5);
  EXPECT_EQ(root->child(0)->text(0).toStdString(), textOf(9207, "ｸﾗｽ情報"));
  bool enabled = false, checked = true;
  v.CommandState(34038, &enabled, &checked);
  EXPECT_TRUE(enabled);
  EXPECT_FALSE(checked);
}

// The tree's range and edit questions answered by the real dialogs 2150
// and 2144 (driven through the modal hook).
TEST_F(VarTreeTest, RangeAndEditDialogsOfTheTree) {
  SetCoreLanguage(0x411);
  LoadCoreStrings("");
  auto core = std::make_unique<CDebCore>();
  RecordingCoreUi ui;
  SetCoreUi(&ui);
  ErrorSinkEnable();
  dbgClearErrors();
  auto field = [](QDialog* d, uint32_t id) { return ExchangeEdit(d, id); };
  auto press = [](QDialog* d, const char* id) {
    if (auto* b = d->findChild<QPushButton*>(id)) b->click();
  };
  CWchView v(nullptr);
  bool answer = true;
  VarPrompts().confirmLargeArray = [&](const std::string&) { return answer; };
  QTreeWidgetItem* big = v.AddVariable("big", nullptr, 0, 0, 0, 1, -1, -1);
  // OK on the question offers 0..255 in the range dialog; Cancel there
  // leaves no children.
  std::vector<std::string> seen;
  kzui::push_modal_hook([&](QDialog* d) {
    seen = {d->objectName().toStdString(), d->findChild<QLabel*>("3064")->text().toStdString(),
            field(d, 3067)->text().toStdString(), field(d, 3068)->text().toStdString()};
    press(d, "2");
  });
  v.UserExpand(big, true);
  EXPECT_EQ(seen, (std::vector<std::string>{"2150", "big = [1000]", "0", "255"}));
  EXPECT_EQ(big->childCount(), 0);
  // Start 50 end 10 gives 6 and the dialog stays with the start range put
  // back; 10..15 is then taken.
  v.UserExpand(big, false);
  int endedAfterBad = -1;
  uint32_t upperAfterBad = 0;
  kzui::push_modal_hook([&](QDialog* d) {
    auto* dlg = static_cast<CArrayRangeDlg*>(d);
    field(d, 3067)->setText("50");
    field(d, 3068)->setText("10");
    press(d, "1");
    endedAfterBad = dlg->Ended();
    upperAfterBad = dlg->m_start.upper;
    field(d, 3067)->setText("10");
    field(d, 3068)->setText("15");
    press(d, "1");
  });
  v.UserExpand(big, true);
  EXPECT_EQ(endedAfterBad, 0);
  EXPECT_EQ(upperAfterBad, 999u);
  int boxes = 0;
  for (const std::string& l : ui.log)
    if (l.rfind("box ", 0) == 0 && l.find(CoreErrorText(6)) != std::string::npos) ++boxes;
  EXPECT_EQ(boxes, 1);
  ASSERT_EQ(big->childCount(), 6);
  EXPECT_EQ(big->child(0)->text(0).toStdString(), "[D'10] = 0");
  // The element-range command asks with the item's range and rebuilds.
  v.setCurrentItem(big);
  kzui::push_modal_hook([&](QDialog* d) {
    seen = {field(d, 3067)->text().toStdString(), field(d, 3068)->text().toStdString()};
    field(d, 3067)->setText("0");
    field(d, 3068)->setText("2");
    press(d, "1");
  });
  v.OnElementRange();
  EXPECT_EQ(seen, (std::vector<std::string>{"10", "15"}));
  v.UserExpand(big, true);
  EXPECT_EQ(big->childCount(), 3);
  // The edit command shows the name and value and writes what is typed.
  QTreeWidgetItem* count = v.AddVariable("count", nullptr, 0, 0, 0, 1, -1, -1);
  v.RefreshAll();
  v.setCurrentItem(count);
  kzui::push_modal_hook([&](QDialog* d) {
    seen = {d->objectName().toStdString(), d->findChild<QLabel*>("2830")->text().toStdString(),
            field(d, 2831)->text().toStdString()};
    field(d, 2831)->setText("5");
    press(d, "1");
  });
  engine.writes.clear();
  v.OnEditValue();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "2144");
  EXPECT_EQ(seen[1], "count :");
  ASSERT_EQ(engine.writes.size(), 1u);
  // The value comes back in the field's radix (the engine's default).
  EXPECT_EQ(seen[2], "H'00000003");
  EXPECT_EQ(engine.writes[0], "count=H'00000005");
  // Cancel writes nothing.
  kzui::push_modal_hook([&](QDialog* d) { press(d, "2"); });
  v.OnEditValue();
  EXPECT_EQ(engine.writes.size(), 1u);
  ErrorSinkDisable();
  SetCoreUi(nullptr);
  dbgClearErrors();
}

}  // namespace

// The properties command of the variable windows (the variable page) and
// of the symbol window (load module, module or symbol page), the sheet
// answered in place of the user.
class VarPropertiesTest : public VarTreeTest {
 protected:
  void TearDown() override {
    EditPropertySheetAnswer() = nullptr;
    VarTreeTest::TearDown();
  }
  // Runs the command on the item; what the sheet showed, or "none".
  std::string show(CVarView& v, QTreeWidgetItem* item, int newType = -1) {
    std::string seen = "none";
    EditPropertySheetAnswer() = [&](CEditPropertySheet& sheet) {
      const int kind = sheet.page_count() ? kzui::control_id(sheet.page(0)) : 0;
      seen = std::to_string(kind) + " " + sheet.windowTitle().toStdString();
      const CEditPropertyVariablePage& var = sheet.m_variable;
      const CEditPropertySymbolPage& sym = sheet.m_symbol;
      if (kind == 2127)
        seen += " [" + var.m_strExpression + "][" + var.m_strValue + "][" + var.m_strAddress + "] radix " +
                std::to_string(var.m_nRadix) + (var.m_bTypeFixed ? " fixed" : " type ") +
                (var.m_bTypeFixed ? "" : std::to_string(var.GetType()));
      if (kind == 2126) seen += " [" + sym.m_strName + "][" + sym.m_strScope + "][" + sym.m_strStorage + "][" + sym.m_strAddress + "]";
      if (kind == 2128) seen += " [" + sheet.m_module.m_strModule + "]";
      if (newType < 0) return 0;
      sheet.m_variable.SetType(newType);
      return 1;
    };
    v.setCurrentItem(item);
    const int shown = v.m_nWindowType == 0 ? v.ShowSymbolProperties() : v.ShowProperties();
    return std::to_string(shown) + " " + seen;
  }
};

TEST_F(VarPropertiesTest, VariablePage) {
  engine.memory["count"] = 0x1234;
  CWchView v(nullptr);
  QTreeWidgetItem* count = v.AddVariable("count", nullptr, 0, 0, 4, 1, -1, -1);
  QTreeWidgetItem* s = v.AddVariable("s", nullptr, 0, 0, 0, 1, -1, -1);
  QTreeWidgetItem* buf = v.AddVariable("count", nullptr, 2, 1, 0, 1, -1, -1);
  QTreeWidgetItem* c = v.AddVariable("count", nullptr, 1, 0, 3, 1, -1, -1);
  QTreeWidgetItem* missing = v.AddVariable("nothing", nullptr, 0, 0, 0, 1, -1, -1);
  v.UserExpand(s, true);
  struct Case {
    QTreeWidgetItem* item;
    const char* seen;
  } cases[] = {
      {count, "1 2127 変数 [count][3][00001000] radix 16 fixed"},
      {s->child(0), "1 2127 変数 [a][7][00001000] radix 16 fixed"},
      {buf, "1 2127 変数 [count][1234][00001000] radix 16 type 1"},
      {c, "1 2127 変数 [count][3][00001000] radix 10 fixed"},
      {missing, "1 2127 変数 [nothing][シンボルが見つかりません。][] radix 16 fixed"},
  };
  for (const Case& k : cases) EXPECT_EQ(show(v, k.item), k.seen) << k.item->text(0).toStdString();
  // Cancel keeps the item; a new size on an assembler item makes it
  // assembler mode in that size, floating sizes decimal.
  const uint32_t before = v.GetItemFlags(buf);
  show(v, buf);
  EXPECT_EQ(v.GetItemFlags(buf), before);
  show(v, buf, 5);
  EXPECT_EQ(v.GetItemFlags(buf) & (kVarItemSizeMask | kVarItemModeMask | kVarItemRadixMask),
            0x05000000u | kVarItemModeAsm | 0x300000u);
  // No selection: nothing.
  v.setCurrentItem(nullptr);
  EXPECT_EQ(v.ShowProperties(), 0);
}

TEST_F(VarPropertiesTest, SymbolPages) {
  engine.module = "/work/x/prog.abs";
  engine.units = {"main", "sub"};
  VarSymbol g;
  g.storage = 2;
  g.symClass = 1;
  g.address = 0x100;
  g.name = "count";
  engine.globals.push_back(g);
  g.name = "broken";
  engine.globals.push_back(g);
  engine.failingTexts.insert("broken");
  VarSymbol f;
  f.symClass = 0;
  f.storage = 2;
  f.address = 0x2000;
  f.name = "start";
  engine.unitSymbols["main"].push_back(f);
  CSymView v(nullptr);
  QTreeWidgetItem* root = v.topLevelItem(0);
  v.UserExpand(root, true);
  QTreeWidgetItem* globals = root->child(0);
  v.UserExpand(globals, true);
  QTreeWidgetItem* unit = find(v, "main");
  ASSERT_TRUE(unit);
  v.UserExpand(unit, true);
  ASSERT_GT(unit->childCount(), 0);
  struct Case {
    QTreeWidgetItem* item;
    const char* seen;
  } cases[] = {
      {root, "1 2125 ﾛｰﾄﾞﾓｼﾞｭｰﾙﾌｧｲﾙ"},
      {globals, "0 none"},
      {unit, "1 2128 ﾓｼﾞｭｰﾙ [main]"},
      {globals->child(1), "1 2126 ｼﾝﾎﾞﾙ [int count][\\][global][H'00000100 \\count]"},
      {unit->child(0), "1 2126 ｼﾝﾎﾞﾙ [int start][main\\][global][H'00002000 main\\start]"},
      {globals->child(0), "0 none"},
  };
  for (const Case& c : cases) EXPECT_EQ(show(v, c.item), c.seen) << c.item->text(0).toStdString();
  EXPECT_EQ(CVarView::JoinSymbolPath("m", "", ""), "");
  EXPECT_EQ(CVarView::JoinSymbolPath("m\\", "f\\", ""), "m\\f");
  EXPECT_EQ(CVarView::JoinSymbolPath("m", "", "x.y"), "m\\x.y");
  EXPECT_EQ(CVarView::JoinSymbolPath("m", "f", "x"), "m\\f\\x");
}
