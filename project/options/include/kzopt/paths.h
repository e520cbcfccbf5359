// Path texts as the project manager keeps them: Windows form ("\" the only
// separator, drive letters, "\\server\share"), code page 932 with
// double-byte characters stepped as wholes, compared without regard to
// case. They become native (kzsys::to_native) only where the file system is
// called. Also the small file tasks, text helpers, numeric value texts and
// tool helpers the option model, the build and the shell share.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

namespace kzsys {
class NameCaseMatcher;
}

namespace kzopt {

class CTolOpt;

// Path texts.
void AppendBackslash(std::string& path);
void DropTrailingBackslash(std::string& path);
void MakeRelativePath(const std::string& path, std::string& out, const std::string& base);
int ResolveFullPath(const std::string& path, std::string& out, const std::string& base);
// 1 exists, 0 well formed but missing, -1 malformed.
int CheckDirectoryPath(const std::string& path);
// 1 every level exists or was made; 0 after the message.
int CreateDirectoryPath(const std::string& path);
// Parts of a path: 1 drive, 2 directory (with its "\"), 4 name, 8 extension.
enum : int { kPartDrive = 1, kPartDir = 2, kPartName = 4, kPartExt = 8 };
std::string SplitPathParts(const std::string& path, int parts);
// SplitPathParts(path, kPartName) as a view into path.
std::string_view PathNamePart(std::string_view path);
// SplitPathParts(path, kPartExt) as a view into path.
std::string_view PathExtPart(std::string_view path);
// SplitPathParts' drive and directory (first) and name and extension
// (second) in one pass.
std::pair<std::string, std::string> SplitDirAndFile(const std::string& path);
// The same parts as views into path.
std::pair<std::string_view, std::string_view> DirAndFileParts(std::string_view path);
std::string ChangeFileExtension(const std::string& path, const std::string& ext);

// Files.
int CheckFileExists(const std::string& path, int report);
int CanWriteFile(const std::string& path);
int GetFileInfoText(const std::string& path, uint64_t& size, std::string& text);
int FindFileInPathLists(std::string& name, const std::vector<std::string>& lists);
// Names matching a wildcard pattern (directories, "." and ".." included),
// in byte order; ListFilePaths gives each with the pattern's drive and
// directory in front.
void ListFileNames(const std::string& pattern, std::vector<std::string>& out);
void ListFilePaths(const std::string& pattern, std::vector<std::string>& out);
// Every entry of a directory ("." and ".." left out) in byte order of its
// name as stored in projects, each with its native name and whether it is a
// directory: told by the entry's type, a stat only where the file system
// leaves that open or the entry is a link. One read of the directory for a
// walk that needs both its files and its sub-directories; the names are
// held in one buffer (a name of 7-bit bytes once for both forms).
class DirectoryListing {
 public:
  // The entries of dir (Windows text); none when it cannot be read.
  void Read(const std::string& dir);
  size_t size() const { return entries_.size(); }
  std::string_view name(size_t i) const { return view(entries_[i].name_at, entries_[i].name_size); }
  std::string_view native(size_t i) const { return view(entries_[i].native_at, entries_[i].native_size); }
  bool directory(size_t i) const { return entries_[i].directory; }

