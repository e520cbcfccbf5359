// CYiiEdDataBase: the one store of the built-in editor's options and of
// the bookmarks of files that are not open; the keyword files of the four
// kinds; ApplyEditorOptions, which gives the store to one editor control.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kzcmn {

class CYiiEd;
class CSetupFile;
class BookmarkDialog;

struct BookmarkEntry {
  std::string path;  // as stored
  uint32_t line = 0;
};
using BookmarkList = std::vector<BookmarkEntry>;

// The integer options in the setting file's order ("Ret" .. "RemCol").
enum Option : int {
  kRet, kTab, kEOF, kNumber, kSpace, kRuler, kAutoIndent, kCHilite, kCPPHilite, kASMHilite, kEXTHilite,
  kREMHilite, kAutoLoad, kTabNum, kTagCol, kErrCol, kCColor, kASMColor, kEXTColor, kRetCol, kTabCol, kZspcCol,
  kRemCol, kOptionCount
};
const char* option_key(int option);
int32_t option_default(int option);

// The keyword kinds of the store (the order of the four location pairs).
enum KeywordKind : int { kKwC, kKwCpp, kKwAsm, kKwExt };

class CYiiEdDataBase {
 public:
  CYiiEdDataBase();
  ~CYiiEdDataBase();

  void SetControlVersion(uint32_t high, uint32_t low);
  void SetControlFolder(const std::string& path) { controlFolder = path; }
  uint32_t GetControlVersion() const { return controlVersion; }
  uint32_t GetFullVersion() const { return controlVersion * 256 + (controlRevision & 0xFF); }
  const std::string& GetControlFolder() const { return controlFolder; }

  // The setting file is the one given, else CSetupFile's.
  void Load(bool ext_keywords, const std::string& setting_file = std::string());
  bool Save();

  int32_t Get(int option) const { return options[option]; }
  void Set(int option, int32_t value) { options[option] = value; }
  const std::string& GetFontName() const { return fontName; }
  int32_t GetFontSize() const { return fontSize; }
  void SetFont(const std::string& face, int32_t size) {
    fontName = face.substr(0, 31);
    fontSize = size;
  }
  int32_t GetStatusBar() const { return statusBar; }
  void SetStatusBar(int32_t v) { statusBar = v; }
  int32_t GetKwdColoring() const { return kwdColoring; }
  void SetKwdColoring(int32_t v) { kwdColoring = v; }
  // 0 or less, or above 6, is stored as 1.
  void SetKanjiCode(int32_t code) { kanjiCode = code <= 0 || code > 6 ? 1 : code; }
  int32_t GetKanjiCode() const { return kanjiCode; }
  // The code a load hands the control: 5 and 6 load as 1 and 3.
  int32_t LoadKanjiCode() const { return kanjiCode == 5 ? 1 : kanjiCode == 6 ? 3 : kanjiCode; }

  const std::string& KeywordFolder(int kind) const { return kwFolder[kind]; }
  const std::string& KeywordFile(int kind) const { return kwFile[kind]; }
  void SetKeywordFolder(int kind, const std::string& f) { kwFolder[kind] = f; }
  void SetKeywordFile(int kind, const std::string& f) { kwFile[kind] = f; }
  bool ExtKeywords() const { return extKeywords; }
  // The keyword file of a kind as it is read, joined.
  std::string KeywordPath(int kind) const;
  // The folder a kind is read from: a folder of the tool root gives way to
  // the person's data folder when that holds the file or neither does (a
  // missing file is then made there); any other folder as stored.
  std::string ReadKeywordFolder(int kind) const;

  // Bookmarks of closed files, keyed by the canonical path.
  BookmarkList& FindOrCreateList(const std::string& path);
  BookmarkList* FindList(const std::string& path);
  void DropList(const std::string& path);
  void ClearAll() { bookmarks.clear(); }
  static int AddBookmark(BookmarkList* list, const std::string& path, uint32_t line, bool sorted);
  void RemoveBookmark(const std::string& path, uint32_t line);
  static void SortList(BookmarkList& list);
  bool HasBookmarks() const { return !bookmarks.empty(); }
  const std::map<std::string, BookmarkList>& Bookmarks() const { return bookmarks; }

  BookmarkDialog* bookmarkDialog() const { return bookmarkDialog_.get(); }
  void ensure_bookmark_dialog();
  const std::string& SettingFile() const { return settingFile; }

 private:
  std::unique_ptr<BookmarkDialog> bookmarkDialog_;
  std::string kwFolder[4], kwFile[4];
  uint32_t controlVersion = 0;
  uint16_t controlRevision = 0;
  std::string controlFolder;
  int32_t options[kOptionCount];
  std::string fontName = "FixedSys";
  int32_t fontSize = 14;
  int32_t kanjiCode = 4;
  int32_t statusBar = 1, kwdColoring = 1;
  bool extKeywords = true;
  std::string settingFile;
  std::map<std::string, BookmarkList> bookmarks;
};

// The module's store (null outside InitDLL .. ExitDLL).
CYiiEdDataBase* editor_store();
void make_editor_store();
void destroy_editor_store();

// Applies the store to one control (keyword files, colours, switches,
// font with its feedback, undo stack size).
void ApplyEditorOptions(CYiiEd& control, CYiiEdDataBase& store);

// A path made canonical: symbolic links and "." / ".." resolved when the
// file exists, else made absolute and normal. Never case-folded.
std::string canonical_path(const std::string& path);

// Keyword files (classic: 15-byte padded slots; extended: a header line
// and CR LF lines). Load gives an empty list when it cannot read.
std::vector<std::string> load_keywords(const std::string& path, bool extended);
bool save_keywords(const std::string& path, const std::vector<std::string>& words, bool extended);
// Where a person's edit of a keyword file goes: a file of the tool root is
// written under the same name in the person's data folder instead.
std::string person_keyword_path(const std::string& path);
// The built-in list of a kind 0 C, 1 assembler, 2 C++, 3 user.
std::vector<std::string> builtin_keywords(int kind);

}  // namespace kzcmn
