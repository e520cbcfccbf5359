// String ids of the messages the option model and its utilities show.
#pragma once

namespace kzopt::msg {

// Gives each message a fixed number that converts implicitly to the plain int that functions such
// as ShowMessageInOutput take as message_id. The values are explicit and have gaps, so inserting
// or reordering a name leaves the others unchanged.
enum : int {
  // A format with one string argument: "abc" gives "abc.csv".
  kCpuInfoFileName = 8005,  // "%s.csv"
  kInvalidHandle = 8012,
  kOutOfMemory = 8013,
  kAccessDenied = 8029,
  kTooManyOpenFiles = 8034,
  kDriveNotReady = 8040,
  kDirPathInvalid = 8041,
  kDirCannotCreate = 8042,
  kDiskFull = 8044,
  kCurDirRemove = 8045,
  kFileCannotCreate = 8053,
  kFileCannotDelete = 8054,
  kFileNotFound = 8057,
  kSeekFailed = 8060,
  kSharingViolation = 8061,
  kLockViolation = 8062,
  kSyntaxToolUndefined = 8197,
  kErrJumpFormat = 8213,
  kSyntaxUndefinedMacro = 8214,
  kSyntaxNoDelimiter = 8215,
  kSyntaxDuplicate = 8216,
  kSyntaxBadEscape = 8217,
  kSyntaxBadSet = 8218,
  kSyntaxNoFile = 8219,
  kSyntaxBadInSet = 8220,
  kEditorUndefined = 8237,
  kEditorDuplicate = 8238,
  kEditorNoFile = 8239,
  // Out of numeric order: 8573 is the highest id here, above the last entry's 8538.
  kNotInWorkDir = 8573,
  kSelectFolder = 8295,
  kKindCode = 8416,
  kKindConst = 8417,
  kKindData = 8418,
  kKindIo = 8421,
  kKindStack = 8424,
  kFileProperties = 8538,
};

}  // namespace kzopt::msg
