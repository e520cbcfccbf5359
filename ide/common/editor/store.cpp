// The editor option store: the options and bookmarks in cmnmod's setting
// file, the keyword locations, the kanji code and the keyword files.
#include "editor/store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "cmnmod.h"
#include "editor/exports.h"
#include "editor/bookmarks.h"
#include "editor/yiied.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzsys/files.h"
#include "kzsys/module.h"
#include "kzsys/toolroot.h"
#include "setupfile.h"

namespace kzcmn {

namespace {

// Keeps the editor's options, font, keyword file locations and per-file bookmarks in one heap
// object, moves them to and from the setting file through CSetupFile, and pushes them into an
// editor control. make_editor_store must run before editor_store gives anything but null. Load
// remembers the path it resolved, and Save writes back to it. ApplyEditorOptions copies the values
// to a control and takes back the font the control reports. Keyword folders under a tool root are
// redirected to the person's data folder, both for reading and for saving an edit.
constexpr char kCustomize[] = "Common\\YiiEdCustomize";
constexpr char kLogFont[] = "Common\\YiiEdCustomize\\LOGFONT";
constexpr char kTagList[] = "Common\\YiiEdCustomize\\TagList";
constexpr char kKeywordFile[] = "Common\\YiiEdCustomize\\KeywordFile";

struct OptionRow {
  const char* key;
  int32_t def;
};
// Indexed by the Option enum, so a new row needs its enumerator at the same place: kTabNum is 13
// and row 13 is "TabNum". Colours are 0x00BBGGRR, so 0xFF80 is red 128, green 255, blue 0.
constexpr OptionRow kOptions[kOptionCount] = {
    {"Ret", 1},          {"Tab", 1},         {"EOF", 1},          {"Number", 1},         {"Space", 1},
    {"Ruler", 1},        {"AutoIndent", 1},  {"CHilite", 1},      {"CPPHilite", 1},      {"ASMHilite", 1},
    {"EXTHilite", 1},    {"REMHilite", 1},   {"AutoLoad", 1},     {"TabNum", 4},         {"TagCol", 0xFF80},
    {"ErrCol", 0xFF},    {"CColor", 0xFF0000}, {"ASMColor", 0x808000}, {"EXTColor", 0x808000},
    {"RetCol", 0xFF0000}, {"TabCol", 0xFF0000}, {"ZspcCol", 0xFF0000}, {"RemCol", 0x808000}};

// These four tables are indexed by KeywordKind: C, C++, assembler, user. The first two hold
// setting keys, the last two the default file names of the extended and the classic format.
const char* const kDirKeys[4] = {"CKeyFileDir", "CppKeyFileDir", "AsmKeyFileDir", "ExtKeyFileDir"};
const char* const kNameKeys[4] = {"CKeyFileName", "CppKeyFileName", "AsmKeyFileName", "ExtKeyFileName"};
const char* const kExtNames[4] = {"CKWFileEx.txt", "CppKWFileEx.txt", "AsmKWFileEx.txt", "ExtKWFileEx.txt"};
const char* const kClassicNames[4] = {"CKWFile.txt", "CppKWFile.txt", "AsmKWFile.txt", "ExtKWFile.txt"};

// Returns a reference so that make_editor_store and destroy_editor_store can replace the pointer
// itself.
CYiiEdDataBase*& store_slot() {
  static CYiiEdDataBase* s = nullptr;
  return s;
}

// The tool root of the keyword folders: "KVTOOL" of the product's key,
// else the suite's own root; without a trailing slash.
std::string keyword_root() {
  char key[512];
  YciCmnGetVeltrixRootRegistry(key, sizeof key, 1);
  kzsettings::Value v;
  std::string root;
  if (profile().registry().get(kzsettings::Root::current_user, key, "KVTOOL", v) ==
          kzsettings::Status::ok &&
      !v.data.empty())
    root = v.data;
  else
    root = kzsys::tool_root();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

// The error_code overload makes a missing or unreadable path give false instead of throwing.
bool is_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// A folder of the tool root (the keyword root or the suite's own root):
// its files are defaults that a person reads but never writes.
bool in_tool_root(const std::string& folder) {
  auto under = [&](std::string root) {
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // The slash added to the root keeps a sibling with the same prefix out: with root /opt/tool,
    // /opt/tool/lib matches and /opt/toolbox does not. An empty root matches nothing.
    return !root.empty() && (folder == root || folder.rfind(root + "/", 0) == 0);
  };
  return under(keyword_root()) || under(kzsys::tool_root());
}

std::string join(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The result keeps its trailing slash: /usr/lib/x.so gives /usr/lib/.
std::string module_folder() {
  std::string self = kzsys::own_module_file();
  const size_t slash = self.rfind('/');
  return slash == std::string::npos ? std::string("/") : self.substr(0, slash + 1);
}

}  // namespace

const char* option_key(int option) { return kOptions[option].key; }
int32_t option_default(int option) { return kOptions[option].def; }

CYiiEdDataBase::CYiiEdDataBase() {
  // The options array has no initializer of its own, so without this loop Get would read
  // indeterminate values before Load.
  for (int i = 0; i < kOptionCount; ++i) options[i] = kOptions[i].def;
}

CYiiEdDataBase::~CYiiEdDataBase() {
  // The dialog was built on this store, so it goes first, while the bookmark lists still exist.
  bookmarkDialog_.reset();
  bookmarks.clear();
}

void CYiiEdDataBase::ensure_bookmark_dialog() {
  if (!bookmarkDialog_) bookmarkDialog_ = std::make_unique<BookmarkDialog>(*this);
}

void CYiiEdDataBase::SetControlVersion(uint32_t high, uint32_t low) {
  // Each part is cut to 8 bits. High 0x00010002 with low 0x00030004 gives controlVersion 0x010203
  // and revision 4, which GetFullVersion joins to 0x01020304.
  const uint32_t major = (high >> 16) & 0xFF, minor = high & 0xFF, build = (low >> 16) & 0xFF;
  controlVersion = major * 0x10000 + minor * 0x100 + build;
  controlRevision = static_cast<uint16_t>(low & 0xFF);
}

void CYiiEdDataBase::Load(bool ext_keywords, const std::string& setting_file) {
  extKeywords = ext_keywords;
  CSetupFile f(kzsys::own_module_file(), "Common", setting_file.empty() ? nullptr : setting_file.c_str());
  // Kept so that Save opens the same file even when no name was given here.
  settingFile = f.path();
  for (int i = 0; i < kOptionCount; ++i) options[i] = f.GetInt(kCustomize, kOptions[i].key, kOptions[i].def);
  fontSize = f.GetInt(kLogFont, "FontSize", 14);
  // The same limit of 31 bytes as in SetFont.
  fontName = f.GetString(kLogFont, "FontName", "FixedSys").substr(0, 31);

  // Bookmarks: "File1".."FileN"; the path is before the last colon.
  bookmarks.clear();
  const int32_t n = f.GetInt(kTagList, "EnableNumber", 0);
  std::string previous;
  // Pointers to lists can be kept across insertions because std::map does not move its elements.
  BookmarkList* list = nullptr;
  std::map<std::string, BookmarkList*> seen;  // each path made canonical once
  for (int32_t i = 1; i <= n; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "File%d", i);
    const std::string v = f.GetStringAsRead(kTagList, key, "");
    // The first empty entry ends the reading even if "EnableNumber" is larger, while an entry
    // without a colon is merely skipped.
    if (v.empty()) break;
    const size_t colon = v.rfind(':');
    if (colon == std::string::npos) continue;
    const std::string path = v.substr(0, colon);
    // Entries of one file normally stand together, so the map is searched only when the path
    // changes.
    if (!list || path != previous) {
      auto it = seen.find(path);
      list = it != seen.end() ? it->second : (seen[path] = &FindOrCreateList(path));
    }
    previous = path;
    AddBookmark(list, path, static_cast<uint32_t>(leading_number(v.substr(colon + 1))), false);
  }
  // Entries were appended unsorted above. Sorted insertion and RemoveBookmark use binary search,
  // so each list must be in line order before Load returns.
  for (auto& [k, l] : bookmarks) SortList(l);

  statusBar = f.GetInt(kCustomize, "StatusBar", 1);
  kwdColoring = f.GetInt(kCustomize, "KwdColoring", 1);

  if (extKeywords) {
    const std::string lib = keyword_root() + "/lib";
    for (int k = 0; k < 4; ++k) {
      kwFolder[k] = f.GetString(kKeywordFile, kDirKeys[k], lib.c_str());
      kwFile[k] = f.GetString(kKeywordFile, kNameKeys[k], kExtNames[k]);
    }
  } else {
    // In classic mode only the folders can be configured, through the profile; the file names are
    // fixed.
    const std::string own = module_folder();
    for (int k = 0; k < 4; ++k) {
      kwFolder[k] = profile().get_string("Common", kDirKeys[k], own);
      kwFile[k] = kClassicNames[k];
    }
  }
}

bool CYiiEdDataBase::Save() {
  CSetupFile f(kzsys::own_module_file(), "Common", settingFile.empty() ? nullptr : settingFile.c_str());
  // One write of the file, the keys in the table's order.
  f.HoldWrites();
  std::vector<std::pair<std::string, std::string>> custom;
  for (int i = 0; i < kOptionCount; ++i) custom.emplace_back(kOptions[i].key, CSetupFile::IntText(options[i]));
  bool ok = f.WriteKeys(kCustomize, custom);
  // The write stands left of && so that it still runs after an earlier one failed; ok only gathers
  // the outcome.
  ok = f.WriteKeys(kLogFont, {{"FontSize", CSetupFile::IntText(fontSize)}, {"FontName", fontName}}) && ok;
  // The bookmarks: "EnableNumber" and "File1".."FileN" replace the section
  // in one write, so surplus keys of an earlier save go with it.
  std::vector<std::pair<std::string, std::string>> tags;
  int32_t k = 0;
  // The total is counted first because "EnableNumber" is written ahead of the entries; 12
  // bookmarks give "00000012".
  for (const auto& [key, list] : bookmarks) k += static_cast<int32_t>(list.size());
  char number[16];
  std::snprintf(number, sizeof number, "%08d", k);
  tags.reserve(static_cast<size_t>(k) + 1);
  tags.emplace_back("EnableNumber", number);
  k = 0;
  // The numbering runs on across lists, as Load expects one unbroken series from "File1". The path
  // is written as stored in the entry, not as the canonical map key.
  for (const auto& [key, list] : bookmarks)
    for (const BookmarkEntry& e : list) tags.emplace_back("File" + std::to_string(++k), e.path + ":" + std::to_string(e.line));
  ok = f.WriteSection(kTagList, tags) && ok;
  ok = f.WriteKeys(kCustomize, {{"StatusBar", CSetupFile::IntText(statusBar)},
                                 {"KwdColoring", CSetupFile::IntText(kwdColoring)}}) && ok;
  // Classic mode leaves the keyword section untouched, since its locations did not come from this
  // file.
  if (extKeywords) {
    std::vector<std::pair<std::string, std::string>> kw;
    for (int i = 0; i < 4; ++i) {
      kw.emplace_back(kDirKeys[i], kwFolder[i]);
      kw.emplace_back(kNameKeys[i], kwFile[i]);
    }
    ok = f.WriteKeys(kKeywordFile, kw) && ok;
  }
  // ReleaseWrites is called first so that the held writes are released whatever ok says.
  return f.ReleaseWrites() && ok;
}

std::string CYiiEdDataBase::KeywordPath(int kind) const { return join(ReadKeywordFolder(kind), kwFile[kind]); }

std::string CYiiEdDataBase::ReadKeywordFolder(int kind) const {
  // A trimmed copy serves only the comparison with the tool root; a folder that is kept is
  // returned exactly as stored.
  std::string folder = kwFolder[kind];
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!in_tool_root(folder)) return kwFolder[kind];
  const std::string own = kzsettings::Registry::data_folder();
  // The person's own copy wins over the default file. The tool root's file is read only when it
  // exists and no own copy does.
  if (is_file(join(own, kwFile[kind])) || !is_file(join(folder, kwFile[kind]))) {
    // A missing file is made where a person's files go.
    std::error_code ec;
    std::filesystem::create_directories(own, ec);
    return own;
  }
  return kwFolder[kind];
}

// Only the file name survives the move, so subfolders of the tool root are dropped. A path without
// a slash, or outside the tool root, comes back unchanged.
std::string person_keyword_path(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || !in_tool_root(path.substr(0, slash))) return path;
  return join(kzsettings::Registry::data_folder(), path.substr(slash + 1));
}

