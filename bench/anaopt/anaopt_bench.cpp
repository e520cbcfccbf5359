// The measured side of bench/anaopt/run.
//   sets N DIR: N pseudo-random option sets (the generator peer.py repeats)
//     through BuildSwitches, the switch file text and file, a data-file
//     write and read in DIR; prints seconds, an FNV-1a hash of every text
//     and byte written, and the peak memory in KB.
//   dialog N: dialog 733 from command to shown and a family change, and a
//     plain Qt dialog with the same controls, best of N; prints four times
//     in milliseconds and the peak memory in KB.
//   sheets N DIR: the preprocessor sheet (740, then its page 741) over 200
//     include folders and 200 macros, and the option overview (742) from
//     button 992 of dialog 733, each beside a plain Qt dialog with the same
//     controls and rows, best of N; prints six times in milliseconds (sheet
//     shown, page change, overview shown, and the plain ones) and the peak
//     memory in KB.
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kzanalyser/compopt.h"
#include "kzanalyser/compopt_dialogs.h"
#include "kzanalyser/project.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "kzui/dialog.h"

using namespace kzanalyser;

namespace {

// Linear congruential generator over 64 bits: the unsigned product wraps by definition, so a seed
// gives the same sequence on every machine. The state steps first, then its top 31 bits are
// reduced modulo n, so r(5) yields 0 to 4 and n must not be 0. The low bits are skipped because
// with a power-of-two modulus they repeat after short periods.
struct Rng {
  uint64_t x;
  uint32_t operator()(uint32_t n) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>((x >> 33) % n);
  }
};

// Fills one option set from the shared generator. Each r() call moves its state, so the order of
// the assignments is part of the test data: a draw added, dropped or moved here changes the values
// after it, in this set and the following ones, and with them the printed hash. The peer has to
// make the same draws in the same order.
CCompOptSet make_set(Rng& r, int family) {
  CCompOptSet s(family);
  for (int32_t* f : {&s.warningLevel}) *f = static_cast<int32_t>(r(5));
  s.optimizeLevel = static_cast<int32_t>(r(7));
  for (int32_t* f : {&s.execMode, &s.debugInfo, &s.defaultOptionFile, &s.stackInfo, &s.language, &s.signChar,
                     &s.signBit})
    *f = static_cast<int32_t>(r(2));
  s.langLevel = static_cast<int32_t>(r(3));
  for (int32_t* f : {&s.intLib, &s.volatileOpt, &s.itron, &s.cComment, &s.asmList, &s.sortVars, &s.autoInstantiation})
    *f = static_cast<int32_t>(r(2));
  s.templateMode = static_cast<int32_t>(r(4));
  s.oldForInit = static_cast<int32_t>(r(2));
  s.alternativeTokens = static_cast<int32_t>(r(2));
  s.vtblMode = static_cast<int32_t>(r(3));
  s.divergenceLabel = static_cast<int32_t>(r(2));
  s.align = static_cast<int32_t>(r(4));
  s.boundary = static_cast<int32_t>(r(2));
  s.splitSection = static_cast<int32_t>(r(2));
  s.commentIn = static_cast<int32_t>(r(2));
  s.cppComment = static_cast<int32_t>(r(2));
  // The count is drawn once, ahead of the loop; r(4) in the loop condition would draw again on
  // each pass. A count of 2 with the draws 17 and 503 gives "-o17 -o503", and a count of 0 adds
  // nothing.
  const uint32_t words = r(4);
  for (uint32_t i = 0; i < words; ++i) s.otherOptions += (i ? " -o" : "-o") + std::to_string(r(1000));
  static const char* const kinds[] = {"CODE", "INIT", "CONST", "DATA", "IO"};
  static const char* const types[] = {"CODE", "CONST", "DATA", "IO"};
  // ANSI sets get five fixed sections and draw nothing here, so they use up fewer numbers than the
  // other families. The last value of each row is the index of its type in the types table: "DATA"
  // is 2, and INIT, which is no type of its own, uses it too.
  if (family == kKindANSI) {
    s.sections = {{"CODE", "CODE", "CODE", std::nullopt, 0}, {"INIT", "INIT", "DATA", std::nullopt, 2},
                  {"CONST", "CONST", "CONST", std::nullopt, 1}, {"DATA", "DATA", "DATA", std::nullopt, 2},
                  {"IO", "IO", "IO", std::nullopt, 3}};
  } else {
    for (const char* k : kinds) {
      CCompOptSection sec;
      sec.kind = k;
      // Three sections in four get a name, and one in two an address below. When either is left
      // out its inner draw is not made, so a section costs between three and five draws.
      if (r(4) != 0) sec.name = "S" + std::to_string(r(100));
      // One draw sets both the number and the text, which keeps them in agreement: 1 gives
      // "CONST", 3 gives "IO".
      sec.type = static_cast<uint8_t>(r(4));
      sec.type_text = types[sec.type];
      if (r(2)) sec.address = std::to_string(r(65536));
      s.sections.push_back(sec);
    }
  }
  // Seven levels match the range of optimizeLevel, 0 to 6, so the level drawn above has an entry.
  // With 50 names for each level a set carries 350 function names, the bulk of its data.
  for (int i = 0; i < 7; ++i) {
    CCompOptLevel l(family, i);
    for (int32_t* f : {&l.codeAddress, &l.dataAddress}) *f = static_cast<int32_t>(r(2));
    l.staticData = static_cast<int32_t>(r(3));
    for (int32_t* f : {&l.param, &l.floating, &l.eopt, &l.alias, &l.schedule, &l.gs, &l.unroll, &l.inlineStdFunc,
                       &l.inlineFunc, &l.inlineAllFunc, &l.inlineLine})
      *f = static_cast<int32_t>(r(2));
    l.specifyLine = static_cast<int32_t>(r(1000));
    l.predicate = static_cast<int32_t>(r(2));
    l.swpl = static_cast<int32_t>(r(2));
    l.ne = static_cast<int32_t>(r(3));
    for (int f = 0; f < 50; ++f) l.functions.push_back("fn" + std::to_string(r(100000)));
    s.levels.push_back(std::move(l));
  }
  return s;
}

