// The common debugger utilities.
#include "kzdbgui/utilities.h"

#include <QBoxLayout>
#include <QLayout>
#include "kzui/dialog.h"
#include "kzui/sheet.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "kzdbg/core_strings.h"
#include "kzdbg/setup_text.h"
#include "kzopt/paths.h"
#include "kzsys/drives.h"
#include "kzsys/toolroot.h"
#include "run/capabilities.h"

namespace {

// One row per file kind; the kind number is the row's index, so the order of the rows must not
// change.
struct FileKindRow {
  const char* ext;
  uint32_t nameId, filterId;
};
constexpr FileKindRow kKinds[kFileKinds] = {
    {".SUP", 8328, 8402}, {".LST", 8330, 8404}, {".PRC", 8332, 8406}, {".ABS", 8334, 8408}, {".IHX", 8336, 8410},
    {".EHX", 8338, 8412}, {".HEX", 8339, 8413}, {".MHX", 8340, 8414}, {".BIN", 8342, 8416}, {".COV", 8344, 8418},
    {".C", 8349, 8425},   {".LOG", 8346, 8422}, {".ZRL", 8347, 8423}, {".CSV", 8348, 8424}, {"", 8349, 8428},
};
constexpr uint32_t kAllFilesFilter = 8426;

struct SizeRow {
  uint32_t nameId, bytes;
};
// Rows go up by size, which GetNextAccessSizeNameId relies on when it walks to the next larger
// one.
constexpr SizeRow kSizes[5] = {{9004, 1}, {9006, 2}, {9008, 4}, {9009, 8}, {9010, 16}};
constexpr uint32_t kStrClose = 9050;

int64_t g_mark = 0;  // milliseconds of the day at the last FormatTimeOfDay

// The table ends at a zero width, and the loop over it also accepts a null pointer.
const uint32_t* widths() { return ueGetAccessWidthTable(); }

// A native path (UTF-8, from "/") as it is; a stored one (CP932) converted.
std::string native(const std::string& path) {
  const std::string resolved = ResolveProjectPath(path);
  return !resolved.empty() && resolved[0] == '/' ? resolved : kzsys::to_native(resolved);
}

struct LocalNow {
  std::tm tm{};
  int ms = 0;
};
LocalNow now() {
  // Seconds and milliseconds both come from this one reading; two readings could straddle a second
  // and disagree.
  const auto t = std::chrono::system_clock::now();
  const std::time_t s = std::chrono::system_clock::to_time_t(t);
  LocalNow n;
  localtime_r(&s, &n.tm);
  n.ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000);
  return n;
}
// Milliseconds since local midnight: 01:02:03.004 gives 3600000 + 120000 + 3000 + 4 = 3723004.
int64_t dayMs(const LocalNow& n) { return n.tm.tm_hour * 3600000LL + n.tm.tm_min * 60000LL + n.tm.tm_sec * 1000LL + n.ms; }
std::string clock(const LocalNow& n) {
  char b[32];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d.%03d", n.tm.tm_hour, n.tm.tm_min, n.tm.tm_sec, n.ms);
  return b;
}

// Splits a 64-bit number into halves: 0x100000005 gives low 5 and high 1.
I64Value i64(uint64_t v) {
  I64Value r{};
  r.low = uint32_t(v);
  r.high = uint32_t(v >> 32);
  return r;
}

struct SheetButtons {
  QPushButton *ok, *cancel, *help, *apply;
};
// Finds the four buttons by object name, which is their decimal id. The result is true only when
// all four exist; after false some of the pointers may be null, so callers must not use them.
bool buttonsOf(QWidget* sheet, SheetButtons* b) {
  if (!sheet) return false;
  b->ok = sheet->findChild<QPushButton*>("1");
  b->cancel = sheet->findChild<QPushButton*>("2");
  b->help = sheet->findChild<QPushButton*>("9");
  b->apply = sheet->findChild<QPushButton*>("12321");
  return b->ok && b->cancel && b->help && b->apply;
}
QString close() { return QString::fromStdString(CoreString(kStrClose)); }
// Help and apply hidden, with the texts they keep while hidden.
void hideHelpAndApply(const SheetButtons& b) {
  b.help->setText("Help");
  b.help->hide();
  b.apply->setText("Aply");
  b.apply->hide();
}
// Cancel, named close, where help was and OK where apply was; help and
// apply hidden.
void closeWhereHelpWas(const SheetButtons& b) {
  // Both places are read before anything moves, since the moves below depend on the original
  // layout.
  const QRect help = b.help->geometry(), apply = b.apply->geometry();
  hideHelpAndApply(b);
  b.cancel->setGeometry(help);
  b.cancel->setText(close());
  b.ok->setGeometry(apply);
}

}  // namespace

