// ManMessageBox, the project model's one way to report and ask: a numbered
// message between the caller's texts, the icon from the message's code, the
// help context for 8007 to 8282, or a line in the output window. The box
// itself is a MessageUi; ModelHost routes the option model's messages
// through the same function.
#pragma once
#include <cstdint>
#include <string>

#include "kzopt/host.h"

namespace kzprj {

namespace msg {
enum : int {
  kOutOfMemory = 8013,
  kOptionDataInvalid = 8026,
  kDirPathInvalid = 8041,
  kDirCannotCreate = 8042,
  kDirUnreachable = 8046,
  kFileCannotDelete = 8054,
  kFileCannotCopy = 8056,
  kProjectFileFormat = 8064,
  kTargetDirMissing = 8069,
  kLstDirMissing = 8070,
  kObjDirMissing = 8071,
  kContinueAdding = 8103,
  kMemberRegistered = 8104,
  kMemberNameRegistered = 8105,
  kTooManyFiles = 8107,
  kConversionDone = 8314,
  kSetDirectoriesAgain = 8318,
  kAskDeleteSetupFile = 8333,
  kChangedOnDisk = 8334,
  kCsvTooOld = 8023,
  kCsvChipKind = 8024,
  kFileCannotRead = 8051,
  kFileCannotWrite = 8052,
  kFileMissing = 8057,
  kProjectOtherMcu = 8065,
  kProjectCannotSave = 8066,
  kProjectNameInWorkspace = 8067,
  kWorkspaceOtherMcu = 8099,
  kCannotBeSubProject = 8120,
  kTargetMcuMissing = 8129,
  kConfigNameInvalid = 8185,
  kOldProjectFile = 8309,
  kOptionDataReadOnly = 8310,
  kProjectReadOnly = 8312,
  kAskSaveWorkspace = 8317,
  kDatCannotSave = 8324,
  kOpenWorkspaceInstead = 8327,
  kTargetMcuChanged = 8329,
  kCsvChanged = 8682,
  kPathWithoutStoredForm = 8995,
};
}  // namespace msg

// Message-box styles and icons.
enum : int {
  kMbOk = 0x0, kMbOkCancel = 0x1, kMbYesNoCancel = 0x3, kMbYesNo = 0x4, kMbRetryCancel = 0x5,
  kIconStop = 0x10, kIconQuestion = 0x20, kIconExclamation = 0x30, kIconInformation = 0x40,
  kIdOk = 1, kIdCancel = 2, kIdRetry = 4, kIdYes = 6, kIdNo = 7,
};

class MessageUi {
 public:
  virtual ~MessageUi();
  // A modal box: the button pressed.
  virtual int show(const std::string& text, int style, int help_context);
  // A numbered message's box (ManMessageBox's); the default shows it.
  virtual int show_message(uint32_t id, const std::string& text, int style, int help_context);
  // A line of the output window.
  virtual void output(const std::string& text);
};

// The current box (the default writes to stderr and answers its first
// button); returns the previous one. Null restores the default.
MessageUi* SetMessageUi(MessageUi* ui);

// The message text of a number (the model's own, else the option model's),
// CP932; "" for an unknown number.
std::string MessageText(int id);
// Where a module's own language table gives the model's texts: the text
// of an id in UTF-8, "" for the model's own. Null restores the default.
using MessageTextSource = std::string (*)(int id);
void SetMessageTextSource(MessageTextSource source);
// The module's own text of an id in CP932, "" when no source is set or it
// has none (the build engine's texts follow the module's language so).
std::string ModuleMessageText(int id);
// The icon for a text and a style.
int MessageIcon(const std::string& text, int style);
int ManMessageBox(uint32_t id, std::string before, std::string after, int output, int style);
// A numbered message's box with a text already made from its format.
int ManMessageBoxText(uint32_t id, const std::string& text, int style);
// The stored (CP932, Windows) form of a native path that a project or
// workspace file must hold; false, after message 8995 naming the path,
// when a character of it has no CP932 form (it is refused, never stored
// in another code nor as "?").
bool StoredPathForm(const std::string& native, std::string& stored);
// A path for a message's text (CP932) as a person reads it: a native path,
// or a stored one in its native form ("\\" shown as "/"); a stored path on
// a drive that is not mapped stays as it is.
std::string MessagePath(const std::string& path);
// A path named after message id's text (the model's, else fallback): its
// MessagePath form, on a line of its own when the text does not end with a
// line break (as most of the table's texts end).
std::string MessagePathAfter(uint32_t id, const std::string& path, const std::string& fallback = {});

// The option model's host with its messages shown by ManMessageBox.
class ModelHost : public kzopt::Host {
 public:
  int message_box(int string_id, const std::string& before, const std::string& after, bool to_output,
                  int style) override;
  void display_string(const std::string& text, int kind) override;
  // The active project's active configuration's option directory.
  std::string option_directory() override;
};

// Drive and directory of path, the given name, the extension of path.
std::string ReplaceFileName(const std::string& path, const std::string& name);

}  // namespace kzprj