// 32-bit FNV-1a: each byte is xored in before the multiplication, and the product wraps at 32
// bits. The loop takes unsigned char because a signed byte above 0x7f would be sign-extended and
// change the upper bits as well.
struct Fnv {
  uint32_t h = 2166136261u;
  void add(const std::string& t) {
    for (unsigned char c : t) h = (h ^ c) * 16777619u;
  }
};

// Linux reports ru_maxrss in kilobytes. It is the high-water mark of the whole process and never
// falls, so in the Qt modes it covers the measured dialogs and the plain ones together.
long peak_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Takes each set through switch building, writing and reading back, and ends with 1 at the first
// step that fails. The timed span starts before make_set, so generating the input counts as work
// too.
int sets(int n, const std::string& dir) {
  AnaProjectApp app;
  app.folder = kzsys::from_native(dir);
  // One generator runs through all the sets, so set i depends on every set before it, and the hash
  // can only be compared between runs with the same N.
  Rng r{12345};
  Fnv hash;
  const int families[] = {kKindKZ, kKindKZV, kKindANSI};
  // Only the work is timed; the hash that checks it against the peer is not.
  double work = 0;
  for (int i = 0; i < n; ++i) {
    const auto start = std::chrono::steady_clock::now();
    // The families take turns: set 0 is kKindKZ, set 1 kKindKZV, set 2 kKindANSI, and set 3 starts
    // again with kKindKZ.
    CCompOptSet s = make_set(r, families[i % 3]);
    s.project = &app;
    s.dataFilePath = app.folder + "\\data.opt";
    std::string text;
    // The comma operator drops the result of fprintf and returns 1, which main passes on as the
    // exit status.
    if (!s.BuildSwitches(text, true)) return std::fprintf(stderr, "switch file not written\n"), 1;
    if (!s.WriteDataFile()) return std::fprintf(stderr, "data file not written\n"), 1;
    // A fresh set reads the file just written. It is given the family, path and sections of the
    // writer first; the other options keep their constructed values until ReadDataFile runs.
    CCompOptSet back(s.family);
    back.project = &app;
    back.dataFilePath = s.dataFilePath;
    back.sections = s.sections;
    if (!back.ReadDataFile()) return std::fprintf(stderr, "data file %d did not read back\n", i), 1;
    work += seconds_since(start);
    const std::string bytes = back.EncodeDataFile();
    // The round trip is checked on the encoded bytes, which must be equal, so whatever
    // EncodeDataFile writes has to survive the reading.
    if (bytes != s.EncodeDataFile()) return std::fprintf(stderr, "data file %d read back otherwise\n", i), 1;
    // The three texts enter one running hash with no separator, so their order counts and the peer
    // must add them in the same order.
    hash.add(text);
    hash.add(CCompOptSet::SwitchFileText(text));
    hash.add(bytes);
  }
  std::printf("%.4f %08x %ld\n", work, hash.h, peak_kb());
  return 0;
}

