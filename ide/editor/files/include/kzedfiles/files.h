// File loading and saving of the editor control: type detection (Shift-JIS,
// EUC-JP, UTF-16 and their line ends), conversion in both directions, the
// illegal-character check, load into and save from a text core document,
// backups before an overwrite, and the messages and dialogs of the load and
// save (through a FileHost, so the same code runs in the control and in tests).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kzedtext/document.h"
#include "kzedtext/host.h"

namespace kzedfiles {

// File types (low byte of the 16-bit type argument; high byte 1 is quiet).
enum : uint16_t {
  kTypeSjisCrLf = 1,
  kTypeUnicode = 2,
  kTypeEucLf = 3,
  kTypeAuto = 4,
  kTypeSjisLf = 5,
  kTypeEucCrLf = 6,
  // UTF-8 text (the normal encoding of sources here), with CR LF or LF line
  // ends: found by detection, kept for the save.
  kTypeUtf8CrLf = 7,
  kTypeUtf8Lf = 8,
};

// Message and dialog ids of loading and saving.
enum : int {
  kMsgTooLarge = 1403,
  kStrLineNo = 1405,
  kMsgLinesCut = 1406,
  kMsgTextTooLarge = 1407,
  kMsgReadOnly = 1408,
  kMsgCannotCreate = 1409,
  kMsgIllegalChar = 1410,
  kMsgUneditedOverwrite = 1462,
  kMsgBackupChars = 1463,
  kMsgBackupRuleLong = 1464,
  kMsgBackupSameName = 1465,
  kMsgBackupNameLong = 1466,
  kMsgBackupReadOnly = 1467,
  kMsgBackupFailed = 1468,
  kMsgUnicodeCut = 1476,
  kMsgWriteFailed = 1477,
  kDlgIllegalChar = 303,
  kDlgConverted = 316,
};

// Answers of the illegal-character dialog.
enum class IllegalAnswer { kAbort, kConvert, kConvertAll };

// Texts of this part of the control that the text core's table lacks
// (code page 932); the core's MessageText for the rest.
const std::string& FileMessageText(int id);

// What loading and saving ask of the control around them.
class FileHost {
 public:
  virtual ~FileHost() = default;
  // A message box with a text (code page 932).
  virtual void ShowMessage(int id, const std::string& text, kzedtext::MessageIcon icon) = 0;
  // Dialog 303 for the illegal byte b; text is message 1410 with the byte.
  virtual IllegalAnswer AskIllegalChar(uint8_t b, const std::string& text) = 0;
  // Dialog 316; true on OK with the two check boxes' states.
  virtual bool AskConversion(bool* allow_edit, bool* allow_overwrite) = 0;
  // A backup was made (the BackUpFileCreated event).
  virtual void BackupCreated(const std::string& path) = 0;
  // The text now differs from the file on purpose (the Change event).
  virtual void Changed() = 0;
  // The text (a format with inserts) of a message id in the control's
  // current language; the Japanese table by default.
  virtual std::string MessageFormat(int id) { return FileMessageText(id); }
};

// Detects the type of file bytes: 1, 2, 3, 5, 6, 7 or 8. Valid UTF-8 with
// characters beyond ASCII is UTF-8 (7 or 8 by the first line break); EUC is
// considered only up to the first line break unless japanese.
uint16_t DetectFileType(std::string_view bytes, bool japanese);
// The type a load gives the bytes: the detected one refined by the first
// line break (Shift-JIS with LF is 5, EUC with CR LF is 6).
uint16_t RefinedFileType(std::string_view bytes, bool japanese);

// JIS X 0208 code to Shift-JIS and back; 0 when there is no such code.
uint16_t JisToSjis(uint16_t jis);
uint16_t SjisToJis(uint16_t sjis);

// One line of EUC-JP converted to Shift-JIS as the loader does.
void EucToSjisLine(std::string_view line, std::string& out);

// Decodes UTF-16 text to code page 932: a byte-order mark at offset 0 says
// the order (FF FE little, FE FF big) and is dropped; without one, little.
// False on an odd length, an unpaired surrogate or a character without a
// code: out then holds the text before the first such unit and *bad_at
// (when given) its byte offset in the file.
bool DecodeUtf16(std::string_view bytes, std::string& out, size_t* bad_at = nullptr);

// Encodings of a save.
enum : int { kEncodingSjis = 1, kEncodingUnicode = 2, kEncodingEuc = 3, kEncodingUtf8 = 4 };
// Converts the editor's text for a save; false (out unspecified) when a
// character has no form in the encoding.
bool ConvertForSave(std::string_view text, int encoding, bool keep_crlf, std::string& out);

// The file state and settings of one control.
struct FileState {
  std::string loaded_path;  // canonical absolute path of the loaded file
  std::string file_name;    // the name as given to the last load
  uint16_t file_type = kTypeSjisCrLf;
  bool file_read_only = false;    // the file lacks its owner's write bit
  bool converted = false;         // the load replaced characters
  bool editing_locked = false;
  bool forbid_unedited_overwrite = false;
  bool create_backup = false;
  std::string backup_prefix, backup_postfix, backup_extension = "BAK";
};

// Loading and saving for one control's document.
class FileIo {
 public:
  // language: the application's language id (0x411 Japanese).
  FileIo(kzedtext::EditDocument& doc, FileHost& host, uint16_t language);

  FileState& state() { return state_; }
  const FileState& state() const { return state_; }

  // Loads a file; false when it fails (the document is changed only by a
  // load that got as far as the text, or emptied by an aborted one).
  // *read_only gets the read-only state the load leaves (ReadOnly, or 1 when
  // editing was locked).
  bool Load(const std::string& name, uint16_t file_type, bool read_only_in, bool* read_only_out);
  // Saves the text; true when the file was written.
  bool Save(const std::string& name, uint16_t file_type);
  // The backup naming rule; false (with message 1463 or 1464) when refused.
  bool SetBackupName(std::string_view prefix, std::string_view postfix, std::string_view extension);

 private:
  bool japanese() const { return language_ == 0x0411; }
  void message(int id, const std::string& text, kzedtext::MessageIcon icon);
  bool make_text(std::string_view bytes, uint16_t type, uint16_t* working, std::string& text, bool* replaced,
                 bool* aborted);
  bool backup(const std::string& target, std::string* made);

  kzedtext::EditDocument& doc_;
  FileHost& host_;
  uint16_t language_;
  FileState state_;
};

}  // namespace kzedfiles
