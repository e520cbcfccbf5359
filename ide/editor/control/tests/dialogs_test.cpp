// The control in process: its jump dialog with the keyboard table, events
// through the connection point, the worker stopped with the control, and
// the painting of a glyph that reaches below its cell.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "control.h"
#include "dialogs.h"
#include "kztest/underscore_ink.h"
#include "kzui/dialog.h"

namespace fs = std::filesystem;

namespace {

struct Site : kzui::ControlSite {
  std::vector<int> messages;
  int message(int id, const std::string&, uint32_t) override {
    messages.push_back(id);
    return kzui::kIdOk;
  }
  void modal(int, QDialog* d) override { d->done(kzui::kIdCancel); }
};

struct Sink : kzui::EventSink {
  std::vector<std::string> names;
  void on_event(int32_t, const std::string& name, const std::vector<kzui::Variant>&) override {
    names.push_back(name);
  }
};

std::vector<kzedctl::JumpDialog*> jump_dialogs() {
  std::vector<kzedctl::JumpDialog*> v;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* j = dynamic_cast<kzedctl::JumpDialog*>(w); j && j->isVisible()) v.push_back(j);
  return v;
}

}  // namespace

TEST(JumpDialog, OneDialogKeyboardTableAndJump) {
  Site site;
  kzedctl::EditorControl c(nullptr, &site);
  c.resize(400, 300);
  c.put_Text("a\r\nb\r\nc");
  c.ShowJump();
  c.ShowJump();
  ASSERT_EQ(jump_dialogs().size(), 1u);
  kzedctl::JumpDialog* d = jump_dialogs()[0];
  if (const char* shots = std::getenv("KZ_EDCTL_SHOTS")) d->grab().save(QString(shots) + "/d308.png");
  QApplication::setActiveWindow(d);
  QLineEdit* line = d->line_field();
  auto* ok = kzui::find_control_as<QPushButton>(d, kzui::kIdOk);
  auto* help = kzui::find_control_as<QPushButton>(d, kzedctl::JumpDialog::kIdHelp);
  line->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(d->navigate(Qt::Key_Tab, Qt::NoModifier));
  EXPECT_EQ(QApplication::focusWidget(), ok);
  line->setFocus();
  EXPECT_TRUE(d->navigate(Qt::Key_Tab, Qt::ShiftModifier));  // wraps to the last entry
  EXPECT_EQ(QApplication::focusWidget(), help);
  EXPECT_TRUE(d->navigate(Qt::Key_J, Qt::AltModifier));
  EXPECT_EQ(QApplication::focusWidget(), line);
  line->setText("0");
  ok->click();
  EXPECT_EQ(jump_dialogs().size(), 1u);  // out of range: the dialog stays
  line->setText("2");
  ok->click();
  QApplication::processEvents();
  EXPECT_TRUE(jump_dialogs().empty());
  EXPECT_EQ(c.GetCaretPos(), 3);
}

TEST(Control, EventsAndUndoThroughTheInterface) {
  Site site;
  kzedctl::EditorControl c(nullptr, &site);
  Sink sink;
  const uint32_t cookie = c.events().connect(&sink);
  int32_t id = 0;
  ASSERT_TRUE(c.id_of_name("text", &id));
  ASSERT_EQ(c.invoke(id, kzui::InvokeKind::put, {kzui::Variant::Text("abc")}, nullptr), kzui::kSOk);
  EXPECT_EQ(sink.names, std::vector<std::string>{"Change"});
  EXPECT_TRUE(c.UndoSts());  // the Text put is one undo record
  EXPECT_TRUE(c.Undo());
  EXPECT_EQ(c.get_Text(), "");
  const size_t seen = sink.names.size();
  EXPECT_GT(seen, 1u);  // the undo's Change
  c.events().disconnect(cookie);
  c.put_Text("x");
  EXPECT_EQ(sink.names.size(), seen);  // nothing after disconnect
  // Types are checked and coerced.
  ASSERT_TRUE(c.id_of_name("TabNum", &id));
  EXPECT_EQ(c.invoke(id, kzui::InvokeKind::put, {kzui::Variant::Text("7")}, nullptr), kzui::kSOk);
  EXPECT_EQ(c.get_TabNum(), 7);
  EXPECT_EQ(c.invoke(id, kzui::InvokeKind::put, {kzui::Variant::Text("x")}, nullptr), kzui::kDispTypeMismatch);
  EXPECT_EQ(c.invoke(id, kzui::InvokeKind::method, {}, nullptr), kzui::kDispMemberNotFound);
  ASSERT_TRUE(c.id_of_name("JumpLine", &id));
  EXPECT_EQ(c.invoke(id, kzui::InvokeKind::method, {}, nullptr), kzui::kDispBadParamCount);
}