// The same controls in a plain dialog, and its family change: both lists
// refilled and the values set.
struct PlainDialog : QDialog {
  QComboBox *family, *chip, *cpu, *level, *exec, *warning, *lang;
  QCheckBox *debug, *stack, *file;
  QPlainTextEdit* other;
  PlainDialog() {
    auto* g = new QGridLayout(this);
    family = new QComboBox(this);
    family->addItems({"KZ (ccdrive)", "KZ-V (ccdrive817)", "ANSI"});
    chip = new QComboBox(this);
    chip->setEditable(true);
    cpu = new QComboBox(this);
    level = new QComboBox(this);
    level->addItems({"0", "1", "2", "3", "4", "Z", "P"});
    exec = new QComboBox(this);
    exec->addItems({"Preprocessed source (-P)", "Assembly source (-S)"});
    warning = new QComboBox(this);
    warning->addItems({"0", "1", "2", "3", "4"});
    lang = new QComboBox(this);
    lang->addItems({"SJIS", "ASCII"});
    int row = 0;
    debug = new QCheckBox("d", this);
    stack = new QCheckBox("s", this);
    file = new QCheckBox("f", this);
    // The twelve labelled controls take rows 0 to 11, the text field row 12 across both columns,
    // and the eight buttons rows 13 to 20. Widgets made with this as parent belong to the dialog,
    // so deleting it frees them, the unnamed ones included.
    for (QWidget* w : std::initializer_list<QWidget*>{family, lang, chip, cpu, new QComboBox(this), new QCheckBox(this),
                                                      level, exec, warning, debug, stack, file}) {
      g->addWidget(new QLabel("Label:", this), row, 0);
      g->addWidget(w, row++, 1);
    }
    other = new QPlainTextEdit(this);
    g->addWidget(other, row++, 0, 1, 2);
    for (const char* t : {"Preprocessor...", "Language...", "Optimisation details...", "Output sections...",
                          "Overview...", "Help", "OK", "Cancel"})
      g->addWidget(new QPushButton(t, this), row++, 0);
  }
  // What the family change of 733 does to the controls: the old values
  // read, the lists refilled, every value shown anew.
  void change(const CompilerOptionSet& b) {
    // The text is fetched and converted only so that its cost is in the measurement; the cast
    // keeps the compiler from warning about the unused value.
    std::string keep = other->toPlainText().toStdString();
    (void)keep;
    // Without the clearing, a second call would append to the lists and the refill would grow from
    // call to call.
    chip->clear();
    cpu->clear();
    for (const std::string& c : b.CpuList) chip->addItem(QString::fromStdString(c));
    for (const std::string& c : b.ChipList) cpu->addItem(QString::fromStdString(c));
    chip->setCurrentIndex(0);
    cpu->setCurrentIndex(0);
    level->setCurrentIndex(2);
    exec->setCurrentIndex(1);
    warning->setCurrentIndex(1);
    lang->setCurrentIndex(1);
    debug->setChecked(false);
    stack->setChecked(true);
    file->setChecked(true);
    other->setPlainText(QString());
  }
};

