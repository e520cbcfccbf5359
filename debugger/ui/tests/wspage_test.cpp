// The load-module page of the workspace bar offscreen, over a fake module:
// the dump, lazy expansion, the two sort orders and their setting, the
// search, request 2 and the double click on a function.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/win_updater.h"
#include "kzdbgui/edit_property.h"
#include "kzdbgui/wspage.h"

namespace {

class FakeModule : public LoadModuleTables {
 public:
  std::string path = "C:\\work\\prog.abs";
  std::vector<LmUnitInfo> units;
  std::vector<std::vector<LmFunctionInfo>> functions;
  int functionReads = 0;

  FakeModule() {
    units.push_back({"main", 1, true, 1, {"src\\main.c"}});
    units.push_back({"sub", 0, false, 0, {"Sub.asm"}});
    units.push_back({"other", 7, true, 1, {"other.c"}});
    functions.push_back({{"zeta", "zeta", 0x300, 2, 0},
                         {"alpha", "alpha", 0x100, 2, 0},
                         {"Beta", "Beta", 0x100, 2, 0},
                         {"gamma", "gamma", 0x50, 2, 0},
                         {"", "__hidden", 0x60, 2, 0}});
    functions.push_back({});
    functions.push_back({{"other_fn", "other_fn", 0x400, 2, 0}});
  }
  std::string ModulePath() override { return path; }
  int UnitCount() override { return int(units.size()); }
  bool Unit(int n, LmUnitInfo* out) override {
    if (n < 0 || n >= int(units.size())) return false;
    *out = units[size_t(n)];
    return true;
  }
  std::vector<LmFunctionInfo> Functions(int unit) override {
    ++functionReads;
    return functions[size_t(unit)];
  }
  std::string FindSource(const std::string&) override { return std::string(); }
  int FunctionAddress(const std::string&, uint32_t*) override { return 0; }
  // Only the qualified text of main's functions is a symbol.
  int FunctionSymbol(const std::string& text, LmSymbolTexts* out) override {
    symbolTexts.push_back(text);
    if (text.rfind("main\\", 0) != 0 || text == "main\\nosym") return 0;
    *out = {"main\\", "void " + text.substr(5) + "()", "global", "H'00000100"};
    return 1;
  }
  std::vector<std::string> symbolTexts;
};

// Records the requests that reach the source windows.
class RecordingSource : public CDebWndTemplate {
 public:
  RecordingSource() : CDebWndTemplate(kWndSource) {}
  int Open(int, const char* name, DebWndRequest*) override {
    opened.push_back(name ? name : "");
    return 1;
  }
  int Update(DebWndRequest* r) override {
    if (r) codes.push_back(r->nCode), addresses.push_back(r->addr.offset);
    return 1;
  }
  std::vector<std::string> opened;
  std::vector<uint32_t> codes, addresses;
};

class WsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCoreLanguage(0x411);
    LoadCoreStrings("");
    core = std::make_unique<CDebCore>();
    SetCoreUi(&ui);
    ErrorSinkEnable();
    dbgClearErrors();
    page = std::make_unique<CDebLoadModulePage>(&module);
    page->CreateDetached();
    page->Tree()->resize(300, 400);
    page->Tree()->show();
  }
  void TearDown() override {
    page.reset();
    ErrorSinkDisable();
    SetCoreUi(nullptr);
    core.reset();
    dbgClearErrors();
  }
  void loaded() {
    DebWndRequest hint;
    hint.nCode = 6;
    ASSERT_EQ(page->Update(&hint), 1);
  }
  QTreeWidgetItem* visible(size_t n) { return page->VisibleItems().at(n); }
  std::string lines() {
    std::string out;
    for (const std::string& l : page->DumpLines()) out += l + "\n";
    return out;
  }
  std::string lastPane() {
    for (auto it = ui.log.rbegin(); it != ui.log.rend(); ++it)
      if (it->rfind("pane 0: ", 0) == 0) return it->substr(8);
    return std::string();
  }
  std::unique_ptr<CDebCore> core;
  RecordingCoreUi ui;
  FakeModule module;
  std::unique_ptr<CDebLoadModulePage> page;
};

TEST_F(WsPageTest, EmptyBeforeLoadAndHints) {
  EXPECT_EQ(lines(), "");
  EXPECT_EQ(page->Find("main", true, false), 0);
  EXPECT_EQ(lastPane(), "見つかりませんでした");
  DebWndRequest r;
  r.nCode = 0;
  EXPECT_EQ(page->Update(&r), 1);
  r.nCode = 7;
  EXPECT_EQ(page->Update(&r), 0);
  char buffer[2049] = "x";
  r.nCode = 2;
  r.pszText = buffer;
  EXPECT_EQ(page->Execute(&r), 0);
  EXPECT_STREQ(buffer, "");
  r.nCode = 99;
  EXPECT_EQ(page->Execute(&r), 0);
  // A module without a file name leaves the tree empty.
  module.path = "C:\\work\\";
  loaded();
  EXPECT_EQ(lines(), "");
}

