// The tool option data file (.dat): every configuration's tool option sets,
// one entry per holder, inside this module's CPU series block; the blocks
// of other series are kept through a write. The flat form (no series and
// configuration lines) holds the active configuration only. A content line
// that begins with "$" is written with one more "$", which the readers
// strip, so that no option text can end an entry early.
#pragma once
#include <memory>
#include <string>

#include "kzopt/macro.h"
#include "kzprj/project.h"

namespace kzprj {

// The CPU series of this module's block: the one the project file holds
// ([CPUTYPE] "CpuSerise"). A block that earlier writers opened with the
// family name "KZ" is read and replaced as this module's own when the file
// has none under the series.
const std::string& ModuleCpuSeries();

// 1 written; 0 when the file could not be written (whatever the error box
// answered; Retry writes again) or another program changed it since it was
// read and no one allowed the overwrite (no box: the caller says I0215W).
// The backup record "YIMDAT" is kept then.
int WriteOptionDataFile(CPrjProject* project, const std::string& path, int series_form);
// Whether a path (Windows text or native) lies in the project's folder,
// compared as real paths (links resolved).
bool InsideProjectFolder(CPrjProject* project, const std::string& path);
bool InsideFolder(const std::string& folder, const std::string& path);
// Whether an option file is a symbolic link that leads out of the
// project's folder (folder): such a file is refused, never written through.
bool LinkLeadsOutOf(const std::string& folder, const std::string& path);
// The rule on every option file write, at an open and at a tool's run: a
// link out of the project's folder is refused (a file box), true then; a
// file in a folder outside the project's folder is left unwritten (true,
// nothing said: the build asks for such folders) until the project's
// outside folders are trusted.
bool RefuseOptionFileLink(ProjectContext* project, const std::string& path);
// An option file of the project written under that rule: once (retry
// false: the file box's answer is the result) or until the box is not
// answered Retry. A file below the project's folder by plain names is
// written through its folder held open with no link followed, which needs
// no link test by path; any other takes the rule's tests first. 0 refused,
// else CTolOpt::WriteOptionFile's result.
int WriteProjectOptionFile(ProjectContext* project, kzopt::CTolOpt* obj, const std::string& path,
                           const std::string& text, bool retry);
// The option files written while a batch is open share the work of their
// member lists: the members are asked for once and each object's path is
// converted once (a linker's and a librarian's files name the same
// objects). The members must stay as they are while it is open; a batch
// opened inside another one is the outer one.
class OptionFileBatch {
 public:
  OptionFileBatch();
  ~OptionFileBatch();
  OptionFileBatch(const OptionFileBatch&) = delete;
  OptionFileBatch& operator=(const OptionFileBatch&) = delete;
  kzopt::NativeOptionLists& lists() const { return *lists_; }

 private:
  std::unique_ptr<kzopt::NativeOptionLists> own_;
  kzopt::NativeOptionLists* lists_;
};
// Reads the project's data file; 1 or 0. A missing file, or a tool without
// a timed project-wide entry, gives the family defaults and message 8026.
int ReadOptionDataFile(CPrjProject* project, int match_full_paths);
// The project-wide entry of one tool: 0 found, -1 the file cannot be
// opened, -2 no entry for the tool.
int ReadToolOptionEntry(const std::string& path, int tool, int unused, std::string& option, std::string& other);

}  // namespace kzprj
