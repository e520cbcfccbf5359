// The option overview (742): every option of the family the compiler
// option dialog edits, by category, its value in words, and the command
// line; modeless beside its owner, it edits nothing.
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <map>

#include "kzanalyser/compopt_dialogs.h"
#include "kzanalyser/project.h"
#include "kzsys/drives.h"
#include "kzui/services.h"
#include "kzui/strings.h"
#include "widgets.h"

namespace kzanalyser {

using namespace optdlg;

namespace {

// These five are control ids: build() attaches them to the widgets and every later method finds
// its widget again through them, so a widget built without its id would be out of reach of the
// lookups.
constexpr int kCategory = 1098, kCommand = 1099, kItems = 1100, kValue = 1101, kHelpButton = 1031;
// Text ids rather than control ids; they go through T() like the numbers used in Items().
constexpr int kOn = 2474, kOff = 2461, kNotGiven = 2462;

// The texts of the overview when the program's table has none.
struct Fallback {
  // Must equal the number passed to T(), since the lookup goes by id alone.
  int id;
  const char *en, *ja;
};
// Holds the ids that Items() and ShowOverview() pass to T(). An id found neither here nor in the
// owner's table gives an empty string, so a new option line needs its label and its value words
// entered here in both languages.
const Fallback kFallback[] = {
    {2474, "On", "オン"}, {2461, "Off", "オフ"}, {2462, "(not given)", "(指定なし)"},
    {2535, "Message language", "メッセージ言語"}, {2536, "SJIS", "SJIS"}, {2537, "ASCII", "ASCII"},
    {2396, "Output", "出力"}, {2437, "Assembly source (-S)", "アセンブリソース (-S)"},
    {2465, "Preprocessed source (-P)", "前処理結果 (-P)"}, {2394, "Optimisation level", "最適化レベル"},
    {2533, "0", "0"}, {2452, "1", "1"}, {2453, "2", "2"}, {2454, "3", "3"}, {2455, "4", "4"}, {2456, "5", "5"},
    {2457, "6", "6"}, {2458, "7", "7"}, {2459, "8", "8"}, {2467, "Z (size)", "Z (サイズ)"}, {2469, "P (speed)", "P (速度)"},
    {2398, "Warning level", "警告レベル"}, {2871, "CPU", "CPU"}, {2390, "Chip", "チップ"},
    {2391, "Debug information", "デバッグ情報"}, {2392, "Default option file", "デフォルトオプションファイル"},
    {2397, "Stack information", "スタック情報"}, {2395, "Other options", "その他のオプション"},
    {2426, "Nested comments", "コメントのネスト"}, {2427, "Include folders", "インクルードフォルダ"},
    {2428, "Macros", "マクロ"}, {2708, "// comments", "// コメント"},
    {2383, "Plain char", "char の符号"}, {2384, "Plain bit fields", "ビットフィールドの符号"},
    {2466, "Signed", "符号付き"}, {2473, "Unsigned", "符号なし"}, {2386, "Language level", "言語レベル"},
    {2449, "C++", "C++"}, {2450, "Strict C++", "厳密な C++"}, {2385, "Integer library", "整数ライブラリ"},
    {2388, "volatile optimisation", "volatile の最適化"}, {2387, "ITRON", "ITRON"},
    {2402, "Code addresses", "コードアドレス"}, {2404, "Data addresses", "データアドレス"},
    {2411, "Static data", "静的データ"}, {2408, "Parameters", "引数"}, {2403, "Floating point", "浮動小数点"},
    {2405, "Extended optimisation", "拡張最適化"}, {2840, "Alias analysis", "エイリアス解析"},
    {2407, "Scheduling", "スケジューリング"}, {2795, "Instruction scheduling", "命令スケジューリング"},
    {2796, "Global scheduling", "グローバルスケジューリング"}, {2412, "Loop unrolling", "ループ展開"},
    {2406, "Inline standard functions", "標準関数のインライン展開"}, {2409, "Inline functions", "関数のインライン展開"},
    {2401, "Inline all functions", "全関数のインライン展開"}, {2410, "Inline line limit", "インライン展開の行数"},
    {2798, "Predicates", "述語化"}, {2799, "Software pipelining", "ソフトウェアパイプライン"},
    {2800, "Expansion", "展開"}, {2432, "Absolute", "絶対"}, {2430, "Relative", "相対"},
    {2429, "Normal", "通常"}, {2433, "Near", "ニア"}, {2824, "Default", "デフォルト"},
    {2444, "In registers", "レジスタ渡し"}, {2472, "On the stack", "スタック渡し"},
    {2445, "Hardware", "ハードウェア"}, {2442, "Software", "ソフトウェア"},
    {2816, "None", "なし"}, {2817, "Partial", "部分"}, {2818, "Full", "全部"},
    {2423, "C source in the output", "C ソースの出力"}, {2424, "Assembly list", "アセンブルリスト"},
    {2808, "Sorted variables", "変数の整列"}, {2841, "Automatic instantiation", "自動インスタンス化"},
    {2842, "Template instantiation", "テンプレートのインスタンス化"}, {2843, "Old for-init scope", "旧形式の for 初期化"},
    {2844, "Alternative tokens", "代替トークン"}, {2845, "Virtual function tables", "仮想関数テーブル"},
    {2853, "Alignment", "アラインメント"}, {2854, "Split sections", "セクションの分割"},
    {2413, "CODE section", "CODE セクション"}, {2420, "INIT section", "INIT セクション"},
    {2414, "CONST section", "CONST セクション"}, {2415, "DATA section", "DATA セクション"},
    {2422, "IO section", "IO セクション"},
    {2846, "None", "なし"}, {2847, "Used", "使用分"}, {2848, "All", "全部"}, {2849, "Local", "ローカル"},
    {2850, "Default", "デフォルト"}, {2851, "Forced", "強制"}, {2852, "Suppressed", "抑止"},
    {2859, "%1, boundary %2", "%1、境界 %2"}, {2855, "None", "なし"}, {2856, "2 bytes", "2 バイト"},
    {2857, "4 bytes", "4 バイト"}, {2858, "8 bytes", "8 バイト"}, {2860, "Fixed", "固定"},
    {2861, "Not split", "分割しない"}, {2862, "Split", "分割する"},
    {2538, "Update o&verview", "一覧を更新(&V)"},
};

}  // namespace

// The owner is both the Qt parent and the source of every value shown, reached through owner_. It
// also holds this object in its overview_ pointer. When the owner is destroyed, that member goes
// before Qt deletes the remaining children, so the dialog is not deleted twice.
COptionOverviewDlg::COptionOverviewDlg(CCompOptDlg& owner) : kzui::Dialog(&owner), owner_(owner) {
  setObjectName(QStringLiteral("742"));
  kzui::set_control_id(this, 742);
  setModal(false);
  setWindowTitle(tr2("Option Overview", "オプション一覧"));
}

// Looks in the owner's text callback first, if one is set, then in kFallback, and returns an empty
// string when neither knows the id. An empty text from the callback counts as missing.
QString COptionOverviewDlg::T(int id) const {
  QString t = owner_.context().text ? owner_.context().text(id) : QString();
  if (!t.isEmpty()) return t;
  // Built once, on the first lookup that the owner's table cannot answer. The map keeps pointers
  // into kFallback, which is valid because that array lives as long as the program. If an id stood
  // there twice, emplace would keep the first entry.
  static const std::map<int, const Fallback*> table = [] {
    std::map<int, const Fallback*> m;
    for (const Fallback& f : kFallback) m.emplace(f.id, &f);
    return m;
  }();
  auto it = table.find(id);
  return it == table.end() ? QString() : tr2(it->second->en, it->second->ja);
}

void COptionOverviewDlg::build() {
  auto* grid = new QGridLayout(this);
  // The order of these names is the contract with Items(): the combo index is passed on as the
  // category number, so inserting or moving a name means renumbering the cases there.
  auto* cat = combo(this, kCategory,
                    {tr2("General", "全般"), tr2("Preprocessor", "プリプロセッサ"), tr2("C language", "C 言語"),
                     tr2("Optimisation details", "最適化の詳細"), tr2("Output", "出力")});
  grid->addWidget(new QLabel(tr2("&Category:", "分類(&C):"), this), 0, 0);
  grid->addWidget(cat, 0, 1);
  auto* items = with_id(new QListWidget(this), kItems);
  items->setMinimumSize(220, 220);
  grid->addWidget(items, 1, 0, 1, 2);
  auto* value = with_id(new QPlainTextEdit(this), kValue);
  value->setReadOnly(true);
  value->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  value->setMinimumWidth(260);
  grid->addWidget(new QLabel(tr2("Value:", "値:"), this), 0, 2);
  grid->addWidget(value, 1, 2);
  grid->addWidget(new QLabel(tr2("Command line:", "コマンドライン:"), this), 2, 0, 1, 3);
  auto* command = with_id(new QPlainTextEdit(this), kCommand);
  command->setReadOnly(true);
  command->setFixedHeight(60);
  grid->addWidget(command, 3, 0, 1, 3);
  auto* bottom = new QHBoxLayout;
  auto* help = with_id(new QPushButton(tr2("&Help", "ヘルプ(&H)"), this), kHelpButton);
  connect(help, &QPushButton::clicked, this, [] { kzui::show_help(2691); });
  bottom->addWidget(help);
  bottom->addStretch();
  // The base dialog's OK button serves as Close; its click ends in on_ok(), which asks the owner
  // to take the overview down.
  ok_button()->setText(tr2("Close", "閉じる"));
  bottom->addWidget(ok_button());
  grid->addLayout(bottom, 4, 0, 1, 3);
  // activated fires only when the user picks an entry, not on setCurrentIndex(), so code that sets
  // the category itself has to call ListCategory() afterwards.
  connect(cat, &QComboBox::activated, this, [this](int) { ListCategory(); });
  connect(items, &QListWidget::currentRowChanged, this, [this](int) { ShowValue(); });
}

// Fixes the compiler family first, because the category list, the items and the command line all
// depend on it.
bool COptionOverviewDlg::on_init_dialog() {
  family = MapCompilerKind(owner_.familyPos, false);
  // The title without the suffix is kept so that Refresh() can put a new suffix on it; appending
  // to the current title would pile up one suffix per refresh.
  savedTitle = windowTitle();
  setWindowTitle(savedTitle + QString::fromStdString(owner_.titleSuffix));
  auto* cat = kzui::find_control_as<QComboBox>(this, kCategory);
  // The ANSI family keeps only General and Preprocessor. Removing index 2 repeatedly works because
  // the later entries move up: five entries shrink to four, three, then two.
  if (family == kKindANSI)
    while (cat->count() > 2) cat->removeItem(2);
  cat->setCurrentIndex(0);
  ListCategory();
  SetCommandText();
  return kzui::Dialog::on_init_dialog();
}

void COptionOverviewDlg::SetCommandText() {
  // A family outside 0 to 4 falls back to the first command line here, whereas Items() treats it
  // as having no option set at all.
  const int f = family >= 0 && family < 5 ? family : 0;
  // The command line with its quoted folders as Linux paths.
  kzui::find_control_as<QPlainTextEdit>(this, kCommand)
      ->setPlainText(QString::fromStdString(kzsys::shown_text(owner_.commandText[f])));
}

// Closing goes through the owner rather than the base class, since the owner must also drop its
// pointer and restore its button caption.
void COptionOverviewDlg::on_ok() { owner_.CloseOverview(); }
void COptionOverviewDlg::on_cancel() { owner_.CloseOverview(); }

// Brings an open overview up to date with the owner. With the family unchanged, the list and the
// selected row stay and only the value of that row is computed again; with a new family the list
// is rebuilt and the selection returns to the first row.
void COptionOverviewDlg::Refresh() {
  setWindowTitle(savedTitle + QString::fromStdString(owner_.titleSuffix));
  kzui::find_control_as<QPlainTextEdit>(this, kCommand)->clear();
  const int now = MapCompilerKind(owner_.familyPos, false);
  if (now == family) {
    SetCommandText();
    ShowValue();
    return;
  }
  // Must be stored before the two calls below, as both read the member to choose the command line
  // and the option set.
  family = now;
  SetCommandText();
  ListCategory();
}

// Returns one label and one closure per option; the closure produces the value text when
// ShowValue() calls it. The closures stay in items_ after this method has returned, so they must
// copy locals such as set, block and i. Capturing o by reference is fine because it refers to the
// owner itself, not to a local object. The objects behind set and block must stay in place as long
// as the items are listed.
std::vector<COptionOverviewDlg::Item> COptionOverviewDlg::Items(int category) const {
  std::vector<Item> v;
  const CCompOptDlg& o = owner_;
  // Can be null, either for a family out of range or because the owner has no set there.
  // Preprocessor then shows defaults, while categories 2 to 4 list nothing.
  CCompOptSet* set = family >= 0 && family < 5 ? o.sets[family] : nullptr;
  const CompilerOptionSet* block = family >= 0 && family < 5 ? &o.blocks[static_cast<size_t>(family)] : nullptr;
  auto onoff = [this](int v) { return T(v ? kOn : kOff); };
  auto add = [&v, this](int label, std::function<QString()> value) { v.push_back({T(label), std::move(value)}); };
  const bool kzv = family == kKindKZV;
  switch (category) {
    case 0: {
      add(2535, [this, &o] { return T(o.language != 0 ? 2537 : 2536); });
      add(2396, [this, &o] { return T(o.execModeSel != 0 ? 2437 : 2465); });
      add(2394, [this, &o] {
        // Indexed by the selection, not by the level's digit: there is no entry for level 5, so
        // selection 4 gives "4", 5 gives "Z (size)" and 6 gives "P (speed)". Any other selection
        // shows an empty value.
        static const int ids[] = {2533, 2452, 2453, 2454, 2455, 2467, 2469};
        return o.optimizeLevelSel >= 0 && o.optimizeLevelSel < 7 ? T(ids[o.optimizeLevelSel]) : QString();
      });
      add(2398, [this, &o] {
        static const int ids[] = {2533, 2452, 2453, 2454, 2455, 2456, 2457, 2458, 2459};
        return o.warningLevelSel >= 0 && o.warningLevelSel < 9 ? T(ids[o.warningLevelSel]) : QString();
      });
      add(2871, [&o] { return kzui::cp932_to_qstring(o.cpuName); });
      add(2390, [&o] { return kzui::cp932_to_qstring(o.chipName); });
      add(2391, [&o, onoff] { return onoff(o.debugInfo); });
      add(2392, [&o, onoff] { return onoff(o.defaultOptionFile); });
      add(2397, [&o, onoff] { return onoff(o.stackInfo); });
      add(2395, [&o] {
        QString t = o.otherOptionsText;
        // The pair has to be replaced before the single newline; the other way round, each CR
        // would be left behind in the text.
        t.replace(QLatin1String("\r\n"), QLatin1String(" "));
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return t;
      });
      break;
    }
    case 1:
      add(2426, [set, onoff] { return onoff(set ? set->commentIn : 0); });
      // One folder per line: the non-empty folders of the option block first, then the default
      // include folder of this family if the analyser state is available.
      add(2427, [block, this] {
        QStringList lines;
        if (block)
          for (const std::string& f : block->IncludePaths)
            if (!f.empty()) lines << kzui::stored_path_to_qstring(f);
        if (const AnaState* st = owner_.context().state)
          lines << kzui::stored_path_to_qstring(st->compilers[family].default_include);
        return lines.join(QLatin1Char('\n'));
      });
      // Joins three groups in order: the block's predefined macros, the text generated for the
      // family and language level, and the user's macros. The generated text is added without a
      // separator, so a line break before it has to be part of that text; each user macro brings
      // its own.
      add(2428, [block, set, this] {
        QStringList lines;
        if (block)
          for (const std::string& m : block->PredefinedMacros) lines << kzui::cp932_to_qstring(m);
        // This id has no entry in kFallback, hence the separate default when the owner's table
        // does not supply it.
        QString tag = T(2828);
        if (tag.isEmpty()) tag = tr2("predefined", "定義済み");
        // The tag is encoded to CP932 for the call and the result decoded again, so Japanese text
        // survives the round trip. CRLF is then reduced to LF to match the other lines.
        QString cpp = kzui::cp932_to_qstring(
            CppPredefinedMacroText(family, set ? set->langLevel : 0, kzui::qstring_to_cp932(tag)));
        cpp.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QString text = lines.join(QLatin1Char('\n')) + cpp;
        if (block)
          for (const std::string& m : block->Macros) text += QLatin1Char('\n') + kzui::cp932_to_qstring(m);
        return text;
      });
      add(2708, [block, onoff] { return onoff(block ? block->CppComment : 0); });
      break;
    case 2:
      if (!set) break;
      add(2383, [this, set] { return T(set->signChar ? 2466 : 2473); });
      add(2384, [this, set] { return T(set->signBit ? 2466 : 2473); });
      add(2386, [this, set] {
        // Level 0 is a fixed name that needs no translation; 1 reads "C++" and every other value
        // "Strict C++".
        return set->langLevel == 0 ? QStringLiteral("Embedded C++") : T(set->langLevel == 1 ? 2449 : 2450);
      });
      add(2385, [set, onoff] { return onoff(set->intLib); });
      add(2388, [set, onoff] { return onoff(set->volatileOpt); });
      if (!kzv) add(2387, [set, onoff] { return onoff(set->itron); });
      break;
    case 3: {
      if (!set) break;
      const int index = o.optimizeLevelSel;
      // Finds the settings of the selected optimisation level, or null if the selection is
      // negative or beyond the levels the set holds. The helpers below rely on this check instead
      // of testing the index themselves.
      auto lv = [set, index]() -> const CCompOptLevel* {
        return index >= 0 && static_cast<size_t>(index) < set->levels.size() ? &set->levels[static_cast<size_t>(index)]
                                                                             : nullptr;
      };
      using F = int32_t CCompOptLevel::*;
      // Wraps a formatter so that it only runs with a valid level; without one the value is empty.
      // lv and show are copied into the closure, since both are gone once Items() returns. The
      // other helpers capture by reference because they are only called while Items() runs.
      auto field = [&](int label, F, std::function<QString(const CCompOptLevel&)> show) {
        add(label, [lv, show] {
          const CCompOptLevel* l = lv();
          return l ? show(*l) : QString();
        });
      };
      auto plain = [&](int label, F f) { field(label, f, [f, onoff](const CCompOptLevel& l) { return onoff(l.*f); }); };
      // For flags whose two states have names of their own: a non-zero field shows set_id, zero
      // shows clear_id. With codeAddress, 1 reads "Absolute" and 0 "Relative".
      auto two = [&](int label, F f, int set_id, int clear_id) {
        field(label, f, [this, f, set_id, clear_id](const CCompOptLevel& l) { return T(l.*f ? set_id : clear_id); });
      };
      auto staticData = [&] {
        // Three states: 0 is "Normal", 1 is "Near", and any other value reads "Default".
        field(2411, &CCompOptLevel::staticData, [this](const CCompOptLevel& l) {
          return T(l.staticData == 0 ? 2429 : l.staticData == 1 ? 2433 : 2824);
        });
      };
      auto alias = [&] {
        // The flag is shown inverted: a non-zero alias field reads "Off" and zero reads "On".
        field(2840, &CCompOptLevel::alias, [onoff](const CCompOptLevel& l) { return onoff(!l.alias); });
      };
      auto inlines = [&] {
        plain(2406, &CCompOptLevel::inlineStdFunc);
        // When on, the value is the list of function names, one per line, in place of the word
        // "On"; an empty list therefore gives an empty value.
        field(2409, &CCompOptLevel::inlineFunc, [this](const CCompOptLevel& l) {
          if (!l.inlineFunc) return T(kOff);
          QString t;
          for (const std::string& n : l.functions) t += kzui::cp932_to_qstring(n) + QLatin1String("\n");
          return t;
        });
        plain(2401, &CCompOptLevel::inlineAllFunc);
        field(2410, &CCompOptLevel::inlineLine, [this](const CCompOptLevel& l) {
          // The limit only appears when the flag is set: with specifyLine 20 the value is "On"
          // and, on the next line, "20".
          return l.inlineLine ? T(kOn) + QLatin1Char('\n') + QString::number(l.specifyLine) : T(kOff);
        });
      };
      // Both branches list their options in display order. KZV has no address, parameter or single
      // scheduling line, but adds entries of its own for scheduling, predicates, pipelining and
      // expansion.
      if (!kzv) {
        two(2402, &CCompOptLevel::codeAddress, 2432, 2430);
        two(2404, &CCompOptLevel::dataAddress, 2432, 2430);
        staticData();
        two(2408, &CCompOptLevel::param, 2444, 2472);
        two(2403, &CCompOptLevel::floating, 2445, 2442);
        plain(2405, &CCompOptLevel::eopt);
        alias();
        plain(2407, &CCompOptLevel::schedule);
        plain(2412, &CCompOptLevel::unroll);
        inlines();
      } else {
        staticData();
        two(2403, &CCompOptLevel::floating, 2445, 2442);
        plain(2405, &CCompOptLevel::eopt);
        alias();
        plain(2795, &CCompOptLevel::schedule);
        // Depends on the schedule flag: with schedule 0 this reads "Off" even if gs is 1, and the
        // stored gs is left as it is.
        field(2796, &CCompOptLevel::gs, [onoff](const CCompOptLevel& l) { return onoff(l.schedule ? l.gs : 0); });
        plain(2412, &CCompOptLevel::unroll);
        inlines();
        plain(2798, &CCompOptLevel::predicate);
        // Same dependency as above, here on unroll: a stored swpl counts only while loop unrolling
        // is on.
        field(2799, &CCompOptLevel::swpl, [onoff](const CCompOptLevel& l) { return onoff(l.unroll ? l.swpl : 0); });
        field(2800, &CCompOptLevel::ne, [this](const CCompOptLevel& l) {
          return T(l.ne == 0 ? 2816 : l.ne == 1 ? 2817 : 2818);
        });
      }
      break;
    }
    case 4: {
      if (!set) break;
      add(2423, [set, onoff] { return onoff(set->cComment); });
      add(2424, [set, onoff] { return onoff(set->asmList); });
      add(2808, [set, onoff] { return onoff(set->sortVars); });
      add(2841, [set, onoff] { return onoff(set->autoInstantiation); });
      add(2842, [this, set] {
        // Automatic instantiation overrides the template mode, so the mode is looked up only when
        // it is off.
        if (set->autoInstantiation) return T(kOff);
        static const int ids[] = {2846, 2847, 2848, 2849};
        return set->templateMode >= 0 && set->templateMode < 4 ? T(ids[set->templateMode]) : QString();
      });
      add(2843, [set, onoff] { return onoff(set->oldForInit); });
      add(2844, [set, onoff] { return onoff(set->alternativeTokens); });
      add(2845, [this, set] {
        static const int ids[] = {2850, 2851, 2852};
        return set->vtblMode >= 0 && set->vtblMode < 3 ? T(ids[set->vtblMode]) : QString();
      });
      if (kzv) {
        add(2853, [this, set] {
          // Alignment and boundary matter only with divergenceLabel set. Align 2 and boundary 1
          // then give "4 bytes, boundary Fixed"; an out-of-range number leaves its place in the
          // sentence empty.
          if (!set->divergenceLabel) return T(kOff);
          static const int aligns[] = {2855, 2856, 2857, 2858};
          const QString a = set->align >= 0 && set->align < 4 ? T(aligns[set->align]) : QString();
          const QString b = set->boundary == 0 ? T(2824) : set->boundary == 1 ? T(2860) : QString();
          return T(2859).arg(a, b);
        });
        add(2854, [this, set] { return T(set->splitSection ? 2862 : 2861); });
      }
      // Parallel to set->sections: index 0 is CODE, 1 INIT, 2 CONST, 3 DATA and 4 IO. The ids are
      // not in ascending order because the position, not the id, selects the section.
      static const int labels[] = {2413, 2420, 2414, 2415, 2422};
      for (size_t i = 0; i < 5; ++i)
        add(labels[i], [this, set, i] {
          // A set with fewer than five sections still gets all five labels; those beyond its end
          // have an empty value.
          if (i >= set->sections.size()) return QString();
          const CCompOptSection& s = set->sections[i];
          const QString none = T(kNotGiven);
          auto q = [](const std::optional<std::string>& t) { return t ? kzui::cp932_to_qstring(*t) : QString(); };
          // A name or address that is absent reads "(not given)", while one that is present but
          // empty stays blank. The type never gets the "(not given)" text. The padding lines the
          // values up in the fixed-width font set in build().
          return QStringLiteral("[NAME]    ") + (s.name ? q(s.name) : none) + QStringLiteral("\n[TYPE]    ") +
                 q(s.type_text) + QStringLiteral("\n[ADDRESS] ") + (s.address ? q(s.address) : none);
        });
      break;
    }
    default: break;
  }
  return v;
}

// Rebuilds the list for the chosen category. items_ and the list widget must keep the same order
// and length, because ShowValue() uses the widget's row as an index into items_.
void COptionOverviewDlg::ListCategory() {
  auto* items = kzui::find_control_as<QListWidget>(this, kItems);
  const int category = kzui::find_control_as<QComboBox>(this, kCategory)->currentIndex();
  items_ = Items(category);
  {
    // Clearing the list and setting the row would emit currentRowChanged and run ShowValue() in
    // the middle of the rebuild. The signals stay blocked within this scope, and the one call
    // after it shows the final row.
    const QSignalBlocker quiet(items);
    items->clear();
    for (const Item& i : items_) {
      QString label = i.label;
      // Texts may carry a mnemonic mark, which a list entry would show as a literal ampersand.
      label.remove(QLatin1Char('&'));
      items->addItem(label);
    }
    if (items->count() > 0) items->setCurrentRow(0);
  }
  ShowValue();
}

void COptionOverviewDlg::ShowValue() {
  const int row = kzui::find_control_as<QListWidget>(this, kItems)->currentRow();
  // An empty list reports row -1, which fails the check and clears the value field. Otherwise the
  // closure is run here, at display time.
  QString v = row >= 0 && static_cast<size_t>(row) < items_.size() ? items_[static_cast<size_t>(row)].value() : QString();
  kzui::find_control_as<QPlainTextEdit>(this, kValue)->setPlainText(v);
}

// --- the owner's side ------------------------------------------------------

void CCompOptDlg::ShowOverview() {
  QWidget* button = Ctl(992);
  if (!overview_) {
    overview_ = std::make_unique<COptionOverviewDlg>(*this);
    // Has to be read before the caption is changed below, as CloseOverview() puts this text back.
    if (button) overview_caption_ = static_cast<QPushButton*>(button)->text();
    overview_->show();
    const QString close = overview_->T(2538);
    if (auto* b = dynamic_cast<QPushButton*>(button)) b->setText(close);
    return;
  }
  overview_->show();
  overview_->raise();
  overview_->Refresh();
}

// Called from the overview's own on_ok() and on_cancel(). Without an open overview it does
// nothing, so a repeated call has no effect.
void CCompOptDlg::CloseOverview() {
  if (!overview_) return;
  overview_->hide();
  // The dialog's own handler is still on the call stack, so deleting it at once would destroy the
  // object under its running method. release() empties overview_ immediately, which lets
  // ShowOverview() create a new dialog even before the event loop has deleted the old one.
  overview_.release()->deleteLater();
  if (auto* b = dynamic_cast<QPushButton*>(Ctl(992))) b->setText(overview_caption_);
}

}  // namespace kzanalyser