// Measures dialog 733 and its plain counterpart in the same process, one after the other in each
// round, and keeps the smallest of each time so that a disturbed round does not count.
int dialog(int n, const std::string& dir) {
  // A platform chosen by the caller is kept; otherwise the run needs no display. Qt picks its
  // platform when QApplication is constructed, so this has to come first.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
  // locals declared before it. The name is a writable array because argv holds char*, not const
  // char*.
  int argc = 1;
  char name[] = "anaopt_bench";
  char* argv[] = {name, nullptr};
  QApplication qt(argc, argv);
  AnaProjectApp app;
  app.folder = kzsys::from_native(dir);
  for (int k : {0, 3, 4}) app.project.sets[k] = DefaultOptionSet(k, false);
  struct Quiet : AnaPrompts {
    // Answers every prompt with 1 and shows no box, so the run never waits for a user.
    int Box(int, int, const std::string&) override { return 1; }
  } quiet;
  AnaOptionSets option_sets;
  option_sets.LoadFromProject(app, quiet);
  AnaState state;
  CompOptDialogContext ctx;
  ctx.app = &app;
  ctx.sets = &option_sets;
  ctx.state = &state;
  ctx.prompts = &quiet;
  double show = 1e9, change = 1e9, plain_show = 1e9, plain_change = 1e9;
  for (int i = 0; i < n; ++i) {
    std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now(), shown{}, changed{};
    // The hook has to be in place before the command below, since it runs while the dialog is up
    // and also ends it. It captures by reference and leaves the time of showing in shown, which is
    // read after the command has returned.
    kzui::push_modal_hook_for(733, [&](QDialog* d) {
      shown = std::chrono::steady_clock::now();
      auto* f = kzui::find_control_as<QComboBox>(d, 1170);
      const auto c0 = std::chrono::steady_clock::now();
      f->setCurrentIndex(1);
      // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex, so
      // the signal is sent by hand to reach a handler connected to it.
      emit f->activated(1);
      changed = std::chrono::steady_clock::now();
      change = std::min(change, std::chrono::duration<double, std::milli>(changed - c0).count());
      d->done(kzui::kIdCancel);
    });
    RunCompilerOptionCommand(nullptr, ctx, state);
    show = std::min(show, std::chrono::duration<double, std::milli>(shown - t0).count());

    const auto p0 = std::chrono::steady_clock::now();
    auto* plain = new PlainDialog;
    plain->show();
    // Delivers the pending show, layout and paint events inside the timed span; show() alone would
    // leave part of the work queued.
    QApplication::processEvents();
    plain_show = std::min(plain_show, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - p0).count());
    const auto p1 = std::chrono::steady_clock::now();
    plain->change(app.project.sets[4]);
    plain_change = std::min(plain_change, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - p1).count());
    delete plain;
  }
  std::printf("%.3f %.3f %.3f %.3f %ld\n", show, plain_show, change, plain_change, peak_kb());
  return 0;
}

