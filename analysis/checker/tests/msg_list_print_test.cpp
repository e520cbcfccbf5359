// The message list's printed pages on a recording surface (one cell of 10
// units a byte, 20 a line, 254 dots an inch: a millimetre is 10 units):
// the heading, the page text, the rules, the rows cut at the printable
// width and the footer.
#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <filesystem>
#include <string>

#include "kzchk/app.h"
#include "kzchk/messages.h"
#include "kzchkui/frame.h"
#include "kzchkui/msg_list_view.h"
#include "kzprint/print.h"
#include "kzsettings/registry.h"
#include "kzsys/toolroot.h"

namespace msg_list_print_test {

QApplication& qt_app() {
  static int argc = 1;
  static char name[] = "kz_chkui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = qApp ? nullptr : new QApplication(argc, argv);
  (void)app;
  return *static_cast<QApplication*>(QApplication::instance());
}

TEST(MsgListPrint, PagesOfRowsCutAtThePrintableWidth) {
  qt_app();
  const std::filesystem::path dir = std::filesystem::current_path() / "msg_list_print";
  std::filesystem::remove_all(dir);
  kzsettings::Registry registry((dir / "reg").string());
  kzchk::CheckerApp app(registry, kzsys::tool_root(), (dir / "data").string());
  kzchkui::texts().Load(app.tool_root, false, &app);
  std::vector<kzchk::MessageRecord> rows;
  for (int i = 0; i < 100; ++i) rows.push_back({"a.c", std::to_string(i + 1), "E4001", "text", "C:\\s"});
  // 100 bytes joined: 75 fit the width of 750 units, 25 go on.
  rows.push_back({"long.c", "7", "W1002", std::string(79, 'x'), "C:\\s"});
  app.messages.AppendRecords(rows);
  kzchkui::CMsgListView view(app);
  kzprint::RecordingSurface s(1000, 1400, 10, 20, 254);
  // Margins 150, 100, 100, 200: 1100 units high, 55 lines, 48 for rows
  // below the heading's five and above the footer's two; 102 lines.
  ASSERT_EQ(view.Print(s), 3);
  const auto& l = s.lines;
  EXPECT_EQ(std::count(l.begin(), l.end(), "page"), 3);
  auto at = [&l](const std::string& line) { return std::find(l.begin(), l.end(), line) != l.end(); };
  // A text as the surface records it (backslashes doubled).
  auto rec = [](const std::string& t) {
    std::string out = "\"";
    for (char c : t) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out + "\"";
  };
  EXPECT_TRUE(at("rect 30 30 970 1370"));
  EXPECT_TRUE(at("emph 150 140 \"Message List\""));
  EXPECT_TRUE(at("emph 790 140 \"Page 1 of 3\""));  // right edge at 900
  EXPECT_TRUE(at("emph 790 140 \"Page 3 of 3\""));
  EXPECT_TRUE(at("rule 150 180 900"));
  EXPECT_TRUE(at("text 150 200 " + rec("a.c 1 E4001 text C:\\s")));
  EXPECT_TRUE(at("rule 150 1160 900"));
  EXPECT_TRUE(at("text 770 1180 \"C/C++ Checker\""));
  // The long row: the first 75 bytes, then the rest on the next line.
  const std::string joined = "long.c 7 W1002 " + std::string(79, 'x') + " C:\\s";
  EXPECT_TRUE(at("text 150 " + std::to_string(100 + (5 + 100 - 96) * 20) + " " + rec(joined.substr(0, 75))))
      << joined;
  EXPECT_TRUE(at("text 150 " + std::to_string(100 + (5 + 101 - 96) * 20) + " " + rec(joined.substr(75))));
  EXPECT_EQ(l.back(), "enddoc");

  // Pages 2 to 3 of the same: numbered as in the whole, the rows of page 2
  // first.
  kzprint::RecordingSurface part(1000, 1400, 10, 20, 254);
  ASSERT_EQ(view.Print(part, 2, 3), 3);
  EXPECT_EQ(std::count(part.lines.begin(), part.lines.end(), "page"), 2);
  EXPECT_EQ(std::find(part.lines.begin(), part.lines.end(), "emph 790 140 \"Page 1 of 3\""), part.lines.end());
  const auto first = std::find_if(part.lines.begin(), part.lines.end(),
                                  [](const std::string& line) { return line.rfind("text 150 200 ", 0) == 0; });
  ASSERT_NE(first, part.lines.end());
  EXPECT_EQ(*first, "text 150 200 " + rec("a.c 49 E4001 text C:\\s"));
  std::filesystem::remove_all(dir);
}

}  // namespace msg_list_print_test