TEST(Control, DestroyingTheControlStopsItsSearch) {
  const fs::path d = fs::current_path() / "stop-tree";
  fs::remove_all(d);
  fs::create_directories(d);
  for (int i = 0; i < 300; ++i) std::ofstream(d / ("f" + std::to_string(i) + ".c")) << std::string(50000, 'x') << "\nint\n";
  Site site;
  {
    kzedctl::EditorControl c(nullptr, &site);
    ASSERT_TRUE(c.FindAtFilesStart("int", d.string(), "*.c", 1, 0, (d / "r.txt").string()));
    EXPECT_TRUE(c.GetFindAtFilesProc());
  }  // the destructor waits for the worker, which no longer reports
  EXPECT_FALSE(kzedfiles::FindWorker::Busy());
}

// The margin takes the system window colour, read again at each paint.
TEST(Control, MarginFollowsTheSystemWindowColour) {
  Site site;
  kzedctl::EditorControl c(nullptr, &site);
  c.resize(300, 200);
  c.put_Text("abc");
  const QPalette before = QGuiApplication::palette();
  EXPECT_EQ(c.grab().toImage().pixelColor(4, 4), before.color(QPalette::Base));
  QPalette dark = before;
  dark.setColor(QPalette::Base, QColor(0x20, 0x40, 0x60));
  QApplication::setPalette(dark);
  QApplication::processEvents();
  EXPECT_EQ(c.grab().toImage().pixelColor(4, 4), QColor(0x20, 0x40, 0x60));
  QApplication::setPalette(before);
}


// A glyph that reaches below its cell (the underscore of some fonts) keeps
// its ink under the next row's backgrounds: the selection's and a control
// byte's cell. The control's own font in the first size whose underscore
// reaches below the cell; "a_b" above a row that is selected or holds
// control bytes under the "_".
TEST(Control, UnderscoreAboveABackgroundKeepsItsInk) {
  struct Case {
    const char* name;
    std::string second;
    bool select;
    QColor background;
  };
  const Case cases[] = {
      {"selected row", "xyz", true, QColor(0x00, 0x78, 0xD7)},
      {"control bytes", "\x01\x01\x01", false, QGuiApplication::palette().color(QPalette::Base)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Site site;
    kzedctl::EditorControl c(nullptr, &site);
    c.resize(400, 300);
    c.put_Text("a_b\r\n" + k.second);
    std::vector<QPoint> ink;
    for (int16_t points = 8; points <= 20 && ink.empty(); ++points) {
      c.SetFontSize(points);
      (void)c.grab();  // the font is set up at a paint
      ink = underscore_ink::BelowCell(c.screen_font());
    }
    if (ink.empty()) GTEST_SKIP() << "no size of the font draws its underscore below the cell";
    if (k.select) c.document().SetSel(c.document().LineStart(1), c.document().LineStart(1) + 3);
    const QImage shot = c.grab().toImage();
    int left = 0, top = 0, right = 0, bottom = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(c.query("layout").c_str(), "rect %d %d %d %d char %d %d", &left, &top, &right, &bottom, &w, &h), 6);
    if (const char* shots = std::getenv("KZ_EDCTL_SHOTS"))
      shot.save(QString(shots) + "/underscore-" + (k.select ? "sel" : "ctrl") + ".png");
    EXPECT_EQ(underscore_ink::Covered(shot, ink, left + w, top, k.background), 0);
  }
}