// The sheet's controls in a plain dialog: two tabs, each a list of the
// same rows with an edit field and its buttons.
struct PlainSheet : QDialog {
  QTabWidget* tabs;
  explicit PlainSheet(const CompilerOptionSet& b) {
    auto* g = new QGridLayout(this);
    tabs = new QTabWidget(this);
    // The loop goes over pointers, so comparing addresses further down tells which list is at hand
    // and picks the tab's title. Both pages are built alike: the list spans rows 0 to 4 beside its
    // five buttons, with the edit field and the check box below.
    for (const std::vector<std::string>* rows : {&b.IncludePaths, &b.Macros}) {
      auto* page = new QWidget;
      auto* pg = new QGridLayout(page);
      auto* list = new QListWidget(page);
      for (const std::string& r : *rows) list->addItem(QString::fromStdString(r));
      list->setCurrentRow(0);
      pg->addWidget(list, 0, 0, 5, 1);
      pg->addWidget(new QLineEdit(page), 5, 0);
      int row = 0;
      for (const char* t : {"Add", "Replace", "Delete", "Up", "Down"}) pg->addWidget(new QPushButton(t, page), row++, 1);
      pg->addWidget(new QCheckBox("C++ comments", page), 6, 0);
      tabs->addTab(page, rows == &b.IncludePaths ? "Include" : "Define");
    }
    g->addWidget(tabs, 0, 0, 1, 3);
    // The tab widget is already item one of the layout, so count() - 1 is 0, 1 and 2 in turn and
    // the buttons stand side by side in row 1.
    for (const char* t : {"OK", "Cancel", "Help"}) g->addWidget(new QPushButton(t, this), 1, g->count() - 1);
  }
};

// The overview's controls in a plain dialog (a category box, the item list
// with as many rows, the value and the command line, help and close).
struct PlainOverview : QDialog {
  explicit PlainOverview(const std::vector<int>& rows) {
    auto* g = new QGridLayout(this);
    auto* cat = new QComboBox(this);
    cat->addItems({"General", "Preprocessor", "C language", "Optimisation details", "Output"});
    g->addWidget(new QLabel("&Category:", this), 0, 0);
    g->addWidget(cat, 0, 1);
    auto* list = new QListWidget(this);
    list->setMinimumSize(220, 220);
    // Only the first count is used, the rows of the first list found in the real overview. With no
    // count the list stays empty.
    for (int i = 0; i < (rows.empty() ? 0 : rows[0]); ++i) list->addItem(QString("Option entry %1").arg(i));
    list->setCurrentRow(0);
    g->addWidget(list, 1, 0, 1, 2);
    auto* value = new QPlainTextEdit(this);
    value->setReadOnly(true);
    value->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    value->setMinimumWidth(260);
    value->setPlainText("-cpu=KZ400");
    g->addWidget(new QLabel("Value:", this), 0, 2);
    g->addWidget(value, 1, 2);
    g->addWidget(new QLabel("Command line:", this), 2, 0, 1, 3);
    auto* command = new QPlainTextEdit("ccdrive -cpu=KZ400 -O3 -K SPEED", this);
    command->setReadOnly(true);
    command->setFixedHeight(60);
    g->addWidget(command, 3, 0, 1, 3);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QPushButton("&Help", this));
    bottom->addStretch();
    bottom->addWidget(new QPushButton("Close", this));
    g->addLayout(bottom, 4, 0, 1, 3);
  }
};