// Adds an empty list when there is none, and HasBookmarks counts that list too. Use FindList for a
// lookup that must not add.
BookmarkList& CYiiEdDataBase::FindOrCreateList(const std::string& path) { return bookmarks[canonical_path(path)]; }

BookmarkList* CYiiEdDataBase::FindList(const std::string& path) {
  auto it = bookmarks.find(canonical_path(path));
  return it == bookmarks.end() ? nullptr : &it->second;
}

void CYiiEdDataBase::DropList(const std::string& path) { bookmarks.erase(canonical_path(path)); }

// Returns the index of the new entry, or -1 for a null list. After an unsorted add the caller must
// run SortList before any sorted add or RemoveBookmark.
int CYiiEdDataBase::AddBookmark(BookmarkList* list, const std::string& path, uint32_t line, bool sorted) {
  if (!list) return -1;
  if (!sorted) {
    list->push_back({path, line});
    return static_cast<int>(list->size() - 1);
  }
  // upper_bound puts a new entry behind those of the same line, and duplicates are kept: adding 7
  // to 3, 7, 7 gives index 3.
  auto it = std::upper_bound(list->begin(), list->end(), line,
                             [](uint32_t l, const BookmarkEntry& e) { return l < e.line; });
  it = list->insert(it, {path, line});
  return static_cast<int>(it - list->begin());
}