TEST_F(WsPageTest, RootSourcesAndFunctionsLazily) {
  loaded();
  EXPECT_EQ(lines(), " +[0]prog.abs\n");
  EXPECT_EQ(module.functionReads, 0);
  visible(0)->setExpanded(true);
  // Sources by name (case ignored); kind byte 1 gives image 1 with a button
  // (its unit has functions), 0 gives 3, others 4; neither of those two has one.
  EXPECT_EQ(lines(), " -[0]prog.abs\n   :[4]other.c\n   +[1]src\\main.c\n   :[3]Sub.asm\n");
  visible(2)->setExpanded(true);
  // Functions by name; one whose display text is empty is left out.
  EXPECT_EQ(lines(), " -[0]prog.abs\n   :[4]other.c\n   -[1]src\\main.c\n     :[5]alpha\n     :[5]Beta\n"
                     "     :[5]gamma\n     :[5]zeta\n   :[3]Sub.asm\n");
  // Collapsed children are kept, not read again.
  const int reads = module.functionReads;
  visible(2)->setExpanded(false);
  visible(2)->setExpanded(true);
  EXPECT_EQ(module.functionReads, reads);
  page->Tree()->setCurrentItem(visible(4));
  EXPECT_EQ(page->DumpLines()[4], "    *:[5]Beta");
  // A rebuild starts over with the collapsed root.
  loaded();
  EXPECT_EQ(lines(), " +[0]prog.abs\n");
}

TEST_F(WsPageTest, SortOrdersAreStored) {
  loaded();
  visible(0)->setExpanded(true);
  visible(2)->setExpanded(true);
  ASSERT_EQ(core->debSetting.absSortMode, 1);
  EXPECT_EQ(page->CommandState(CDebLoadModulePage::kByName), 2);
  EXPECT_EQ(page->CommandState(CDebLoadModulePage::kByAddress), 1);
  EXPECT_EQ(page->OnCommand(CDebLoadModulePage::kByAddress), 1);
  EXPECT_EQ(core->debSetting.absSortMode, 2);
  // Lower addresses first, one address in name order; sources stay by name.
  EXPECT_EQ(lines(), " -[0]prog.abs\n   :[4]other.c\n   -[1]src\\main.c\n     :[5]gamma\n     :[5]alpha\n"
                     "     :[5]Beta\n     :[5]zeta\n   :[3]Sub.asm\n");
  EXPECT_EQ(page->CommandState(CDebLoadModulePage::kByAddress), 2);
  EXPECT_EQ(page->OnCommand(CDebLoadModulePage::kByName), 1);
  EXPECT_EQ(core->debSetting.absSortMode, 1);
  EXPECT_EQ(lines(), " -[0]prog.abs\n   :[4]other.c\n   -[1]src\\main.c\n     :[5]alpha\n     :[5]Beta\n"
                     "     :[5]gamma\n     :[5]zeta\n   :[3]Sub.asm\n");
  // The popups by image.
  EXPECT_EQ(CDebLoadModulePage::PopupOf(0), (std::vector<uint32_t>{34047, 0, 34051, 34052, 0, 34048}));
  EXPECT_EQ(CDebLoadModulePage::PopupOf(5), (std::vector<uint32_t>{34049, 0, 34051, 34052, 0, 34050, 0, 34048}));
  EXPECT_TRUE(CDebLoadModulePage::PopupOf(4).empty());
}

TEST_F(WsPageTest, FindSkipsTheSelectedItemAndIgnoresCase) {
  loaded();
  visible(0)->setExpanded(true);
  visible(2)->setExpanded(true);
  struct Case {
    int start;  // selected item, -1 none
    const char* text;
    bool forward, matchCase;
    int found;  // the item found, -1 none
  };
  const Case cases[] = {
      {-1, "ALPHA", true, false, 3},   // from the root, case ignored
      {-1, "ALPHA", true, true, -1},   // case asked
      {3, "alpha", true, false, -1},   // the selected item itself is not tested
      {3, "a", true, false, 4},        // the next match
      {6, "a", false, false, 5},       // backward
      {0, "prog", false, false, -1},   // nothing before the root
      {1, "sub", true, false, 7},
  };
  for (const Case& c : cases) {
    if (c.start < 0) page->Tree()->setCurrentItem(nullptr);
    else page->Tree()->setCurrentItem(visible(size_t(c.start)));
    const int r = page->Find(c.text, c.forward, c.matchCase);
    EXPECT_EQ(r, c.found >= 0 ? 1 : 0) << c.text;
    EXPECT_EQ(lastPane(), c.found >= 0 ? "見つかりました" : "見つかりませんでした") << c.text;
    if (c.found >= 0) {
      EXPECT_EQ(page->Tree()->currentItem(), visible(size_t(c.found))) << c.text;
    }
  }
}