int GetToolRoot(std::string& out) {
  out = kzsys::tool_root();
  // The result ends in a slash unless the root is empty; GetToolBinDir and GetToolLibDir append
  // straight to it.
  if (!out.empty() && out.back() != '/') out += '/';
  return 0;
}
int GetToolBinDir(std::string& out) {
  GetToolRoot(out);
  out += "bin";
  return 0;
}
int GetToolLibDir(std::string& out, const std::string& libName) {
  GetToolRoot(out);
  out += "lib/" + libName;
  return 0;
}

// Names that start with "/" pass unchanged, as does any name when no project folder is set. Under
// a native project folder the name is simply joined: "/work/p" and "a.c" give "/work/p/a.c".
// Otherwise kzopt resolves it, and a failed or empty result falls back to the name as given.
std::string ResolveProjectPath(const std::string& name) {
  if (name.empty()) return name;
  if (name[0] == '/') return name;
  const std::string project = SetupProjectDir();
  if (project.empty()) return name;
  // A native project folder takes native names.
  if (project[0] == '/') return project + (project.back() == '/' ? "" : "/") + name;
  std::string out;
  if (kzopt::ResolveFullPath(name, out, project) && !out.empty()) return out;
  return name;
}

std::string SplitPathParts(const std::string& path, int flags) { return kzopt::SplitPathParts(path, flags); }
void AppendBackslash(std::string& text) { kzopt::AppendBackslash(text); }
void MakeRelativePath(const std::string& path, std::string& out, const std::string& base) {
  kzopt::MakeRelativePath(path, out, base);
}
// Returns 1 only when the path was resolved against base. With an empty base the path is copied
// unchanged and the result is 0, so 0 does not mean that out is unset.
int MakeAbsolutePath(const std::string& path, std::string& out, const std::string& base) {
  if (base.empty()) {
    out = path;
    return 0;
  }
  return kzopt::ResolveFullPath(path, out, base) ? 1 : 0;
}