void CYiiEdDataBase::RemoveBookmark(const std::string& path, uint32_t line) {
  auto found = bookmarks.find(canonical_path(path));
  if (found == bookmarks.end()) return;
  BookmarkList& l = found->second;
  // Needs the list in line order. One call removes at most one entry, the first of several on the
  // same line.
  auto it = std::lower_bound(l.begin(), l.end(), line, [](const BookmarkEntry& e, uint32_t v) { return e.line < v; });
  if (it != l.end() && it->line == line) l.erase(it);
  // An emptied list is dropped so that HasBookmarks turns false again; l must not be used after
  // this.
  if (l.empty()) bookmarks.erase(found);
}

// A heap sort, ascending by line. It is not stable, so entries on the same line may change their
// order.
void CYiiEdDataBase::SortList(BookmarkList& list) {
  std::make_heap(list.begin(), list.end(), [](const BookmarkEntry& a, const BookmarkEntry& b) { return a.line < b.line; });
  std::sort_heap(list.begin(), list.end(), [](const BookmarkEntry& a, const BookmarkEntry& b) { return a.line < b.line; });
}

CYiiEdDataBase* editor_store() { return store_slot(); }
void make_editor_store() {
  // A second call keeps the existing store and its contents.
  if (!store_slot()) store_slot() = new CYiiEdDataBase();
}
void destroy_editor_store() {
  delete store_slot();
  // Cleared so that editor_store gives null and a later make_editor_store builds a new one.
  store_slot() = nullptr;
}

