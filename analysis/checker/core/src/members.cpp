// The member model: file lists, marks, the list file and the per-file
// option files.
#include "kzchk/members.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>

#include "kzchk/app.h"
#include "kzchk/declarations.h"
#include "kzchk/optfiles.h"
#include "kzsys/drives.h"
#include "kzsys/save.h"

namespace kzchk {
namespace {

// Each byte goes through unsigned char because std::tolower is undefined for negative values,
// which a plain char above 127 can be.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The result keeps its dot and is lower case, so "Main.CPP" gives ".cpp". A name without a dot
// gives an empty string, which kind_of treats as a header.
std::string extension(const std::string& short_name) {
  size_t dot = short_name.rfind('.');
  return dot == std::string::npos ? std::string() : lower(short_name.substr(dot));
}

// Cuts at the last dot only: "a.b.c" gives "a.b".
std::string base_of(const std::string& short_name) {
  size_t dot = short_name.rfind('.');
  return dot == std::string::npos ? short_name : short_name.substr(0, dot);
}

// Names read from the project file become parts of paths, so one with either kind of slash, or one
// that is "." or "..", must not pass.
bool plain_name(const std::string& n) {
  return !n.empty() && n != "." && n != ".." && n.find_first_of("\\/") == std::string::npos;
}

// The sort order of both lists. Insert searches with it, so a list ordered in another way would
// break the search.
bool name_before(const ProjectFileEntry& a, const ProjectFileEntry& b) {
  return lower(a.short_name) < lower(b.short_name);
}

}  // namespace

// A non-empty zopt outranks the extension: "c" and "p" pick the source kinds, and another value
// makes the member a header even when its name ends in ".c".
MemberKind kind_of(const ProjectFileEntry& e) {
  if (e.zopt == "c") return MemberKind::c;
  if (e.zopt == "p") return MemberKind::cpp;
  if (!e.zopt.empty()) return MemberKind::header;
  std::string ext = extension(e.short_name);
  if (ext == ".c") return MemberKind::c;
  if (ext == ".cpp" || ext == ".cxx" || ext == ".cc") return MemberKind::cpp;
  return MemberKind::header;
}

// For project "C:\p" and source "main.c", chk[0] is "C:\p\Options\c\PCCDRIVECHKmain.opt" and ctl
// is "C:\p\Options\c\OptCtlmain.ctl". The extension is dropped, so the separate c and h folders
// keep "main.c" and "main.h" apart.
FileOptionPaths file_option_paths(const std::string& project_path, const std::string& short_name, bool source) {
  FileOptionPaths p;
  std::string folder = project_path + (source ? "\\Options\\c\\" : "\\Options\\h\\");
  std::string base = base_of(short_name);
  const char* const chk[3] = {"PCCDRIVECHK", "PQCC817CHK", "PANSI32CHK"};
  const char* const cmp[3] = {"PCCDRIVECMP", "PQCC817CMP", "PANSI32CMP"};
  for (int t = 0; t < 3; ++t) {
    p.chk[t] = folder + chk[t] + base + ".opt";
    p.cmp[t] = folder + cmp[t] + base + ".opt";
  }
  p.ctl = folder + "OptCtl" + base + ".ctl";
  return p;
}

void MemberModel::Clear() {
  src_.clear();
  inc_.clear();
}

// The list is chosen by kind_of alone, whatever section or caller the entry came from. upper_bound
// puts an equal name after those already there, so duplicates are kept in order of arrival.
void MemberModel::Insert(const ProjectFileEntry& e) {
  std::vector<ProjectFileEntry>& list = kind_of(e) == MemberKind::header ? inc_ : src_;
  list.insert(std::upper_bound(list.begin(), list.end(), e, name_before), e);
}

// Sources come first, then headers. The pointers lead into the two vectors, so Insert, TakeHeader
// or Clear can make them invalid; use them before the model changes.
std::vector<ProjectFileEntry*> MemberModel::InPageOrder() {
  std::vector<ProjectFileEntry*> out;
  for (ProjectFileEntry& e : src_) out.push_back(&e);
  for (ProjectFileEntry& e : inc_) out.push_back(&e);
  return out;
}

// A source is found before a header of the same name. The pointer has the short life of those from
// InPageOrder.
ProjectFileEntry* MemberModel::Find(const std::string& short_name) {
  for (ProjectFileEntry* e : InPageOrder())
    if (same_name(e->short_name, short_name)) return e;
  return nullptr;
}

void MemberModel::UnmarkAll() {
  for (ProjectFileEntry* e : InPageOrder()) e->marked = false;
}

void MemberModel::MarkFirstFile() {
  UnmarkAll();
  std::vector<ProjectFileEntry*> all = InPageOrder();
  if (!all.empty()) all.front()->marked = true;
}

ProjectFileEntry* MemberModel::FirstMarked() {
  for (ProjectFileEntry* e : InPageOrder())
    if (e->marked) return e;
  return nullptr;
}

// Repeated calls drain the headers in name order until false comes back; out is then left
// untouched. The entry is copied before the erase destroys it.
bool MemberModel::TakeHeader(ProjectFileEntry& out) {
  if (inc_.empty()) return false;
  out = inc_.front();
  inc_.erase(inc_.begin());
  return true;
}

// Rebuilds both lists from the project settings, with one pass for sources and one for headers.
// Faulty names are reported and then skipped or replaced, so one bad entry does not stop the load.
void MemberModel::LoadFileLists(CheckerApp& app) {
  Clear();
  for (int header = 0; header < 2; ++header) {
    const char* list = header ? "HSourceFile" : "CSourceFile";
    // Each entry is a section of its own: a count beyond the sections the
    // file holds reads nothing more.
    const int count = std::min<int64_t>(app.ReadSettingInt(list, header ? "HFileCnt" : "CFileCnt", 0),
                                        static_cast<int64_t>(app.project_store.sections().size()));
    // A negative count runs no pass at all, and a very large one ends at 100000.
    for (int i = 0; i < count && i < 100000; ++i) {
      std::string sec = std::string(list) + (header ? "\\HFile" : "\\CFile") + std::to_string(i);
      ProjectFileEntry e;
      e.short_name = app.ReadSettingString(sec, header ? "HShortName" : "CShortName", "");
      e.sum_short = app.ReadSettingString(sec, "SShortName", "");
      e.long_name = app.ReadSettingString(sec, header ? "HLongName" : "CLongName", "");
      e.sum_path = app.ReadSettingString(sec, "SLongName", "");
      e.individual = app.ReadSettingInt(sec, "IndividualOpt", 0);
      if (!header) e.zopt = app.ReadSettingString(sec, "ZOpt", "");
      // A nameless entry is skipped without ending the loop, so a gap in the numbering does not
      // hide later files.
      if (e.short_name.empty()) continue;
      // The names the project's own files are made from are plain names,
      // and a member's summary lies in the project's summary folder.
      if (!plain_name(e.short_name)) {
        app.RefuseOutsidePlace(app.prj_file, e.short_name);
        continue;
      }
      if (!plain_name(e.sum_short)) {
        app.RefuseOutsidePlace(app.prj_file, e.sum_short);
        // The summary name can be rebuilt, so the member stays: "main.c" gets "main.sum". This
        // must come before the path check, whose fallback uses sum_short.
        e.sum_short = base_of(e.short_name) + ".sum";
      }
      if (!kzsys::inside_folder(kzsys::to_native(app.prj_path), native(e.sum_path))) {
        if (!e.sum_path.empty()) app.RefuseOutsidePlace(app.prj_file, e.sum_path);
        // The fallback is the summary folder for this pass plus the checked short name. An empty
        // path that ends up here is filled in without a report.
        e.sum_path = (header ? app.sum_h_dir : app.sum_c_dir) + "\\" + e.sum_short;
      }
      // Option file paths are built from short_name, so this has to wait until the plain name
      // check has passed.
      if (e.individual) CreateFileOptionFiles(app, e, !header);
      Insert(e);
    }
  }
  MarkFirstFile();
}

// Sections are numbered from 0 in list order, so a member's number can change between saves. The
// counts come last, from the same counters, and LoadFileLists reads only numbers below them.
void MemberModel::SaveFileLists(CheckerApp& app) {
  int ci = 0, hi = 0;
  for (const ProjectFileEntry& e : src_) {
    std::string sec = "CSourceFile\\CFile" + std::to_string(ci++);
    app.WriteSettingString(sec, "CShortName", e.short_name);
    app.WriteSettingString(sec, "SShortName", e.sum_short);
    app.WriteSettingString(sec, "CLongName", e.long_name);
    app.WriteSettingString(sec, "SLongName", e.sum_path);
    app.WriteSettingInt(sec, "IndividualOpt", e.individual);
    // An empty ZOpt is written only over an old value. Without that, a file taking over section
    // CFile3 would inherit the override of the member that held the number before.
    if (!e.zopt.empty() || !app.ReadSettingString(sec, "ZOpt", "").empty()) app.WriteSettingString(sec, "ZOpt", e.zopt);
  }
  for (const ProjectFileEntry& e : inc_) {
    std::string sec = "HSourceFile\\HFile" + std::to_string(hi++);
    app.WriteSettingString(sec, "HShortName", e.short_name);
    app.WriteSettingString(sec, "SShortName", e.sum_short);
    app.WriteSettingString(sec, "HLongName", e.long_name);
    app.WriteSettingString(sec, "SLongName", e.sum_path);
    app.WriteSettingInt(sec, "IndividualOpt", e.individual);
  }
  app.WriteSettingInt("CSourceFile", "CFileCnt", ci);
  app.WriteSettingInt("HSourceFile", "HFileCnt", hi);
}

void MemberModel::AddFile(CheckerApp& app, const std::string& short_name, const std::string& long_name, bool source) {
  ProjectFileEntry e;
  e.short_name = short_name;
  e.long_name = long_name;
  e.sum_short = base_of(short_name) + ".sum";
  e.sum_path = (source ? app.sum_c_dir : app.sum_h_dir) + "\\" + e.sum_short;
  // The pending override serves one call. It is cleared below even when the new file is a header,
  // so it can't reach the next file.
  if (source) e.zopt = app.pending_override;
  app.pending_override.clear();
  Insert(e);
  CountSourceSteps(long_name, e.sum_path);
}

// Mode 1 lists the marked members, headers included; other modes list every source and no header.
bool MemberModel::WriteCheckList(CheckerApp& app, int mode) {
  app.list_file = app.work_folder_text() + "\\~checkRep";
  std::ofstream f(native(app.list_file), std::ios::binary | std::ios::trunc);
  if (!f) return false;
  // Every member counts, whether its folder is open in the page or not.
  for (ProjectFileEntry* e : InPageOrder()) {
    bool header = kind_of(*e) == MemberKind::header;
    bool write = mode == 1 ? e->marked : !header;
    if (!write) continue;
    f << e->long_name << "\n";
    // Overwritten for each line written, so the last listed member's summary remains. With nothing
    // listed the old value stays.
    app.current_summary_file = e->sum_path;
  }
  return static_cast<bool>(f);
}

// Safe to repeat for option files that already exist, since creation is left to the if-missing
// calls. The override is published in app before those calls run.
void MemberModel::CreateFileOptionFiles(CheckerApp& app, const ProjectFileEntry& e, bool source) {
  FileOptionPaths p = file_option_paths(app.prj_path, e.short_name, source);
  if (source) app.current_override = e.zopt;
  for (int t = 0; t < 3; ++t) CreateOptionFileIfMissing(app, 0, t, p.chk[t]);
  for (int t = 0; t < 3; ++t) CreateOptionFileIfMissing(app, 1, t, p.cmp[t]);
  // Defaults go only into a control file created just now, so settings in an existing one are
  // kept.
  if (!file_exists(p.ctl) && CreateEmptyFile(app, p.ctl) == 1) WriteDefaultControlSettings(app, p.ctl);
  // The conversion works on the compile option files, so it has to follow the loop that creates
  // them.
  if (source && kind_of(e) == MemberKind::c)
    for (int t = 0; t < 3; ++t) ConvertCompileSwitchesToC(app, t, p.cmp[t]);
}

void MemberModel::CreateMarkedOptionFiles(CheckerApp& app) {
  for (ProjectFileEntry* e : InPageOrder())
    if (e->marked) CreateFileOptionFiles(app, *e, kind_of(*e) != MemberKind::header);
}

// Copies the marked member's paths into app. With several marked, the last in page order wins;
// with none, app keeps its former values.
void MemberModel::SelectOptionFiles(CheckerApp& app) {
  for (ProjectFileEntry* e : InPageOrder()) {
    if (!e->marked) continue;
    bool source = kind_of(*e) != MemberKind::header;
    FileOptionPaths p = file_option_paths(app.prj_path, e->short_name, source);
    app.current_short_name = e->short_name;
    app.option_control_file = p.ctl;
    for (int t = 0; t < 3; ++t) {
      app.file_chk_opt_file[t] = p.chk[t];
      app.file_cmp_opt_file[t] = p.cmp[t];
    }
    app.current_override = e->zopt;
  }
}

// Returns the state the member ends in: 1 for individual options, 0 for none or when nothing is
// marked. ini_mode always turns them on, otherwise the call toggles. Turning them off deletes no
// option file.
int MemberModel::SetIndividualOptions(CheckerApp& app, bool ini_mode) {
  ProjectFileEntry* e = FirstMarked();
  if (e == nullptr) return 0;
  bool source = kind_of(*e) != MemberKind::header;
  if (ini_mode || !e->individual) {
    e->individual = 1;
    CreateFileOptionFiles(app, *e, source);
    return 1;
  }
  e->individual = 0;
  return 0;
}

// Copies file to work without the lines equal to drop, then renames work over file. With lines
// "a.c" and "b.c" and drop "a.c", list becomes "b.c," for long names and " b.c" otherwise.
bool RewriteMemberList(const std::string& file, const std::string& work, const std::string& drop, std::string& list,
                       bool long_names) {
  const std::string from = native(file), to = native(work);
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  // Cleared only once the work file is open, so a failed open leaves the caller's list alone.
  list.clear();
  std::string line;
  while (std::getline(in, line)) {
    // The carriage return goes before the comparison, or drop would never match in a file with
    // CRLF ends. The copy has plain line feeds.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == drop) continue;
    list += long_names ? line + "," : " " + line;
    out << line << "\n";
  }
  in.close();
  // Closing flushes the buffer, so a late write error shows in out before the rename replaces the
  // old file.
  out.close();
  if (out && ::rename(to.c_str(), from.c_str()) == 0) return true;
  // A work file is never left in the person's project folder.
  const int err = out ? errno : EIO;
  ::unlink(to.c_str());
  // unlink may change errno, so the first error is put back for the caller. EIO stands in when the
  // stream failed, as streams need not set errno.
  errno = err;
  return false;
}

}  // namespace kzchk
