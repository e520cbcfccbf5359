// The build engine's string-table texts (CP932 when handed out).
#pragma once
#include <string>
#include <vector>

namespace kzbld {
namespace msg {
enum : int {
  kOutOfMemory = 8013,
  kRegistryWrite = 8018,
  kCommandLine = 8111,
  kToolStartFailed = 8112,
  kCompileRunning = 8115,
  kMakeRunning = 8116,
  kBuildRunning = 8117,
  kDependRunning = 8118,
  kToolRunning = 8119,
  kProjectSave = 8066,
  kBadCpuInfo = 8068,
  kSetupReadOnly = 8126,
  kDefMissing = 8127,
  kDefVersion = 8128,
  kDirMissingAsk = 8189,
  kSingleDir = 8190,
  kBadEnvValue = 8191,
  kAborting = 8432,
  kDependDone = 8434,
  kListMove = 8435,
  kAborted = 8437,
  kErrors = 8438,
  kChdir = 8439,
  kConverting = 8441,
  kLibrary = 8442,
  kLinking = 8443,
  kFatal = 8444,
  kNoErrors = 8445,
  kNoMembers = 8446,
  kNoExecutable = 8447,
  kUpToDate = 8448,
  kSeparator = 8449,
  kStartFailed = 8450,
  kDependStart = 8451,
  kBuildStart = 8452,
  kCompileStart = 8453,
  kMakeStart = 8454,
  kWarnings = 8455,
  kEnvKvlang = 8456,
  kEnvKvtool = 8457,
  kEnvInclude = 8458,
  kEnvLibrary = 8459,
  kEnvOpt = 8460,
  kEnvPath = 8461,
  kEnvTmp = 8462,
  kConfigWord = 8607,
  kTrustSteps = 8690,
};
}  // namespace msg

// The text of a string id in CP932, "" for an unknown id.
std::string Text(int id);
// CP932 to UTF-8 (the bytes kept where they do not convert).
std::string Utf8(const std::string& cp932);
// A line a tool wrote, in the text code of the output window (CP932): a
// tool whose messages are ASCII (KVLANG neither SJIS nor EUC in env, the
// child's environment) names native files in UTF-8, which are converted;
// Japanese messages carry them in their own code already.
std::string ToolLineText(const std::string& line, const std::vector<std::string>& env);

}  // namespace kzbld