std::string canonical_path(const std::string& path) {
  namespace fs = std::filesystem;
  if (path.empty()) return path;
  std::error_code ec;
  // weakly_canonical resolves the part of the path that exists and normalises the rest, so a file
  // not yet saved still gets a usable key.
  fs::path p = fs::weakly_canonical(fs::absolute(fs::path(path), ec), ec);
  // On an error the path is only tidied as text; symbolic links stay unresolved.
  if (ec) p = fs::absolute(fs::path(path), ec).lexically_normal();
  std::string s = p.string();
  if (s.empty()) return path;
  return s;
}

void ApplyEditorOptions(CYiiEd& c, CYiiEdDataBase& s) {
  if (!c.IsWindow()) return;
  // Without cppMode, or with no manage object, the C++ keywords, colour and switch are not sent to
  // the control.
  const bool cpp = module().manage && module().manage->cppMode;
  if (s.ExtKeywords()) {
    // The number passed for each kind is not its KeywordKind index: C goes with 1, C++ with 8,
    // assembler with 2 and user with 4.
    c.KWResetEx(s.ReadKeywordFolder(kKwC), s.KeywordFile(kKwC), int16_t(1), true);
    if (cpp) c.KWResetEx(s.ReadKeywordFolder(kKwCpp), s.KeywordFile(kKwCpp), int16_t(8), true);
    c.KWResetEx(s.ReadKeywordFolder(kKwAsm), s.KeywordFile(kKwAsm), int16_t(2), false);
    c.KWResetEx(s.ReadKeywordFolder(kKwExt), s.KeywordFile(kKwExt), int16_t(4), false);
  } else {
    // The classic call passes only the folder, so the stored file name plays no part here.
    c.KWReset(s.ReadKeywordFolder(kKwC), int16_t(1));
    if (cpp) c.KWReset(s.ReadKeywordFolder(kKwCpp), int16_t(8));
    c.KWReset(s.ReadKeywordFolder(kKwAsm), int16_t(2));
    c.KWReset(s.ReadKeywordFolder(kKwExt), int16_t(4));
  }
  // Splits a stored colour for setters that take three parts: 0x808000 gives red 0, green 128,
  // blue 128.
  auto rgb = [](int32_t v, auto set) {
    const uint32_t u = static_cast<uint32_t>(v);
    set(red_of(u), green_of(u), blue_of(u));
  };
  rgb(s.Get(kTagCol), [&](int16_t r, int16_t g, int16_t b) { c.SetTagCol(r, g, b); });
  rgb(s.Get(kErrCol), [&](int16_t r, int16_t g, int16_t b) { c.SetErrCol(r, g, b); });
  rgb(s.Get(kCColor), [&](int16_t r, int16_t g, int16_t b) { c.SetHlCCol(r, g, b); });
  // The option table has no C++ colour, so C++ keywords share the C one.
  if (cpp) rgb(s.Get(kCColor), [&](int16_t r, int16_t g, int16_t b) { c.SetHlCppCol(r, g, b); });
  rgb(s.Get(kASMColor), [&](int16_t r, int16_t g, int16_t b) { c.SetHlACol(r, g, b); });
  rgb(s.Get(kEXTColor), [&](int16_t r, int16_t g, int16_t b) { c.SetHlECol(r, g, b); });
  c.SetTabNum(static_cast<int16_t>(s.Get(kTabNum)));
  c.SetDpRet(s.Get(kRet) != 0);
  c.SetDpTab(s.Get(kTab) != 0);
  c.SetDpEof(s.Get(kEOF) != 0);
  c.SetDpNum(s.Get(kNumber) != 0);
  c.SetDpSp(s.Get(kSpace) != 0);
  c.SetDpRuler(s.Get(kRuler) != 0);
  c.SetAutoIndent(s.Get(kAutoIndent) != 0);
  c.HlCKeyWd(s.Get(kCHilite) != 0);
  if (cpp) c.HlCppKeyWd(s.Get(kCPPHilite) != 0);
  c.HlAKeyWd(s.Get(kASMHilite) != 0);
  c.HlEKeyWd(s.Get(kEXTHilite) != 0);
  c.HlComment(s.Get(kREMHilite) != 0);
  rgb(s.Get(kRetCol), [&](int16_t r, int16_t g, int16_t b) { c.SetRetCol(r, g, b); });
  rgb(s.Get(kTabCol), [&](int16_t r, int16_t g, int16_t b) { c.SetTabCol(r, g, b); });
  rgb(s.Get(kZspcCol), [&](int16_t r, int16_t g, int16_t b) { c.SetSpCol(r, g, b); });
  rgb(s.Get(kRemCol), [&](int16_t r, int16_t g, int16_t b) { c.SetCommentCol(r, g, b); });
  c.SetFontName(s.GetFontName());
  c.SetFontSize(static_cast<int16_t>(s.GetFontSize()));
  if (QWidget* w = c.window()) w->update();
  // The control may refuse the face: the store takes what it uses.
  const std::string face = c.GetFName();
  const int16_t size = c.GetFSize();
  // Without this the store, and the next Save, would keep a font the control does not show.
  if (face != s.GetFontName() || size != s.GetFontSize()) s.SetFont(face, size);
  const int32_t undo = profile().get_int("Common", "UndoRedoStackSize", 0);
  // A missing or zero setting leaves the control's own stack size.
  if (undo != 0) c.SetUndoRedoStackSize(undo);
}