std::string PathToFileName(const std::string& path) {
  // Both separators count, so "a\b/c.txt" gives "c.txt"; a path that ends in a separator gives an
  // empty name.
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string QuotePath(const std::string& text) {
  // Only the first character is tested, so text that already opens with a quote is returned
  // untouched.
  if (!text.empty() && text[0] == '"') return text;
  return "\"" + text + "\"";
}

// Tries the folders in list order and the first hit wins. The name is both input and output: it
// becomes the full path on a hit and stays as it was when 0 is returned.
int SearchPathList(const std::string& list, std::string& name) {
  std::vector<std::string> dirs;
  SplitString(list, ";", dirs);
  for (std::string d : dirs) {
    AppendBackslash(d);
    const std::string full = d + name;
    if (IsFileExist(full)) {
      name = full;
      return 1;
    }
  }
  return 0;
}

// Appends to out without clearing it, and drops empty pieces: "a;;b;" split at ";" adds "a" and
// "b". An empty separator adds the whole text as one piece, which also keeps the search below from
// matching without advancing.
void SplitString(const std::string& text, const std::string& separator, std::vector<std::string>& out) {
  if (separator.empty()) {
    if (!text.empty()) out.push_back(text);
    return;
  }
  size_t at = 0;
  for (size_t found; (found = text.find(separator, at)) != std::string::npos; at = found + separator.size())
    if (found > at) out.push_back(text.substr(at, found - at));
  if (at < text.size()) out.push_back(text.substr(at));
}

std::string GetFileKindExt(int kind) { return kind >= 0 && kind < kFileKinds ? kKinds[kind].ext : ""; }
uint32_t GetFileKindFilterId(int kind) {
  // Kind 15 stands for all files and is answered before the table is looked at.
  if (kind == 15) return kAllFilesFilter;
  return kind >= 0 && kind < kFileKinds ? kKinds[kind].filterId : 0;
}
std::string LoadFileKindName(int kind) { return kind >= 0 && kind < kFileKinds ? CoreString(kKinds[kind].nameId) : ""; }
std::string FileKindFilter(int kind) { return CoreString(GetFileKindFilterId(kind)); }

uint32_t GetSizeNameId(int index) { return index >= 0 && index < 5 ? kSizes[index].nameId : 0; }
int IsAccessSizeSupported(uint32_t bytes) {
  // Zero marks the end of the width table, so it can't be a supported size.
  if (!bytes) return 0;
  for (const uint32_t* w = widths(); w && *w; ++w)
    if (*w == bytes) return 1;
  return 0;
}
// Maps a row index to its name id, with 0 for a bad index or a size the current width table lacks,
// so a caller can walk the indexes and skip zeros.
uint32_t GetAccessSizeNameIdAt(int index) {
  if (index < 0 || index >= 5) return 0;
  return IsAccessSizeSupported(kSizes[index].bytes) ? kSizes[index].nameId : 0;
}
uint32_t GetAccessSizeNameId(uint32_t bytes) {
  if (!IsAccessSizeSupported(bytes)) return 0;
  for (const SizeRow& r : kSizes)
    if (r.bytes == bytes) return r.nameId;
  return 0;
}
// Steps through the sizes: 0 asks for the first name id, and each answer is passed back to get the
// next until 0 returns. With widths 1 and 4 supported, 9004 skips 9006 and gives 9008. An unknown
// id runs the index past the table and gives 0.
uint32_t GetNextAccessSizeNameId(uint32_t nameId) {
  if (nameId == 0) return kSizes[0].nameId;
  int i = 0;
  while (i < 5 && kSizes[i].nameId != nameId) ++i;
  for (++i; i < 5; ++i)
    if (IsAccessSizeSupported(kSizes[i].bytes)) return kSizes[i].nameId;
  return 0;
}

int IsFileExist(const std::string& path) {
  struct stat st{};
  // Only the success of stat counts, so a folder exists here as much as a file does.
  return !path.empty() && ::stat(native(path).c_str(), &st) == 0 ? 1 : 0;
}

int IsFileWritable(const std::string& path) {
  const std::string n = native(path);
  struct stat st{};
  // An existing path is asked for itself; a path that doesn't exist yet depends on its folder,
  // where the file would have to be created.
  if (::stat(n.c_str(), &st) == 0) return ::access(n.c_str(), W_OK) == 0 ? 1 : 0;
  const size_t cut = n.find_last_of('/');
  // A bare name means the current folder, and a cut at 0 means the root, whose substring would
  // otherwise be empty.
  const std::string dir = cut == std::string::npos ? "." : (cut == 0 ? "/" : n.substr(0, cut));
  return ::access(dir.c_str(), W_OK) == 0 ? 1 : 0;
}

int GetFileSizeAndTime(const std::string& path, uint32_t* high, uint32_t* low, std::string* text) {
  // The outputs are cleared first, so a caller sees zeros and empty text when the file can't be
  // opened. Each output pointer may be null.
  if (high) *high = 0;
  if (low) *low = 0;
  if (text) text->clear();
  const std::string n = native(path);
  std::FILE* f = std::fopen(n.c_str(), "rb");
  if (!f) return -1;
  struct stat st{};
  const int r = ::fstat(fileno(f), &st);
  std::fclose(f);
  if (r != 0) return 0;
  const uint64_t size = uint64_t(st.st_size);
  // A size of 0x140000000 bytes is stored as high 1 and low 0x40000000.
  if (high) *high = uint32_t(size >> 32);
  if (low) *low = uint32_t(size);
  std::tm tm{};
  if (text && localtime_r(&st.st_mtime, &tm)) {
    static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    char b[96];
    // Gives text such as "09:05:00 Monday, March 04, 2024"; tm_year counts from 1900, and the
    // names are fixed English whatever the locale.
    std::snprintf(b, sizeof b, "%02d:%02d:%02d %s, %s %02d, %04d", tm.tm_hour, tm.tm_min, tm.tm_sec, kDays[tm.tm_wday],
                  kMonths[tm.tm_mon], tm.tm_mday, tm.tm_year + 1900);
    *text = b;
  }
  return 0;
}

int GetDiskFreeBytes(const std::string& path, I64Value* out) {
  std::string dir = native(path);
  const size_t cut = dir.find_last_of('/');
  // The last part of the path is cut off, so the file itself need not exist; only its folder is
  // asked.
  dir = cut == std::string::npos ? std::string(".") : (cut == 0 ? std::string("/") : dir.substr(0, cut));
  // A name without any separator belongs to the project folder, so that folder's volume is
  // measured.
  if (path.find_first_of("\\/") == std::string::npos) dir = native(ResolveProjectPath("."));
  struct statvfs s{};
  if (::statvfs(dir.c_str(), &s) != 0) return -1;
  // f_bavail counts blocks open to ordinary users, in units of f_frsize. Both are widened first so
  // the product is made in 64 bits.
  if (out) *out = i64(uint64_t(s.f_bavail) * uint64_t(s.f_frsize));
  return 0;
}

int GetVolumeMaxFileSize(const std::string& path, I64Value* out) {
  std::string dir = native(path);
  const size_t cut = dir.find_last_of('/');
  dir = cut == std::string::npos ? std::string(".") : (cut == 0 ? std::string("/") : dir.substr(0, cut));
  struct statfs s{};
  if (::statfs(dir.c_str(), &s) != 0) return -1;
  // FAT volumes (the vfat magic) keep files below 4 GB; others have no limit.
  const uint64_t limit = s.f_type == 0x4d44 ? 0xFFFFFFFFull : ~0ull;
  if (out) *out = i64(limit);
  return 0;
}

void FormatTimeOfDay(std::string& out) {
  const LocalNow n = now();
  // This call also sets the starting point from which FormatElapsedTime measures, so it must come
  // before the timed work. FormatClockTime gives the same text without moving the mark.
  g_mark = dayMs(n);
  out = clock(n);
}

void FormatElapsedTime(std::string& out, int withClock) {
  const LocalNow n = now();
  // The difference is split into seconds and a three-digit remainder: 12345 ms prints as 12.345.
  const int64_t d = dayMs(n) - g_mark;
  char b[64];
  if (withClock)
    std::snprintf(b, sizeof b, "%s - %5d.%03d", clock(n).c_str(), int(d / 1000), int(d % 1000 < 0 ? -(d % 1000) : d % 1000));
  else
    std::snprintf(b, sizeof b, "%d.%03d", int(d / 1000), int(d % 1000 < 0 ? -(d % 1000) : d % 1000));
  out = b;
}

void FormatClockTime(std::string& out) { out = clock(now()); }

void FormatDate(std::string& out) {
  const LocalNow n = now();
  char b[32];
  // Two-digit year, month, day: 4 March 2024 gives 24/03/04. tm_mon counts from 0, hence the + 1.
  std::snprintf(b, sizeof b, "%02d/%02d/%02d", (n.tm.tm_year + 1900) % 100, n.tm.tm_mon + 1, n.tm.tm_mday);
  out = b;
}

// Handles two kinds of sheet: one whose four buttons carry the numeric object names, where OK and
// Cancel are moved by geometry, and a kzui sheet, where hiding Apply is enough. Returns 0 when
// done and -1 when neither kind fits.
int MoveSheetButtons(QWidget* sheet) {
  SheetButtons b;
  if (!buttonsOf(sheet, &b)) {
    // The platform's sheets draw no Help and lay OK, Cancel and Apply out
    // in one row: with Apply hidden OK and Cancel stand where the moves put
    // them.
    auto* ps = dynamic_cast<kzui::PropertySheet*>(sheet);
    const auto button = [ps](int id) { return ps ? qobject_cast<QPushButton*>(kzui::find_control(ps, id)) : nullptr; };
    QPushButton* apply = button(kzui::kIdApplyNow);
    // Checked before any change, so a sheet that lacks a button is left untouched.
    if (!button(kzui::kIdOk) || !button(kzui::kIdCancel) || !apply) return -1;
    apply->setText("Aply");
    ps->set_no_apply(true);
    return 0;
  }
  const QRect help = b.help->geometry(), apply = b.apply->geometry();
  b.help->hide();
  b.apply->setText("Aply");
  b.apply->hide();
  b.cancel->setGeometry(help);
  b.ok->setGeometry(apply);
  return 0;
}

int DoModalMovedSheet(kzui::PropertySheet& sheet) {
  // When the buttons can't be arranged the sheet is never shown and the result is 0.
  if (MoveSheetButtons(&sheet) != 0) return 0;
  return sheet.do_modal();
}

int MoveSheetButtonsRight(QWidget* sheet) {
  SheetButtons b;
  if (!buttonsOf(sheet, &b)) return -1;
  // Cancel's place must be read before Cancel moves, because OK takes it over.
  const QRect cancel = b.cancel->geometry(), apply = b.apply->geometry();
  hideHelpAndApply(b);
  b.cancel->setGeometry(apply);
  b.ok->setGeometry(cancel);
  return 0;
}

int MoveSheetOkClose(QWidget* sheet) {
  SheetButtons b;
  if (!buttonsOf(sheet, &b)) return -1;
  const QRect help = b.help->geometry(), apply = b.apply->geometry();
  hideHelpAndApply(b);
  // Cancel gets a place but stays hidden; OK, renamed to close, is the one button left in sight.
  b.cancel->setGeometry(apply);
  b.cancel->hide();
  b.ok->setGeometry(help);
  b.ok->setText(close());
  return 0;
}

int MoveSheetCloseButton(QWidget* sheet) {
  SheetButtons b;
  if (!buttonsOf(sheet, &b)) return -1;
  closeWhereHelpWas(b);
  // The shared helper has put OK in Apply's place; hiding it leaves only Cancel, which reads as
  // close.
  b.ok->hide();
  return 0;
}

int MoveSheetCloseAndOk(QWidget* sheet, uint32_t okTextId) {
  SheetButtons b;
  if (!buttonsOf(sheet, &b)) return -1;
  closeWhereHelpWas(b);
  b.ok->setText(QString::fromStdString(CoreString(okTextId)));
  return 0;
}

int MoveSheetCloseAndControl(QWidget* sheet, QWidget* control) {
  SheetButtons b;
  // The extra control is checked along with the buttons, so a failure leaves the sheet as it was.
  if (!buttonsOf(sheet, &b) || !control) return -1;
  const QRect apply = b.apply->geometry();
  closeWhereHelpWas(b);
  b.ok->hide();
  // Geometry is relative to the parent, so the control lands on Apply's old place only if it
  // shares Apply's parent.
  control->setGeometry(apply);
  return 0;
}

namespace {
// The box layout below root that holds the widget, and its place there.
QBoxLayout* layoutHolding(QLayout* root, QWidget* w, int* at) {
  if (!root) return nullptr;
  // indexOf gives -1 for a widget that is not directly in this box, and the search then goes down
  // into the nested layouts. The index in at is meaningful only when a layout is returned.
  if (auto* box = qobject_cast<QBoxLayout*>(root); box && (*at = box->indexOf(w)) >= 0) return box;
  for (int i = 0; i < root->count(); ++i)
    if (QLayout* inner = root->itemAt(i)->layout())
      if (QBoxLayout* found = layoutHolding(inner, w, at)) return found;
  return nullptr;
}
}  // namespace

int MoveSheetButtonsExtra(QWidget* sheet, QWidget* extra) {
  QWidget* ok = sheet ? kzui::find_control(sheet, kzui::kIdOk) : nullptr;
  auto* cancel = sheet ? qobject_cast<QPushButton*>(kzui::find_control(sheet, kzui::kIdCancel)) : nullptr;
  QWidget* apply = sheet ? kzui::find_control(sheet, kzui::kIdApplyNow) : nullptr;
  if (!ok || !cancel || !apply || !extra) return -1;
  ok->hide();
  apply->hide();
  cancel->setText(close());
  int at = -1;
  QBoxLayout* row = layoutHolding(sheet->layout(), apply, &at);
  if (!row) return -1;
  // Inserting at Apply's index puts the extra widget where the hidden Apply stood, and the layout
  // places it from then on.
  row->insertWidget(at, extra);
  return 0;
}

int IsRectOffScreen(const int rect[4]) {
  QRect avail(0, 0, 1024, 768);
  if (QGuiApplication::primaryScreen()) avail = QGuiApplication::primaryScreen()->availableGeometry();
  // The rectangle is read as left, top, right, bottom. One that is partly visible gives 0: {1000,
  // 700, 1200, 900} on 1024 by 768 passes none of the four tests.
  return rect[0] > avail.width() || rect[1] > avail.height() || rect[2] < 0 || rect[3] < 0 ? 1 : 0;
}

void CopyTextToClipboard(const std::string& text) {
  if (QClipboard* c = QGuiApplication::clipboard()) c->setText(QString::fromStdString(text));
}

void PasteTextFromClipboard(std::string& out) {
  out.clear();
  QClipboard* c = QGuiApplication::clipboard();
  if (!c) return;
  // The limit counts UTF-16 units before the conversion, so the UTF-8 result can hold more bytes
  // than kPasteLimit.
  out = c->text().left(kPasteLimit).toStdString();
}