 private:
  struct Entry {
    uint64_t key;  // the name's first eight bytes, the first the highest
    uint32_t name_at, name_size, native_at, native_size;
    bool directory;
  };
  std::string_view view(uint32_t at, uint32_t size) const { return std::string_view(bytes_).substr(at, size); }
  std::string bytes_;
  std::vector<Entry> entries_;
};
int AppendTextToFile(const std::string& path, const std::string& text);
void ShowFileInOutput(const std::string& path);
// An option file's text as the tools read it: every double-quoted path in
// Windows text (one that holds a backslash) becomes its native path (UTF-8,
// "/", the case of what exists on disk); the other bytes stay as they are.
std::string NativeOptionFileText(const std::string& text);
// The conversion of NativeOptionFileText for one quoted path after another:
// the folder of the last path is converted once and the names of a folder
// are matched to the disk through one listing of it.
class NativeOptionPaths {
 public:
  NativeOptionPaths();
  ~NativeOptionPaths();
  NativeOptionPaths(const NativeOptionPaths&) = delete;
  NativeOptionPaths& operator=(const NativeOptionPaths&) = delete;
  // Appends what the text between one pair of quotes becomes.
  void Append(std::string& out, std::string_view inner);
  // The same for the text folder + name + ext of the folder set last, not
  // joined where the folder (ending with "\") is the path's for certain.
  // before and after (quotes, a line's end) go round it in the same step.
  void SetFolder(std::string_view folder);
  void AppendName(std::string& out, std::string_view name, std::string_view ext, std::string_view before = {},
                  std::string_view after = {});
  // The pieces that joined are what folder + name + ext becomes, for the
  // folder set last; false when only AppendName's general way can tell.
  struct Pieces {
    std::string_view a, b, c;
  };
  bool NamePieces(std::string_view name, std::string_view ext, Pieces& out);

