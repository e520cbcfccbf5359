// The edit-property sheet without a session: the page of each kind and
// its buttons, the variable page's data size codes, the source page with
// no source window, and the file page of a file on disk.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <string>

#include "kzdbgui/edit_property.h"
#include "kzui/dialog.h"

namespace {

TEST(EditPropertyTest, OnePageByKindAndTheDataSizeCodes) {
  struct Case {
    int kind;
    int pages;
    int pageId;
    bool closeOnly;
  };
  const Case cases[] = {{kPropSource, 1, 2124, false}, {kPropAbsolute, 1, 2125, true}, {kPropSymbol, 1, 2126, true},
                        {kPropVariable, 1, 2127, false}, {kPropModule, 1, 2128, true}, {5, 0, 0, false},
                        {kPropFile, 1, 2124, false}, {7, 0, 0, false}};
  for (const Case& c : cases) {
    CEditPropertySheet sheet(c.kind, 8148);
    ASSERT_EQ(sheet.page_count(), c.pages) << c.kind;
    EXPECT_EQ(sheet.m_bCloseOnly != 0, c.closeOnly) << c.kind;
    if (c.pages) {
      EXPECT_EQ(kzui::control_id(sheet.page(0)), c.pageId) << c.kind;
    }
    EXPECT_EQ(sheet.button(kzui::kIdCancel) == nullptr || !sheet.button(kzui::kIdCancel)->isVisibleTo(&sheet),
              c.closeOnly)
        << c.kind;
  }
  // Codes 0, 1, 2, 3, 5, 6 are the type indexes 0-5; any other code is 0.
  const int codes[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {5, 4}, {6, 5}, {7, 0}, {-1, 0}};
  for (const auto& c : codes) {
    CEditPropertyVariablePage page;
    page.SetType(c[0]);
    EXPECT_EQ(page.m_nType, c[1]) << c[0];
    EXPECT_EQ(page.GetType(), c[1] == 0 ? 0 : c[0]) << c[0];
  }
}

TEST(EditPropertyTest, SourceAndFilePages) {
  // No source window: the tab combo is disabled and OK changes nothing.
  {
    CEditPropertySheet sheet(kPropSource, 8148);
    kzui::push_modal_hook([](QDialog* d) {
      auto* tab = kzui::find_control_as<QComboBox>(d, 2706);
      ASSERT_NE(tab, nullptr);
      EXPECT_FALSE(tab->isEnabled());
      EXPECT_EQ(tab->count(), 2);
      EXPECT_EQ(tab->itemText(0), "D'4");
      EXPECT_EQ(tab->itemText(1), "D'8");
      d->accept();
    });
    EXPECT_EQ(sheet.do_modal(), kzui::kIdOk);
  }
  // The file page: name, directory and size of the caller's file.
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "prop-file";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "main.c") << std::string(300, 'x');
  CEditPropertySheet sheet(kPropFile, 8148);
  sheet.m_file.m_strFullPath = (dir / "main.c").string();
  kzui::push_modal_hook([](QDialog* d) { d->reject(); });
  sheet.do_modal();
  EXPECT_EQ(sheet.m_file.m_strFileName, "main.c");
  EXPECT_EQ(sheet.m_file.m_strDirectory, dir.string() + "/");
  EXPECT_EQ(sheet.m_file.m_strSize.rfind("300 ", 0), 0u) << sheet.m_file.m_strSize;
  EXPECT_FALSE(sheet.m_file.m_strTime.empty());
}

}  // namespace