std::vector<std::string> builtin_keywords(int kind) {
  static const char* const c[] = {"auto", "break", "case", "char", "const", "continue", "default", "do", "double",
                                  "else", "enum", "extern", "float", "for", "goto", "if", "include", "int", "long",
                                  "register", "return", "short", "signed", "sizeof", "static", "struct", "switch",
                                  "typedef", "union", "unsigned", "void", "volatile", "while", "define", "defined",
                                  "elif", "endif", "error", "ifdef", "ifndef", "line", "pragma", "undef"};
  static const char* const cpp[] = {"bool", "catch", "class", "const_cast", "delete", "dynamic_cast", "explicit",
                                    "export", "false", "friend", "inline", "mutable", "namespace", "new",
                                    "operator", "private", "protected", "public", "reinterpret_cast",
                                    "static_cast", "template", "this", "throw", "true", "try", "typeid",
                                    "typename", "using", "virtual", "wchar_t"};
  // The numbering differs from KeywordKind: here 1 is assembler and 2 is C++, there 1 is C++ and 2
  // is assembler. A caller holding a KeywordKind must swap them. Kind 3 and unknown kinds give an
  // empty list.
  switch (kind) {
    case 0: return {std::begin(c), std::end(c)};
    case 1: return {"asm"};
    case 2: return {std::begin(cpp), std::end(cpp)};
    default: return {};
  }
}