 private:
  // Whether folder (ending with "\", 7-bit bytes) converts; native_folder_ then holds it.
  bool folder_converts(std::string_view folder);
  std::unique_ptr<kzsys::NameCaseMatcher> names_;
  std::string folder_, native_folder_, native_;
  bool folder_known_ = false, folder_ok_ = false;
  // AppendName's folder, whether its names join it the quick way (7-bit
  // bytes, ending with "\") and its native form when it has one.
  std::string set_folder_, set_native_;
  bool set_known_ = false, set_plain_ = false, set_ok_ = false;
  // Every name of the set folder other than its dots matches as written.
  bool set_as_written_ = false;
};
// Text already native put at a place of an option file's Windows text: a
// run of whole quoted lines, so that it lies between pairs of quotes.
struct NativeTextPiece {
  size_t at;
  std::string_view text;
};
// NativeOptionFileText of text with the pieces (in the order of their
// places) put in. false, out unfinished, when a piece with text falls inside
// a pair of quotes or after a quote without its pair: the pieces' Windows
// text would pair the quotes otherwise there.
bool NativeOptionFileText(std::string_view text, const std::vector<NativeTextPiece>& pieces, NativeOptionPaths& paths,
                          std::string& out);
// A new, empty, unique file "_kv......" in the option directory, else TMP,
// else the current directory (mkstemp, mode 0600). The first form closes the
// descriptor and leaves the file; the second hands it out (-1 on failure).
int MakeTempFileName(std::string& out);
// option_dir, when given, stands for the option directory (the one of the
// configuration an expansion is made for).
int MakeTempFileName(std::string& out, int& fd, const std::string& option_dir = "");
// The include-list file of a tool run: "*" lines are messages, other lines
// file names resolved against base_dir ("" = the current directory); a line
// that names no existing file is skipped.
void ReadIncludeListFile(const std::string& path, std::vector<std::string>& files,
                         std::vector<std::string>& messages, const std::string& base_dir = {});
// Deletes the files the pattern matches; stops at the first one refused for
// lack of access when report is set (message 8054 in the output window,
// result 0). A file without any write bit carries the read-only mark and is
// refused as the access-denied error is. 1 otherwise.
int DeleteFilesByPattern(const std::string& pattern, int report);
// One file by the same rules (exact case first, then a case-insensitive
// match): 0 when refused for lack of access and reported, else 1.
int DeleteFileReported(const std::string& path, int report);
// Reports a file cause (2 to 13, others E4134W) with ManMessageBox.
int ShowFileError(int cause, const std::string& prefix, const std::string& path, bool to_output, int style);
// The file cause of an errno value of a failed open or write.
int FileCauseOfErrno(int err);

// Texts.
// Appends the pieces of text between separators, empty pieces left out.
void SplitTokens(std::string_view text, std::string_view separators, std::vector<std::string>& out);
int FindInvalidIdentifierChar(const std::string& text);
void ShowMessageInOutput(int message_id, const std::string& prefix, const std::string& suffix, int coloured,
                         uint32_t colour);

// Numbers as texts.
int TextToValue(uint32_t& value, const std::string& text, int default_radix);
int RadixConvertText(const std::string& text, std::string& dst, size_t size, int out_radix, int default_radix);
int RadixConvertTextAppend(const std::string& text, std::string& dst, size_t size, int out_form,
                           int default_radix);
bool FormatOptionValue(const std::string& text, std::string& out, int out_form, int default_radix);
// The prefixed 32-bit form (0x, H', B', O', D'); an unsupported radix leaves
// the destination untouched.
void ValueToRadixText(uint32_t value, std::string& out, size_t size, int radix);
// The same digits without a prefix; a negative radix means 16.
void ValueToRadixDigits(uint32_t value, std::string& out, size_t size, int radix);
// Digit writers: each writes at dst, ends it and returns the terminator.
char* FormatBinaryDigits(char* dst, uint32_t value, int bits);
char* FormatOctalDigits(char* dst, uint32_t value, int bytes);
char* FormatDecimalDigits(char* dst, uint32_t value, bool is_signed, int bits);
char* FormatHexDigits(char* dst, uint32_t value, int bytes);

// Dialog parts the chooser functions work on.
class EditBox {
 public:
  virtual ~EditBox();
  virtual void set_focus() = 0;
  virtual std::string text() = 0;
  virtual void set_text(const std::string& text) = 0;
  virtual void selection(int& start, int& end) = 0;
  virtual void select(int start, int end) = 0;
  // Replaces the selection without an undo record.
  virtual void replace_selection(const std::string& text) = 0;
};
class FolderChooser {
 public:
  virtual ~FolderChooser();
  // BrowseForFolder: true with the folder, false when cancelled.
  virtual bool browse_folder(const std::string& title, std::string& folder) = 0;
};
class FileChooser {
 public:
  virtual ~FileChooser();
  // The file-open dialog: true with the chosen full path.
  virtual bool open_file(const std::string& filter, uint32_t flags, const std::string& dir,
                         const std::string& title, std::string& path) = 0;
  virtual std::string common_dir(int kind) = 0;
  virtual void set_common_dir(int kind, const std::string& dir) = 0;
};
class PropertySheetRunner {
 public:
  virtual ~PropertySheetRunner();
  virtual void run(const std::string& title, void* item, int page, void* owner) = 0;
};
std::string AddBrowsedFolderToPathList(EditBox* edit, FolderChooser& chooser, int select_all);
std::string BrowseForFile(FileChooser& chooser, const std::string& filter, uint32_t flags, int kind,
                          const std::string& title, EditBox* edit, const std::string& initial_dir);
void ShowFileProperties(PropertySheetRunner& sheet, void* item, int page, void* owner);

// Tools.
int IsCSourceKind(int kind);
int IsAsmSourceKind(int kind);
int CreateToolOptionObject(int tool, std::unique_ptr<CTolOpt>& out);
void GetToolItemName(int tool, int item, std::string& name);
int QueryToolVersion(int tool, const char* executable, std::string& line);

// Case-insensitive (ASCII) comparison of path texts.
bool EqualNoCase(std::string_view a, std::string_view b);
// The text with its ASCII letters lowered and double-byte characters kept:
// two texts are EqualNoCase exactly when their folds are equal (a key for
// sets of path texts).
std::string FoldNoCase(std::string_view s);
// A 64-bit hash of FoldNoCase(s), made without the copy; continued from
// the hash of a text that ends at a character's end, it is the hash of
// that text followed by s. Equal folds give equal hashes (unequal ones
// rarely do).
constexpr uint64_t kFoldedHashStart = 14695981039346656037ull;
uint64_t FoldedHash(std::string_view s, uint64_t from = kFoldedHashStart);

}  // namespace kzopt
