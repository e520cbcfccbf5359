// The measured sides of bench/anaopt/editors: keyword files written and
// read again (the peer is editors_peer.py), the internal editor opening a
// long file with its settings applied beside the editor control alone, and
// dialog 761 with many editors beside a plain dialog with a QTreeWidget of
// as many rows. Prints the seconds of the measured part.
#include <QApplication>
#include <QDialog>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kzanaexted/ext_editor_dlg.h"
#include "kzanaintedit/editor_view.h"
#include "kzanaintedit/keyword_files.h"
#include "kzanalyser/yiied2.h"
#include "kzui/automation.h"
#include "kzui/dialog.h"

namespace {

using clock_type = std::chrono::steady_clock;
// Seconds since t on the steady clock, which does not jump when the system time is set.
double since(clock_type::time_point t) { return std::chrono::duration<double>(clock_type::now() - t).count(); }

// Times whole rounds of saving and loading, the copy of the word list included. Each round starts
// from the same unsorted words, whatever the calls did to the list before.
int keywords(int n, const std::string& path, int rounds) {
  const std::string header = "[YiiEd EXTENDED KEYWORD_FILE]";
  std::vector<std::string> words;
  // Stepping by the prime 7919 modulo n visits every number once, out of order, unless n is a
  // multiple of 7919: for n = 10 the words end in 0, 9, 8, 7 and so on.
  for (int i = 0; i < n; ++i) words.push_back("keyword_" + std::to_string((i * 7919) % n));
  const auto t = clock_type::now();
  size_t got = 0;
  for (int r = 0; r < rounds; ++r) {
    std::vector<std::string> list = words;
    if (!kzanaintedit::SaveKeywordFile(path, header, list)) return 1;
    if (!kzanaintedit::LoadKeywordFile(path, header, list)) return 1;
    got += list.size();
  }
  std::printf("%.4f\n", since(t));
  // Every load must return exactly n words, so 1000 words in 5 rounds must add up to 5000. A list
  // that kept its old words as well would fail here, after the time has been printed.
  return got == static_cast<size_t>(n) * rounds ? 0 : 1;
}

// The host stores the addresses of rec and user, so both are declared ahead of it and outlive the
// documents and the view. Setup stays outside the clock, and both branches use 800 by 600 so that
// they lay out the same area.
int editor(bool with_view, const std::string& file, const std::string& given_root) {
  const std::string root = std::filesystem::absolute(given_root).lexically_normal().string();
  kzanalyser::IntEditorSettings rec;
  std::string user = root + "/lib/FuncDefKWFileEx.txt";
  kzanaintedit::IntEditorViewHost host;
  host.settings = &rec;
  host.tool_root = root;
  host.user_func_file = &user;
  // Registered once before the clock starts.
  if (kzui::call_registration(root + "/bin/editctl.so", false) != kzui::kSOk) return 1;
  // The keyword files as the start-up leaves them: without them the view's
  // control stops on its modal box for a missing file, which nobody
  // answers here.
  for (int k = 0; k < 5; ++k)
    if (kzanaintedit::CreateKeywordFile(kzanaintedit::UserKeywordFilePath(kzanaintedit::KeywordFileName(k)),
                                        "[YiiEd EXTENDED KEYWORD_FILE]", kzanaintedit::DefaultKeywords(k)) < 0)
      return 1;
  const auto t = clock_type::now();
  if (with_view) {
    kzanaintedit::CIntEditorDocs docs(host);
    kzanaintedit::CIntEditorView* v = docs.OpenDocument(file);
    if (!v) return 1;
    v->resize(800, 600);
    v->show();
    QApplication::processEvents();
    std::printf("%.4f\n", since(t));
    // Deleted while docs is still alive, and after the time is printed, so closing is not
    // measured.
    delete v;
  } else {
    // Declared before the control, so the control is destroyed first and its parent window after
    // it.
    QWidget parent;
    kzanalyser::CYiiEd2 ed;
    if (!ed.Create(&parent, 851, QRect(0, 0, 800, 600))) return 1;
    ed.LoadFile(file, int16_t{4}, false);
    parent.resize(800, 600);
    parent.show();
    QApplication::processEvents();
    std::printf("%.4f\n", since(t));
  }
  return 0;
}

// Prints the total for all rounds, not the best one. Building and destroying the dialog count on
// both sides, while filling the list does not.
int dialog(bool ours, int n, int rounds) {
  kzexted::CExtEditorList list;
  for (int i = 0; i < n; ++i)
    list.AddEntry("editor " + std::to_string(i), "/usr/bin/editor" + std::to_string(i), "/tmp", "+%l %f");
  list.Num = n;
  list.Use = 1;
  const auto t = clock_type::now();
  for (int r = 0; r < rounds; ++r) {
    if (ours) {
      // The function passed in turns an id into its number as text, so no string table is needed
      // for the labels.
      kzexted::CExtEditorDlg d(nullptr, list, [](int id) { return QString::number(id); });
      d.PresetFromList();
      // do_modal blocks until the dialog is ended, so the hook that ends it must be pushed first,
      // and again in each round. It processes the events before closing so that drawing is part of
      // the time.
      kzui::push_modal_hook([&d](QDialog*) {
        QApplication::processEvents();
        d.done(kzui::kIdCancel);
      });
      d.do_modal();
    } else {
      QDialog d;
      auto* layout = new QVBoxLayout(&d);
      auto* tree = new QTreeWidget(&d);
      tree->setColumnCount(2);
      tree->setHeaderLabels({"Name", "Command line"});
      for (int i = 0; i < n; ++i)
        tree->addTopLevelItem(new QTreeWidgetItem({"editor " + QString::number(i), "+LineNumber \"FileName\""}));
      layout->addWidget(tree);
      d.show();
      QApplication::processEvents();
      d.done(0);
    }
  }
  std::printf("%.4f\n", since(t));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 leaves a value set by the caller alone. The call stands before
  // QApplication because the platform is chosen in its constructor.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qt(argc, argv);
  if (argc == 5 && !std::strcmp(argv[1], "keywords")) return keywords(std::atoi(argv[2]), argv[3], std::atoi(argv[4]));
  // Any word other than "view" selects the control alone, and in the dialog mode any word other
  // than "ours" selects the plain dialog.
  if (argc == 5 && !std::strcmp(argv[1], "editor")) return editor(!std::strcmp(argv[2], "view"), argv[3], argv[4]);
  if (argc == 5 && !std::strcmp(argv[1], "dialog"))
    return dialog(!std::strcmp(argv[2], "ours"), std::atoi(argv[3]), std::atoi(argv[4]));
  std::fprintf(stderr,
               "usage: anaopt_editors_bench keywords N FILE ROUNDS | editor view|control FILE ROOT | dialog "
               "ours|plain N ROUNDS\n");
  return 2;
}
