// The print layer: the recording surface's lines and metrics, a PDF written
// by the printer surface, and the scripted dialog service.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "kzprint/print.h"

namespace {

TEST(Recording, LinesMetricsAndEmphasis) {
  kzprint::RecordingSurface s(800, 1000, 10, 20);
  EXPECT_EQ(s.caps(kzprint::kHorzRes), 800);
  EXPECT_EQ(s.caps(kzprint::kVertRes), 1000);
  EXPECT_EQ(s.metrics().height, 20);
  EXPECT_EQ(s.metrics().ave_width, 10);
  // The two letters take 20 units at 10 each, the tab moves on to the stop at 40, and the last
  // letter ends at 50.
  EXPECT_EQ(s.extent("ab\tc", 40), 50);
  ASSERT_TRUE(s.start_doc(" VelTrix"));
  s.start_page();
  // The gap from 20 to 40 is two characters wide, so the tab is recorded as two blanks.
  s.tabbed_text(0, 20, "ab\tc", 40, 0);
  const kzprint::FontSpec bold{"FixedSys", 20, 10, 700, false};
  // select_font gives back the font it replaces, for the restore below; while bold is selected,
  // text is recorded as "emph".
  const kzprint::FontSpec old = s.select_font(bold);
  s.text(10, 20, "int");
  s.select_font(old);
  s.line(0, 30, 100, 30);
  s.end_page();
  s.end_doc();
  EXPECT_EQ(s.lines, (std::vector<std::string>{"doc \" VelTrix\"", "page", "text 0 20 \"ab  c\"", "emph 10 20 \"int\"",
                                               "rule 0 30 100", "endpage", "enddoc"}));
}

TEST(Printer, WritesPdf) {
  const std::string path = (std::filesystem::current_path() / "print_test.pdf").string();
  // A file left by an earlier run would satisfy the header check even if nothing were written now.
  std::filesystem::remove(path);
  {
    auto s = kzprint::PrinterSurface::pdf(path, 300);
    EXPECT_GT(s->caps(kzprint::kHorzRes), 1000);
    EXPECT_EQ(s->caps(kzprint::kLogPixelsY), 300);
    s->select_font({"FixedSys", 50, 0, 400, false});
    EXPECT_GT(s->metrics().height, 0);
    ASSERT_TRUE(s->start_doc("doc"));
    s->start_page();
    s->text(0, 0, "page 1");
    s->end_page();
    s->start_page();
    s->text(0, 0, "page 2");
    s->end_page();
    s->end_doc();
  }
  std::ifstream in(path, std::ios::binary);
  // Five NUL bytes fill the string until the read, so a missing or empty file fails the
  // comparison.
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
}

TEST(Dialogs, ScriptedAnswersThenCancel) {
  // Nothing passes this object on: while it exists, print_dialogs() answers from it and notes each
  // request in it.
  kzprint::ScriptedPrintDialogs scripted;
  kzprint::PrintChoice c;
  c.range = kzprint::PrintChoice::kPages, c.from = 2, c.to = 3, c.copies = 3, c.collate = true;
  scripted.answers.push_back(c);
  auto a = kzprint::print_dialogs().run(nullptr, {true, false}, nullptr);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->from, 2);
  EXPECT_EQ(a->copies, 3);
  // The single answer is used up by now, so this call comes back empty, as a cancelled dialog
  // does; its request is still recorded, which makes two.
  EXPECT_FALSE(kzprint::print_dialogs().run(nullptr, {}, nullptr));
  ASSERT_EQ(scripted.requests.size(), 2u);
  EXPECT_TRUE(scripted.requests[0].has_selection);
}

// The preview window paints the document on its own printer (then closed
// from inside the paint); the scripted one records a paint of it.
TEST(Previews, StandardPaintsOnItsPrinterScriptedRecords) {
  int pages = 0;
  bool started = false;
  auto paint = [&](kzprint::PrintSurface& s) {
    started = s.start_doc("doc");
    if (!started) return;
    for (int p = 1; p <= 2; ++p) {
      s.start_page();
      s.text(0, 0, "page " + std::to_string(p));
      s.end_page();
      ++pages;
    }
    s.end_doc();
    // The close is queued, not made here: a zero timer fires once control is back in the event
    // loop, after this paint has returned. The pointer is tested because a repeated paint queues
    // another close, which may find no modal window.
    QTimer::singleShot(0, [] {
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
  };
  EXPECT_TRUE(kzprint::print_previews().run(nullptr, {false, true}, paint));
  EXPECT_TRUE(started);
  // The count adds up over paints, and the window may paint more than once, so two is the least.
  EXPECT_GE(pages, 2);
  {
    kzprint::ScriptedPrintPreviews scripted(1000, 2000, 10, 20);
    EXPECT_TRUE(kzprint::print_previews().run(nullptr, {false, true}, [](kzprint::PrintSurface& s) {
      s.start_doc("doc");
      s.start_page();
      s.text(5, 6, "x");
      s.end_page();
      s.end_doc();
    }));
    ASSERT_EQ(scripted.requests.size(), 1u);
    EXPECT_TRUE(scripted.requests[0].english);
    EXPECT_NE(std::find(scripted.lines.begin(), scripted.lines.end(), "text 5 6 \"x\""), scripted.lines.end());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Qt needs the application object before any widget is made, and its constructor takes Qt's own
  // options out of argv before GoogleTest reads the rest.
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// The views' print commands: the dialog cancelled prints nothing and sets
// no flag; the preview paints while the flag is set; the dialog's and the
// preview's language follow the caller; other ids are not taken.
TEST(PrintCommands, DialogPreviewAndTheFlag) {
  kzprint::ScriptedPrintDialogs dialogs;
  kzprint::ScriptedPrintPreviews previews;
  std::vector<std::string> events;
  bool printing = false;
  auto print = [&](kzprint::PrintSurface&) { events.push_back(printing ? "paint printing" : "paint idle"); };
  auto flag = [&](bool on) {
    printing = on;
    events.push_back(on ? "flag on" : "flag off");
  };
  // True means the id was taken, not that something was printed: no answer is queued, so the
  // dialog counts as cancelled and neither callback runs.
  EXPECT_TRUE(kzprint::RunPrintCommand(57607, nullptr, false, print, flag));
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_FALSE(dialogs.requests[0].english);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(kzprint::RunPrintCommand(57609, nullptr, true, print, flag));
  ASSERT_EQ(previews.requests.size(), 1u);
  EXPECT_TRUE(previews.requests[0].english);
  EXPECT_EQ(events, (std::vector<std::string>{"flag on", "paint printing", "flag off"}));
  EXPECT_FALSE(kzprint::RunPrintCommand(57606, nullptr, true, print, flag));
  EXPECT_EQ(dialogs.requests.size(), 1u);
}
