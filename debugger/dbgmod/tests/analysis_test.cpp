// The analysis menu in the IDE on simlink: the trace window opened from the
// menu after a traced run shows the end of the trace, switches to the
// source display, saves its listing; the capability words and flag states
// through the probe.
#include <fstream>
#include <vector>
#include <sstream>
#include <string>

#include "road_fixture.h"

namespace fs = std::filesystem;

namespace anaroad {

using road::after;
using road::prepareRoad;
using road::RoadFixture;
using road::runRoad;

// Forty two-byte instructions, then a loop.
std::string fortyNops() {
  std::string s = "\t.PROGRAM main\n\t.SECTION P,CODE,ALIGN=2\n\t.IMPORT _count\n\t.EXPORT main\nmain:\n";
  for (int i = 0; i < 40; ++i) s += "\tNOP\n";
  s += "loop:\tBRA loop\n\tNOP\n\t.END main\n";
  return s;
}

TEST(AnalysisWindows, TraceWindowAfterThirtySteps) {
  const std::string program = fortyNops();
  const RoadFixture f = prepareRoad("trace-steps", program.c_str());
  std::string steps;
  for (int i = 0; i < 30; ++i) steps += "cmdwin \"STEP\"\n";
  const auto r = runRoad(f, road::openedSession(f) + "cmdwin \"ENABLE TRACE\"\n" + steps +
                                "dbgcmd 35440\nanatrace\ndbgcmd 35443\nanatrace\ndbgcmd 35441\nanatrace\n"

                                "anacaps 35440 35442 35454 35458 35611 35601\nanaflags\n"
                                "dbgop DoTraceCaptureOpen flags=1 text=\"" + (f.dir / "trace.log").string() + "\"\nview 0x1009 write\n"
                                "dbgop DoTraceCaptureClose\nview 0x1009 write\n"
                                "dbgop DoTraceCaptureOpen flags=3 w2=1 text=\"" + (f.dir / "trace.log").string() + "\"\n"
                                "view 0x1009 write\ndbgop DoTraceCaptureClose\n"
                                "view 0x1009 size 60 10\nanatrace\nview 0x1009 scroll top\nanatrace\n"
                                "view 0x1009 scroll linedown 3\nview 0x1009 bars\ndbgcmd 35451\n"
                                "dbgcmd 35445\nmodeless 8160 type 3380 1010; type 3384 -100; click 3385; text 3384\n"
                                "modeless 8160 close\nwindow close 0x1009\n"
                                "dbgcmd 35445\nmodeless 8160 text 3384; type 3380 1010; type 3384 -100; click 3385; text 3384\nanatrace\n"
                                "modeless 8160 type 3380 1030; click 3385; text 3384\nmodeless 8160 type 3380 4000; click 3385; text 3384\n"
                                "modeless 8160 anapages; anactl 3385; anactl 3380\n"
                                "view 0x1009 focus\ncmdwin\nkey Alt+Shift+Ctrl+D\ncmdwin\n"
                                "debug end\n",
                         false);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string opened = after(r.out, "anatrace", r.out.find("> dbgcmd 35440\n"));
  EXPECT_EQ(opened.rfind("trace mode 1 range ", 0), 0u) << opened;
  EXPECT_NE(opened.find(" filled 1 vbar "), std::string::npos) << opened;
  std::istringstream rows(opened);
  std::string line, last;
  int count = 0;
  while (std::getline(rows, line))
    if (line.rfind("| ", 0) == 0 && line.size() > 2) ++count, last = line;
  EXPECT_GE(count, 2) << opened;
  EXPECT_NE(opened.find("| frame no.  address   mnemonic"), std::string::npos) << opened;
  // The end of the trace: the last row is frame 0.
  EXPECT_EQ(last.rfind("| 000000", 0) == 0 || last.rfind("|  00000", 0) == 0, true) << opened;
  const std::string source = after(r.out, "anatrace", r.out.find("> dbgcmd 35443\n"));
  EXPECT_EQ(source.rfind("trace mode 2 ", 0), 0u) << source;
  EXPECT_NE(source.find("| frame no.  source"), std::string::npos) << source;
  EXPECT_NE(source.find("NOP"), std::string::npos) << source;
  // The search with the trace window open: its frame range bounds the
  // start number (error 6, nothing searched, the number left).
  const std::string bounded = after(r.out, "modeless 8160 type 3380 1010; type 3384 -100; click 3385; text 3384");
  EXPECT_NE(bounded.find("box OK \"*** E4006S"), std::string::npos) << bounded;
  EXPECT_NE(bounded.find("\ntext 3384 \"-100\"\n"), std::string::npos) << bounded;
  // With the window closed: a start below the first frame is raised; the hit at 1010
  // (frame -21) is selected in the window; the search ran to the end of
  // the buffer (one hit only), so the next one starts at the first frame
  // again (the hit opened the window again). A frame of its own for 1030;
  // no frame for 4000: not found.
  const std::string search = after(r.out, "modeless 8160 text 3384; type 3380 1010; type 3384 -100; click 3385; text 3384");
  EXPECT_NE(search.find("\ntext 3384 \"-29\"\n"), std::string::npos) << search;
  const std::string hit = after(r.out, "anatrace", r.out.find("> window close 0x1009\n"));
  EXPECT_NE(hit.find(" caret -21.0 "), std::string::npos) << hit;
  EXPECT_NE(hit.find("| -00021:  00001010  NOP"), std::string::npos) << hit;
  EXPECT_NE(after(r.out, "modeless 8160 type 3380 1030; click 3385; text 3384").find("text 3384 \"-29\""),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("> modeless 8160 type 3380 4000; click 3385; text 3384\nmodeless 8160"), std::string::npos) << r.out;
  // The dump key with the trace window active: its picture in the command
  // window (the header row among the rows, the search hit's row selected).
  const std::string dump = after(r.out, "cmdwin", r.out.find("> key Alt+Shift+Ctrl+D\n"));
  EXPECT_NE(dump.find("| Width:"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Select("), std::string::npos) << dump;
  EXPECT_NE(dump.find("\n| frame no.  address   mnemonic"), std::string::npos) << dump;
  // The simulator searches addresses only: one page.
  const std::string pages = after(r.out, "modeless 8160 anapages; anactl 3385; anactl 3380");
  EXPECT_NE(pages.find("page 0 2238 \"Address\" active\n"), std::string::npos) << pages;
  EXPECT_EQ(pages.find("page 1 "), std::string::npos) << pages;
  EXPECT_NE(pages.find("ctl 3385 shown 1 enabled 1 checked - text \"Find &Next\"\n"), std::string::npos) << pages;
  EXPECT_NE(pages.find("ctl 3380 shown 1 enabled 1 checked - text \"4000\"\n"), std::string::npos) << pages;
  // On the simulator: cycles and details are the emulator's; task trace
  // needs kernel support; the sequence is never enabled.
  const std::string caps = after(r.out, "anacaps 35440 35442 35454 35458 35611 35601");
  EXPECT_NE(caps.find("caps 35440 0x6 enabled 1\n"), std::string::npos) << caps;
  EXPECT_NE(caps.find("caps 35442 0x2 enabled 0\n"), std::string::npos) << caps;
  EXPECT_NE(caps.find("caps 35454 0x2 enabled 0\n"), std::string::npos) << caps;
  EXPECT_NE(caps.find("caps 35458 0x17 enabled 0\n"), std::string::npos) << caps;
  EXPECT_NE(caps.find("caps 35611 0x77 enabled 1\n"), std::string::npos) << caps;
  EXPECT_NE(caps.find("caps 35601 0x0 enabled 0\n"), std::string::npos) << caps;
  EXPECT_EQ(after(r.out, "anaflags").rfind("flags ", 0), 0u) << r.out;
  EXPECT_EQ(after(r.out, "view 0x1009 write"), "write 1 log open\n") << r.out;
  EXPECT_EQ(after(r.out, "view 0x1009 write", r.out.find("> dbgop DoTraceCaptureClose")), "write 1 log closed\n") << r.out;
  // Saved twice, the second time appended: two listings, each with its
  // header, every frame's line in order.
  std::ifstream saved(f.dir / "trace.log");
  std::vector<std::string> lines;
  for (std::string l; std::getline(saved, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 62u) << r.out;
  EXPECT_EQ(lines[0], "frame no.  address   mnemonic (-00029 .. 00000)");
  EXPECT_EQ(lines[31], lines[0]);
  EXPECT_EQ(lines[1].rfind("-00029:", 0), 0u) << lines[1];
  EXPECT_EQ(lines[30].rfind(" 00000:", 0), 0u) << lines[30];
  // Ten rows: the header and the last nine lines; the top at the first.
  const size_t sized = r.out.find("> view 0x1009 size 60 10\n");
  const std::string small = after(r.out, "anatrace", sized);
  EXPECT_EQ(small.rfind("trace mode 1 range -29 0 top -8.0 ", 0), 0u) << small;
  EXPECT_NE(small.find(" vbar 16384\n") == std::string::npos && small.find(" vbar ") != std::string::npos, false) << small;
  const std::string top = after(r.out, "anatrace", r.out.find("> view 0x1009 scroll top\n"));
  EXPECT_EQ(top.rfind("trace mode 1 range -29 0 top -29.0 end -20.0 ", 0), 0u) << top;
  EXPECT_NE(top.find(" vbar 0\n"), std::string::npos) << top;
}

// The search sheet's fields are expressions of the command language (a
// symbol plus an offset, a sum for the start); one that does not evaluate
// or a start beyond 32 bits shows its error and searches nothing. The
// save from the window's menu asks for the file, and for a file that
// exists whether to append: Yes adds a listing, No writes it anew, Cancel
// leaves it alone.
TEST(AnalysisWindows, TraceSearchExpressionsAndTheSaveQuestions) {
  const std::string program = fortyNops();
  const RoadFixture f = prepareRoad("trace-search-expr", program.c_str());
  std::string steps;
  for (int i = 0; i < 30; ++i) steps += "cmdwin \"STEP\"\n";
  const std::string list = (f.dir / "listing.log").string();
  const auto r = runRoad(f, road::openedSession(f) + "cmdwin \"ENABLE TRACE\"\n" + steps +
                                "dbgcmd 35440\ndbgcmd 35445\n"
                                "modeless 8160 type 3380 main+8*2; type 3382 FFFF0000|FFFF; type 3384 -30+2; click 3385\n"
                                "anatrace\nmodeless 8160 type 3384 -25; type 3380 nosuchlabel; click 3385; text 3384\n"
                                "modeless 8160 type 3380 main; type 3384 D'8589934592; click 3385; text 3384\n"
                                "debdialog type 1152 " + list + "; ok\nview 0x1009 command 35498\n"
                                "debdialog type 1152 " + list + "; ok\nanswer YES\nview 0x1009 command 35498\n"
                                "debdialog type 1152 " + list + "; ok\nanswer CANCEL\nview 0x1009 command 35498\n"
                                "debdialog cancel\nview 0x1009 command 35498\ncmdwin \"SEARCH TRACE d=1\"\n"
                                "dbgcmd 35449\nanatrace\n"
                                "debug end\n",
                         false);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // main + 16 is 1010: frame -21, found from the start -28.
  const std::string hit = after(r.out, "anatrace", r.out.find("> dbgcmd 35445\n"));
  EXPECT_NE(hit.find(" caret -21.0 "), std::string::npos) << hit;
  const std::string bad = after(r.out, "modeless 8160 type 3384 -25; type 3380 nosuchlabel; click 3385; text 3384");
  EXPECT_NE(bad.find("box OK "), std::string::npos) << bad;
  EXPECT_NE(bad.find("text 3384 \"-25\"\n"), std::string::npos) << bad;
  const std::string wide = after(r.out, "modeless 8160 type 3380 main; type 3384 D'8589934592; click 3385; text 3384");
  EXPECT_NE(wide.find("box OK "), std::string::npos) << wide;
  EXPECT_NE(wide.find("text 3384 \"D'8589934592\"\n"), std::string::npos) << wide;
  // The first save asked nothing; the second asked and appended; the
  // cancelled question and the cancelled chooser left both listings.
  const std::string first = after(r.out, "view 0x1009 command 35498");
  EXPECT_EQ(first.find("box "), std::string::npos) << first;
  const size_t second = r.out.find("> view 0x1009 command 35498\n", r.out.find("> answer YES\n"));
  ASSERT_NE(second, std::string::npos) << r.out;
  EXPECT_NE(after(r.out, "view 0x1009 command 35498", second).find("box YESNOCANCEL "), std::string::npos) << r.out;
  // The trace cleared from the menu: the window reads the empty buffer.
  const std::string cleared = after(r.out, "anatrace", r.out.find("> dbgcmd 35449\n"));
  EXPECT_EQ(cleared.rfind("trace mode 1 range 1 0 ", 0), 0u) << cleared;
  EXPECT_NE(cleared.find(" filled 0 "), std::string::npos) << cleared;
  // The data layout of SEARCH TRACE is the emulator's.
  EXPECT_EQ(after(r.out, "cmdwin \"SEARCH TRACE d=1\"").rfind("| *** E4131S: Not available with the current debugger type.", 0), 0u) << r.out;
  std::ifstream saved(list);
  std::vector<std::string> lines;
  for (std::string l; std::getline(saved, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 62u) << r.out;
  EXPECT_EQ(lines[0], "frame no.  address   mnemonic (-00029 .. 00000)");
  EXPECT_EQ(lines[31], lines[0]);
}

long long stateNumber(const std::string& state, const std::string& word, int base);

// A font chosen for the trace and the coverage window reaches their panes:
// at the same window size a larger font leaves fewer rows and cells.
TEST(AnalysisWindows, FontRequestReachesThePanes) {
  const std::string program = fortyNops();
  const RoadFixture f = prepareRoad("trace-font", program.c_str());
  std::string steps;
  for (int i = 0; i < 30; ++i) steps += "cmdwin \"STEP\"\n";
  const auto r = runRoad(f, road::openedSession(f) + "cmdwin \"ENABLE TRACE\"\n" + steps +
                                "dbgcmd 35440\nview 0x1009 size 60 20\nanatrace\n"
                                "window font 0x1009 \"DejaVu Sans Mono\" 30\nanatrace\n"
                                "window open 0x100b\nview 0x100b size 60 10\nanaview 0x100b\n"
                                "window font 0x100b \"DejaVu Sans Mono\" 30\nanaview 0x100b\ndebug end\n",
                         false);
  std::ofstream(f.dir / "transcript.txt") << r.out << r.err;
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const auto rows = [&](const std::string& text) {
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) n += line.rfind("| ", 0) == 0 || line == "|";
    return n;
  };
  const std::string before = after(r.out, "anatrace", r.out.find("> view 0x1009 size 60 20\n"));
  const std::string larger = after(r.out, "anatrace", r.out.find("> window font 0x1009 "));
  EXPECT_GT(rows(before), rows(larger)) << before << larger;
  EXPECT_GT(rows(larger), 0) << larger;
  const long long cells = stateNumber(after(r.out, "anaview 0x100b", r.out.find("> view 0x100b size 60 10\n")), "cells", 10);
  const long long fewer = stateNumber(after(r.out, "anaview 0x100b", r.out.find("> window font 0x100b ")), "cells", 10);
  EXPECT_GT(cells, fewer) << r.out;
  EXPECT_GT(fewer, 0) << r.out;
}

// The trace window as a person sees it, in both languages under Xvfb,
// with its pop-up menu, and the time measurement dialog; the pictures are
// kept for a look.
class TracePicture : public ::testing::TestWithParam<const char*> {};

TEST_P(TracePicture, AfterTenSteps) {
  if (!fs::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is missing";
  const std::string lang = GetParam();
  const std::string program = fortyNops();
  const RoadFixture f = prepareRoad("trace-picture-" + lang, program.c_str());
  const std::string locale = lang == "ja" ? "ja_JP.UTF-8" : "en_US.UTF-8";
  std::string steps;
  for (int i = 0; i < 10; ++i) steps += "cmdwin \"STEP\"\n";
  const fs::path shot = f.dir / ("trace-" + lang + ".png"), time = f.dir / ("time-" + lang + ".png"),
                 search = f.dir / ("search-" + lang + ".png"), beside = f.dir / ("trace-search-" + lang + ".png");
  const auto r = runRoad(f, road::openedSession(f) + "cmdwin \"ENABLE TRACE\"\n" + steps +
                                "dbgcmd 35440\nview 0x1009 move 0 0\nview 0x1009 size 70 14\nview 0x1009 focus\n"
                                "shot " + shot.string() + "\nview 0x1009 rclick 5 3\n"
                                "debdialog shot " + time.string() + "; text 3250; cancel\ndbgcmd 35611\n"
                                "dbgcmd 35445\nmodeless 8160 type 3380 1004; click 3385; shot " + search.string() + "\n"
                                "shot " + beside.string() + "\n",
                         true, {"LANG=" + locale, "LC_ALL=" + locale}, lang);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(shot)) << r.out;
  const std::string popup = after(r.out, "view 0x1009 rclick 5 3");
  EXPECT_NE(popup.find("item 35498 "), std::string::npos) << popup;
  EXPECT_NE(popup.find("item 35441 "), std::string::npos) << popup;
  // The time measurement dialog with the simulator's lines.
  EXPECT_TRUE(fs::exists(time)) << r.out;
  EXPECT_NE(r.out.find("debdialog 2221 "), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(search)) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Language, TracePicture, ::testing::Values("ja", "en"),
                         [](const auto& info) { return std::string(info.param); });

// The number after a word of a state line ("perline 816"), -1 without it.
long long stateNumber(const std::string& state, const std::string& word, int base = 10) {
  const size_t at = state.find(" " + word + " ");
  return at == std::string::npos ? -1 : std::stoll(state.substr(at + word.size() + 2), nullptr, base);
}

// The three analysis panes in the IDE through anaview and view: the
// coverage grid with its headings, typed digits (ESC keeps the top, eight
// move it), a dropped label and an unknown one, the thumb and the bottom;
// the real-time memory and RAM checker windows' state lines.
TEST(AnalysisWindows, AnalysisPanesThroughTheProbe) {
  const std::string program = fortyNops();
  const RoadFixture f = prepareRoad("cov-probe", program.c_str());
  const auto r = runRoad(f, road::openedSession(f) + "window open 0x100b\nview 0x100b size 60 10\nanaview 0x100b\n"
                                "view 0x100b click 0 3\nview 0x100b type \"00001\"\nview 0x100b key esc\nanaview 0x100b\n"
                                "view 0x100b click 0 3\nview 0x100b type \"00001000\"\nanaview 0x100b\n"
                                "view 0x100b drop 20 4 loop\nanaview 0x100b\nview 0x100b drop 20 4 nosuchlabel\n"
                                "view 0x100b scroll thumb 16384\nanaview 0x100b\nview 0x100b scroll bottom\nanaview 0x100b\n"
                                "view 0x100b rclick 10 5\nwindow open 0x100f\nanaview 0x100f\nwindow open 0x1014\n"
                                "anaview 0x1014\nview 0x1014 bars\nwindow close 0x100b\nanaview 0x100b\ndebug end\n",
                         false);
  EXPECT_EQ(r.status, 1) << r.out << r.err;  // the last anaview: the window is closed
  const size_t opened = r.out.find("> view 0x100b size 60 10\n");
  const std::string first = after(r.out, "anaview 0x100b", opened);
  EXPECT_EQ(first.rfind("cov unit 0 top 00000000 cells ", 0), 0u) << first;
  const long long cells = stateNumber(first, "cells"), perline = stateNumber(first, "perline");
  EXPECT_GT(cells, 1) << first;
  EXPECT_EQ(perline, cells * 16) << first;
  EXPECT_NE(first.find("| address  0123456789ABCDEF"), std::string::npos) << first;
  EXPECT_NE(first.find("\n| 00000000 "), std::string::npos) << first;
  const auto state = [&](const char* verb) {
    const std::string text = after(r.out, "anaview 0x100b", r.out.find(std::string("> ") + verb + "\n"));
    return text.substr(0, text.find('\n'));
  };
  EXPECT_EQ(stateNumber(state("view 0x100b key esc"), "top", 16), 0) << r.out;
  EXPECT_EQ(stateNumber(state("view 0x100b type \"00001000\""), "top", 16), 0x1000) << r.out;
  // loop: forty two-byte instructions after main.
  EXPECT_EQ(stateNumber(state("view 0x100b drop 20 4 loop"), "top", 16), 0x1050) << r.out;
  EXPECT_NE(after(r.out, "view 0x100b drop 20 4 nosuchlabel").find("box OK \"*** E4017S"), std::string::npos) << r.out;
  const long long thumb = stateNumber(state("view 0x100b scroll thumb 16384"), "top", 16);
  EXPECT_EQ((0x100000000ll - thumb) % perline, 0) << r.out;
  EXPECT_GT(thumb, 0xFFFF0000ll) << r.out;
  EXPECT_EQ(stateNumber(state("view 0x100b scroll bottom"), "top", 16), 0x100000000ll - perline) << r.out;
  EXPECT_NE(state("view 0x100b scroll bottom").find(" vbar 16384"), std::string::npos) << r.out;
  EXPECT_NE(after(r.out, "view 0x100b rclick 10 5").find("item 35780 \"Refresh\" enabled"), std::string::npos) << r.out;
  EXPECT_EQ(after(r.out, "anaview 0x100f").rfind("rmem area -1 top 00000000 format 1 ascii 1 units ", 0), 0u) << r.out;
  EXPECT_EQ(after(r.out, "anaview 0x1014").rfind("rchk logging 0 channels 0\n", 0), 0u) << r.out;
  EXPECT_EQ(after(r.out, "view 0x1014 bars").rfind("vbar ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("> anaview 0x100b\n! window not open"), std::string::npos) << r.out;
}

}  // namespace anaroad
