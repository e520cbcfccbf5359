// The probe's report over the property sheet (ideprobe's verbs).
#include "bars/propsheet.h"
#include <sys/stat.h>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include "cmnmod.h"
#include "editor/find.h"
#include "kzsys/module.h"
#include "kzui/dialog.h"
#include "kzui/frame.h"
#include "kzui/services.h"

using namespace kzcmn;

// The sheet for test drivers: its caption and fields, one "ID TEXT" line
// each. With a path the sheet is shown for that file as the active
// document with tab size 4; with a tab text as well, that is typed into
// 4450 and the sheet closed with `how` ("ok" or "close"), the tab size
// given to the document reported as "settab N".
CMN_API const char* CmnPropertyReport(const char* path, const char* tab, const char* how) {
  static std::string r;
  struct Fixed : ActiveFileAccess {
    std::string path;
    int32_t given = -1;
    bool active_path(std::string& p) override { return p = path, true; }
    int32_t tab_size() override { return 4; }
    void set_tab_size(int32_t n) override { given = n; }
  } fixed;
  if (path) {
    fixed.path = path;
    set_active_file_access(&fixed);
  }
  {
    CPropSheet sheet(nullptr);
    r = "caption " + kzui::qstring_to_cp932(sheet.windowTitle()) + "\n4447 " +
        kzui::qstring_to_cp932(sheet.name()->text()) + "\n4448 " + kzui::qstring_to_cp932(sheet.size()->text()) +
        "\n4449 " + (sheet.time()->text().isEmpty() ? "" : "(time)") + "\n4450 " +
        kzui::qstring_to_cp932(sheet.tab()->text());
    if (tab && how) {
      sheet.tab()->setText(QString::fromLatin1(tab));
      sheet.done(std::string(how) == "ok" ? kzui::kIdOk : kzui::kIdCancel);
      r += "\nsettab " + std::to_string(fixed.given);
    }
  }
  if (path) set_active_file_access(nullptr);
  return r.c_str();
}