int sheets(int n, const std::string& dir) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int argc = 1;
  char name[] = "anaopt_bench";
  char* argv[] = {name, nullptr};
  QApplication qt(argc, argv);
  struct Quiet : AnaPrompts {
    int Box(int, int, const std::string&) override { return 1; }
  } quiet;
  CompilerOptionSet block = DefaultOptionSet(0, false);
  // Adds 200 folders and 200 macros to whatever the default set holds, the last macro being
  // "MACRO_199=199". The same block later fills PlainSheet, so both sides show equal rows.
  for (int i = 0; i < 200; ++i) {
    block.IncludePaths.push_back("C:\\work\\include\\folder" + std::to_string(i));
    block.Macros.push_back("MACRO_" + std::to_string(i) + "=" + std::to_string(i));
  }
  PreproSheetContext pctx;
  pctx.block = &block;
  pctx.prompts = &quiet;
  AnaProjectApp app;
  app.folder = kzsys::from_native(dir);
  for (int k : {0, 3, 4}) app.project.sets[k] = DefaultOptionSet(k, false);
  AnaOptionSets option_sets;
  option_sets.LoadFromProject(app, quiet);
  AnaState state;
  CompOptDialogContext ctx;
  ctx.app = &app;
  ctx.sets = &option_sets;
  ctx.state = &state;
  ctx.prompts = &quiet;
  using ms = std::chrono::duration<double, std::milli>;
  double sheet = 1e9, page = 1e9, overview = 1e9, plain_sheet = 1e9, plain_page = 1e9, plain_overview = 1e9;
  std::vector<int> overview_rows;
  for (int i = 0; i < n; ++i) {
    std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now(), shown{};
    kzui::push_modal_hook([&](QDialog* d) {
      shown = std::chrono::steady_clock::now();
      // The second page (741) made current and shown.
      auto* tabs = d->findChild<QTabWidget*>();
      const auto p0 = std::chrono::steady_clock::now();
      // Switching the tab only queues part of the work, so the events are processed before the
      // clock is read. The plain sheet's page change is timed in the same way.
      if (tabs) tabs->setCurrentIndex(1);
      QApplication::processEvents();
      page = std::min(page, ms(std::chrono::steady_clock::now() - p0).count());
      d->reject();
    });
    RunProjectPreproSheet(nullptr, pctx);
    // Ends at the moment the hook was entered, so the page change made inside it is not part of
    // the sheet's time.
    sheet = std::min(sheet, ms(shown - t0).count());

    kzui::push_modal_hook_for(733, [&](QDialog* d) {
      auto* b = kzui::find_control_as<QPushButton>(d, 992);
      const auto o0 = std::chrono::steady_clock::now();
      if (b) b->click();
      QApplication::processEvents();
      overview = std::min(overview, ms(std::chrono::steady_clock::now() - o0).count());
      // The overview's rows, for the plain dialog.
      if (overview_rows.empty()) {
        QWidget* o = d->findChild<QWidget*>("742");
        for (QWidget* w : QApplication::topLevelWidgets())
          if (!o && w->objectName() == "742") o = w;
        if (o)
          for (QListWidget* l : o->findChildren<QListWidget*>()) overview_rows.push_back(l->count());
      }
      d->done(kzui::kIdCancel);
    });
    RunCompilerOptionCommand(nullptr, ctx, state);

    // The plain sheet is built after the command has returned, and deleted only once both of its
    // times are taken, so its destruction is not measured.
    const auto q0 = std::chrono::steady_clock::now();
    auto* plain = new PlainSheet(block);
    plain->show();
    QApplication::processEvents();
    plain_sheet = std::min(plain_sheet, ms(std::chrono::steady_clock::now() - q0).count());
    const auto q1 = std::chrono::steady_clock::now();
    plain->tabs->setCurrentIndex(1);
    QApplication::processEvents();
    plain_page = std::min(plain_page, ms(std::chrono::steady_clock::now() - q1).count());
    delete plain;
    const auto q2 = std::chrono::steady_clock::now();
    auto* plain_o = new PlainOverview(overview_rows);
    plain_o->show();
    QApplication::processEvents();
    plain_overview = std::min(plain_overview, ms(std::chrono::steady_clock::now() - q2).count());
    delete plain_o;
  }
  std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %ld\n", sheet, page, overview, plain_sheet, plain_page, plain_overview,
              peak_kb());
  return 0;
}

}  // namespace

// Each mode needs exactly three arguments; anything else prints the usage and ends with 2, apart
// from the 1 of a failed run.
int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "sheets") return sheets(std::atoi(argv[2]), argv[3]);
  if (argc == 4 && std::string(argv[1]) == "sets") return sets(std::atoi(argv[2]), argv[3]);
  if (argc == 4 && std::string(argv[1]) == "dialog") return dialog(std::atoi(argv[2]), argv[3]);
  std::fprintf(stderr, "usage: anaopt_bench sets N DIR | dialog N DIR | sheets N DIR\n");
  return 2;
}