std::vector<std::string> load_keywords(const std::string& path, bool extended) {
  std::vector<std::string> out;
  std::ifstream in(path, std::ios::binary);
  if (!in) return out;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (extended) {
    // The header line is skipped without being checked. A file with no line feed holds nothing but
    // a header and gives an empty list.
    size_t at = bytes.find('\n');
    if (at == std::string::npos) return out;
    ++at;
    while (at < bytes.size()) {
      size_t nl = bytes.find('\n', at);
      if (nl == std::string::npos) nl = bytes.size();
      std::string line = bytes.substr(at, nl - at);
      // Dropping the CR lets files with plain LF endings load as well.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) out.push_back(line);
      at = nl + 1;
    }
  } else {
    size_t at = 0;
    while (at < bytes.size()) {
      size_t z = bytes.find('\0', at);
      if (z == std::string::npos) z = bytes.size();
      // Runs of NUL yield no words, so reading does not depend on the slot width: "if", 13 NULs,
      // "for" gives two words. A last word without a NUL is kept.
      if (z > at) out.push_back(bytes.substr(at, z - at));
      at = z + 1;
    }
  }
  return out;
}

bool save_keywords(const std::string& path, const std::vector<std::string>& words, bool extended) {
  std::string block;
  if (extended) {
    block = "[YiiEd EXTENDED KEYWORD_FILE]\r\n";
    for (const std::string& w : words) block += w + "\r\n";
  } else {
    for (const std::string& w : words) {
      // An empty word would become a slot of 15 NULs, which the loader skips anyway.
      if (w.empty()) continue;
      // The size is always rounded up past the word, so at least one NUL follows it: 2 or 14
      // characters take 15 bytes, 15 take 30.
      const size_t slot = (w.size() / 15) * 15 + 15;
      std::string s = w;
      s.resize(slot, '\0');
      block += s;
    }
  }
  // Through a temporary and a rename: a failed write keeps the old file.
  return kzsys::write_file_atomic(path, block);
}

}  // namespace kzcmn

using namespace kzcmn;

// 3 (EUC) for a nonzero flag; else the profile's "YiiEdKanjiCode", 4 when
// it is missing, 0 or negative.
CMN_API void YciCmnSetEucCode(int32_t flag) {
  CYiiEdDataBase* s = editor_store();
  if (!s) return;
  if (flag) {
    s->SetKanjiCode(3);
    return;
  }
  const int32_t v = profile().get_int("Common", "YiiEdKanjiCode", -1);
  // Zero and negative values must be caught here, because SetKanjiCode would turn them into 1. It
  // still turns a value above 6 into 1, so a profile value of 9 ends as 1.
  s->SetKanjiCode(v <= 0 ? 4 : v);
}
