// The project's members as the source page shows them: the sources (SRC)
// and headers (INCLUDE), each list sorted by name, with their marks; read
// from and written to the project file's file-list sections, and the
// per-file option files of a member with individual options.
#pragma once

#include <string>
#include <vector>

namespace kzchk {

class CheckerApp;

struct ProjectFileEntry {
  std::string short_name;
  std::string long_name;
  std::string sum_short;  // the short name up to its last ".", then ".sum"
  std::string sum_path;
  int individual = 0;
  std::string zopt;  // "c", "p" or empty
  bool marked = false;
};

enum class MemberKind { c, cpp, header };
MemberKind kind_of(const ProjectFileEntry& e);

class MemberModel {
 public:
  void Clear();
  // The project file's file lists (missing keys: empty or 0).
  void LoadFileLists(CheckerApp& app);
  void SaveFileLists(CheckerApp& app);
  // A file joining the project (its summary path made from the short name).
  void AddFile(CheckerApp& app, const std::string& short_name, const std::string& long_name, bool source);
  // Files in page order: the sources, then the headers.
  std::vector<ProjectFileEntry*> InPageOrder();
  std::vector<ProjectFileEntry>& sources() { return src_; }
  std::vector<ProjectFileEntry>& headers() { return inc_; }
  ProjectFileEntry* Find(const std::string& short_name);
  void UnmarkAll();
  void MarkFirstFile();
  // The first marked file (sources first), or null.
  ProjectFileEntry* FirstMarked();
  // Takes out the first header (for the header member update); false when
  // there is none.
  bool TakeHeader(ProjectFileEntry& out);

  // The list file of a run: mode 1 the marked files (sources and headers),
  // mode 0 every source. False when it cannot be written.
  bool WriteCheckList(CheckerApp& app, int mode);
  // The seven per-file option files of one member, made where missing.
  void CreateFileOptionFiles(CheckerApp& app, const ProjectFileEntry& e, bool source);
  void CreateMarkedOptionFiles(CheckerApp& app);
  // The application's per-file option fields from the marked files.
  void SelectOptionFiles(CheckerApp& app);
  // Sets (ini_mode) or toggles the first marked file's individual options;
  // 1 when they are now on.
  int SetIndividualOptions(CheckerApp& app, bool ini_mode);

 private:
  void Insert(const ProjectFileEntry& e);
  std::vector<ProjectFileEntry> src_, inc_;
};

// A member list file (one entry a line, "\n" ends) rewritten without the
// lines equal to drop, through its work file (stored paths both): list
// becomes the kept lines, long names each followed by ",", short names each
// after " ". False, errno telling why, when it cannot be done: the work file
// is then gone and the list file is as it was.
bool RewriteMemberList(const std::string& file, const std::string& work, const std::string& drop, std::string& list,
                       bool long_names);

// The per-file option files of a member: its seven paths.
struct FileOptionPaths {
  std::string chk[3], cmp[3], ctl;
};
FileOptionPaths file_option_paths(const std::string& project_path, const std::string& short_name, bool source);

}  // namespace kzchk
