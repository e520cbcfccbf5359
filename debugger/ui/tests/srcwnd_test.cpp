// The source window's document without a session: the line index of the
// text (long lines split, line ends of both kinds, the width) and the
// window names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kzdbgui/srcwnd.h"
#include "kzsys/drives.h"

namespace {

TEST(SrcDocTest, LineIndexOfTheText) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<size_t> lengths;
    uint32_t width;
  };
  const std::vector<Case> cases = {
      {"empty file", "", {}, 9},
      {"one line without end", "abc", {3}, 12},
      {"line ends LF and CRLF", "a\r\nbb\n\nccc\n", {1, 2, 0, 3}, 12},
      {"a 5000-character line", std::string(5000, 'x') + "\nend\n", {2048, 2048, 904, 3}, 2048 + 9},
      {"longest line 100", std::string(100, 'y') + "\n" + std::string(7, 'z'), {100, 7}, 109},
  };
  for (const Case& c : cases) {
    CSrcDoc doc;
    doc.LoadText(c.text);
    ASSERT_EQ(doc.LineCount(), c.lengths.size()) << c.what;
    EXPECT_EQ(doc.LineWidth(), c.width) << c.what;
    for (size_t i = 0; i < c.lengths.size(); ++i)
      EXPECT_EQ(doc.GetLineText(uint32_t(i)).size(), c.lengths[i]) << c.what << " line " << i;
    EXPECT_EQ(doc.GetLineText(doc.LineCount()), "") << c.what;
  }
  CSrcDoc doc;
  doc.LoadText("first\nsecond\n");
  EXPECT_EQ(doc.GetLineText(0), "first");
  EXPECT_EQ(doc.GetLineText(1), "second");
  // A document without a view goes nowhere.
  EXPECT_EQ(doc.GoToLine(1, 0), 0);
  // Without debug information no line has code.
  TargetAddress a{};
  EXPECT_FALSE(doc.GetLineCode(0, &a));
  EXPECT_EQ(doc.GetRowFlags(0), 0u);
}

// A source in a folder with Japanese characters and a space, as the debug
// information of a program assembled here names it (its native UTF-8
// path), and in its stored form (CP932, "\\"): both read the file.
TEST(SrcDocTest, ReadsASourceByItsNativeAndItsStoredPath) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::current_path() / "srcdoc-私の 作業";
  fs::create_directories(dir);
  const std::string file = (dir / "main.asm").string();
  std::ofstream(file) << "; 測定\n\tNOP\n";
  const std::string stored = kzsys::from_native(file);
  ASSERT_NE(stored, file);
  for (const std::string& path : {file, stored}) {
    CSrcDoc doc;
    ASSERT_TRUE(doc.ReadFile(path)) << path;
    ASSERT_EQ(doc.LineCount(), 2u) << path;
    EXPECT_EQ(doc.GetLineText(1), "\tNOP") << path;
  }
}

}  // namespace