TEST_F(WsPageTest, RequestsAndDoubleClick) {
  auto* src = new RecordingSource;
  ASSERT_TRUE(core->winUpdater.ReplaceTemplate(kWndSource, src));
  loaded();
  visible(0)->setExpanded(true);
  visible(2)->setExpanded(true);
  char buffer[2049] = "";
  DebWndRequest r;
  r.nCode = 2;
  r.pszText = buffer;
  page->Tree()->setCurrentItem(visible(2));
  EXPECT_EQ(page->Execute(&r), 1);
  EXPECT_STREQ(buffer, "src\\main.c");
  page->Tree()->setCurrentItem(visible(6));
  EXPECT_EQ(page->Execute(&r), 1);
  EXPECT_STREQ(buffer, "zeta");
  r.nCode = 11;
  EXPECT_EQ(page->Execute(&r), page->HasFocus() ? 1 : 0);
  // A double click on a function shows its address in the source windows
  // and leaves the tree as it was.
  const std::string before = lines();
  const QRect rect = page->Tree()->visualItemRect(visible(4));
  QTest::mouseDClick(page->Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  EXPECT_EQ(lines().substr(0, 40), before.substr(0, 40));
  ASSERT_FALSE(src->codes.empty());
  EXPECT_EQ(src->codes.back(), 3u);
  EXPECT_EQ(src->addresses.back(), 0x100u);
  // A source file opens its window on the recorded path (not found here).
  page->Tree()->setCurrentItem(visible(2));
  EXPECT_EQ(page->OnCommand(CDebLoadModulePage::kOpen), 1);
  ASSERT_EQ(src->opened.size(), 1u);
  EXPECT_EQ(src->opened[0], "src\\main.c");
  // The root neither opens nor jumps.
  page->Tree()->setCurrentItem(visible(0));
  EXPECT_EQ(page->OpenSelected(), 0);
  // Request 18 writes the dump into the command window.
  r.nCode = 18;
  EXPECT_EQ(page->Execute(&r), 1);
}

// The page list: no page without the factory's page; hint 6 reaches page 0.
TEST_F(WsPageTest, PageList) {
  CDebTreePage list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.FocusedPageId(), -1);
  DebWndRequest r;
  r.nCode = 2;
  EXPECT_EQ(list.Execute(&r), 0);
  EXPECT_EQ(list.Execute(0, &r), 0);
  EXPECT_EQ(list.UpdateAll(&r), 1);
}

}  // namespace

namespace {

// Properties of the page's items, the sheet answered in place of the user:
// the load module's file, a source file by its recorded path, a function's
// symbol by its qualified name, nothing for a function that is no symbol.
TEST_F(WsPageTest, PropertiesOfTheSelectedItem) {
  std::vector<std::string> seen;
  EditPropertySheetAnswer() = [&](CEditPropertySheet& sheet) {
    const int page_id = sheet.page_count() ? kzui::control_id(sheet.page(0)) : 0;
    std::string s = std::to_string(page_id) + " " + sheet.windowTitle().toStdString();
    if (page_id == 2124) s += " [" + sheet.m_file.m_strFullPath + "]";
    if (page_id == 2126)
      s += " [" + sheet.m_symbol.m_strName + "][" + sheet.m_symbol.m_strScope + "][" + sheet.m_symbol.m_strStorage +
           "][" + sheet.m_symbol.m_strAddress + "]";
    seen.push_back(s);
    return 0;
  };
  loaded();
  visible(0)->setExpanded(true);
  visible(2)->setExpanded(true);
  struct Case {
    size_t item;
    int shown;
    const char* sheet;
  } cases[] = {
      {0, 1, "2125 ﾛｰﾄﾞﾓｼﾞｭｰﾙﾌｧｲﾙ"},
      {2, 1, "2124 ｿｰｽﾌｧｲﾙ [src\\main.c]"},
      {3, 1, "2126 ｼﾝﾎﾞﾙ [void alpha()][main\\][global][H'00000100]"},
  };
  for (const Case& c : cases) {
    seen.clear();
    page->Tree()->setCurrentItem(visible(c.item));
    DebWndRequest r;
    r.nCode = 12;
    EXPECT_EQ(page->Execute(&r), c.shown) << c.item;
    EXPECT_EQ(seen, std::vector<std::string>{c.sheet}) << c.item;
  }
  // The command does the same; a function of no symbol opens nothing after
  // trying its qualified and its plain name.
  module.functions[0].push_back({"nosym", "nosym", 0x500, 2, 0});
  loaded();
  visible(0)->setExpanded(true);
  visible(2)->setExpanded(true);
  module.symbolTexts.clear();
  seen.clear();
  page->Tree()->setCurrentItem(visible(4));
  ASSERT_EQ(page->Tree()->currentItem()->text(0).toStdString(), "Beta");
  EXPECT_EQ(page->OnCommand(CDebLoadModulePage::kProperty), 1);
  EXPECT_EQ(seen.size(), 1u);
  for (QTreeWidgetItem* i : page->VisibleItems())
    if (i->text(0) == "nosym") page->Tree()->setCurrentItem(i);
  seen.clear();
  module.symbolTexts.clear();
  DebWndRequest r;
  r.nCode = 12;
  EXPECT_EQ(page->Execute(&r), 0);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(module.symbolTexts, (std::vector<std::string>{"main\\nosym", "nosym"}));
  EditPropertySheetAnswer() = nullptr;
}

}  // namespace
