// The main frame's project operations.
#include "kzchk/prjops.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <vector>

#include "kzchk/app.h"
#include "kzchk/import.h"
#include "kzchk/optfiles.h"
#include "kzsys/drives.h"

namespace kzchk {
namespace {

// Fills the first "%1" and the first "%2"; a text without a mark stays as it is. "%1 to %2" with
// "a" and "b" gives "a to b", and an omitted second argument removes the "%2".
std::string format(std::string text, const std::string& a1, const std::string& a2 = {}) {
  size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, a1);
  at = text.find("%2");
  if (at != std::string::npos) text.replace(at, 2, a2);
  return text;
}

// The separator is the backslash of the stored paths. A path without one is returned whole, and a
// path that ends in one gives an empty name.
std::string name_of(const std::string& p) {
  size_t b = p.rfind('\\');
  return b == std::string::npos ? p : p.substr(b + 1);
}

// Both list files, opened for appending (created when missing, never
// truncated); false after the file error was reported.
bool open_lists(CheckerApp& app, std::ofstream& l, std::ofstream& s) {
  // The long-name list comes first. If the second file fails, the first stream stays open until
  // the caller's local object is destroyed.
  for (auto [f, file] : {std::pair{&l, &app.mem_l_file}, std::pair{&s, &app.mem_s_file}}) {
    f->open(native(*file), std::ios::binary | std::ios::app);
    if (!*f) {
      ReportFileException(app, FileCauseOfErrno(errno), *file);
      return false;
    }
  }
  return true;
}

}  // namespace

// In the instance's own work folder (the installation is never written).
std::string RunMessageFile(CheckerApp& app) { return app.work_folder_text() + "\\~msgfile.cmg"; }

// Each accepted file goes to three places that must agree: the name index, the two list files and
// the member model. Cancelling the file dialog adds nothing, but the project is still saved and
// the tree rebuilt.
void AddFilesToProject(CheckerApp& app) {
  std::ofstream mem_l, mem_s;
  if (!open_lists(app, mem_l, mem_s)) return;
  std::vector<std::string> paths;
  if (app.ui().ChooseFiles(paths)) {
    MemberNames names(app);
    for (const std::string& P : paths) {
      const std::string N = name_of(P);
      // The base name ends at the first dot and the extension starts at the last one:
      // "Foo.test.CPP" gives "foo" and ".cpp". A name without a dot has an empty extension.
      const std::string B = Lower(N.substr(0, N.find('.')));
      const size_t last = N.rfind('.');
      const std::string E = Lower(last == std::string::npos ? std::string() : N.substr(last));
      const bool source = IsSourceExtension(E);
      bool ask = false;
      std::string about;
      if (names.HasShortPrefix(B)) {
        if (source) {
          // Sources clash by base name across the four extensions, so adding "a.c" asks even if
          // the member present is "a.cpp".
          for (const char* x : {".c", ".cpp", ".cxx", ".cc"}) ask = ask || names.HasShort(B + x);
          about = N;
        } else {
          // Headers are compared by full path, because equal names from different folders are told
          // apart by UniqueHeaderName below.
          ask = names.HasLong(P);
          about = kzsys::shown_path(P);
        }
      }
      if (ask) {
        int a = app.ui().MessageBox(65290, format(app.String(65290), about), BoxIcon::question, BoxButtons::yes_no);
        // Yes passes over this file and goes on with the next. Any other answer ends the loop, so
        // the remaining chosen files are not added either.
        if (a == kAnswerYes) continue;
        break;
      }
      names.AddLong(P);
      mem_l << P << "\n";
      std::string short_name = source ? N : names.UniqueHeaderName(N);
      names.AddShort(short_name);
      mem_s << short_name << "\n";
      app.members.AddFile(app, short_name, P, source);
    }
    app.members.UnmarkAll();
    app.members.MarkFirstFile();
  }
  // Closing flushes the buffered lines, so the list files are complete on disk before the project
  // is saved.
  mem_l.close();
  mem_s.close();
  // "No" ends the additions but keeps what was registered: the project is
  // saved either way, so its file and the list files agree.
  app.SaveProject();
  app.ui().BuildDeclarationTree();
}

// Saves under the old file name, renames the file, closes the project and opens it again from the
// new name. A failure before the close puts the old name back and leaves the project open.
void RenameProject(CheckerApp& app) {
  std::string folder = app.prj_path, name = app.prj_name;
  if (!app.ui().ProjectDialog(kRenameProjectDlg, folder, name)) return;
  const std::string old_name = app.prj_name, old_file = app.prj_file;
  // The file stays in the project's folder; the folder variable handed to the dialog is not used
  // afterwards.
  const std::string new_file = app.prj_path + "\\" + name + ".cpj";
  app.prj_name = name;
  // The image is saved first so that the file being renamed already holds the current changes.
  if (!app.SaveProjectStore()) {
    app.prj_name = old_name;
    return;
  }
  if (std::rename(native(old_file).c_str(), native(new_file).c_str()) != 0) {
    ReportFileException(app, FileCauseOfErrno(errno), new_file);
    app.prj_name = old_name;
    return;
  }
  app.prj_file = new_file;
  // The store must be tied to the new file before the new name is written to it, because
  // CloseProject below saves to the file the store was loaded for.
  app.project_store.Load(native(new_file), native(new_file));
  app.WriteSettingString("BaseSection", "PrjName", name);
  app.ui().MessageBox(65294, format(app.String(65294), old_name, name), BoxIcon::information, BoxButtons::ok);
  app.CloseProject();
  // Reopened from the renamed file; its SumFile keeps the old name.
  app.project_store.Load(native(app.prj_file), native(app.prj_file));
  const char* const base = "BaseSection";
  // CloseProject leaves cleared list paths and lists behind, so the state is read anew.
  // CheckProjectPaths has to follow these reads and precede the folders derived from prj_path.
  app.prj_path = app.ReadSettingString(base, "PrjPath", "");
  app.sum_file = app.ReadSettingString(base, "SumFile", "");
  app.sum_dir = app.ReadSettingString(base, "SumDir", "");
  app.out_dir = app.ReadSettingString(base, "OutDir", "");
  app.mem_l_file = app.ReadSettingString(base, "MemLFile", "");
  app.mem_s_file = app.ReadSettingString(base, "MemSFile", "");
  app.CheckProjectPaths(app.prj_file);
  app.sum_c_dir = app.prj_path + "\\Summary\\c";
  app.sum_h_dir = app.prj_path + "\\Summary\\h";
  app.opt_dir = app.prj_path + "\\Options";
  app.opt_c_dir = app.prj_path + "\\Options\\c";
  app.opt_h_dir = app.prj_path + "\\Options\\h";
  // On failure the project stays closed, since CloseProject has set prj_open to 0.
  if (!app.ReadNameLists()) return;
  app.SetOptionFilePaths(app.prj_path);
  app.ui().InitPages(app.prj_name);
  app.members.LoadFileLists(app);
  app.ui().LoadFileLists();
  app.prj_open = 1;
  app.current_target = app.ReadSettingInt("Options", "Target", 0);
  app.SetActivePair(app.current_target);
  app.ui().BuildDeclarationTree();
}

// Runs the same two list steps as SaveProject but does not go on to SaveProjectStore, then
// rebuilds the tree.
void UpdateProject(CheckerApp& app) {
  app.members.SaveFileLists(app);
  app.ui().SaveFileLists();
  app.ui().BuildDeclarationTree();
}

// Creates a checker project beside the imported one and fills it from there. For "C:\w\foo.prj"
// the folder is "C:\w\CHK", the name "CHKfoo" and the file "C:\w\CHK\CHKfoo.cpj".
void ImportDadurizevProjectFile(CheckerApp& app, const std::string& path) {
  if (!file_exists(path)) {
    app.ui().MessageBox(65152, format(app.String(65152), kzsys::shown_path(path)), BoxIcon::exclamation,
                        BoxButtons::ok);
    return;
  }
  const size_t bs = path.rfind('\\');
  const std::string folder = bs == std::string::npos ? std::string() : path.substr(0, bs);
  const std::string name = name_of(path);
  const std::string base = name.substr(0, name.find('.'));
  app.prj_path = folder + "\\CHK";
  app.prj_name = "CHK" + base;
  app.prj_file = app.prj_path + "\\" + app.prj_name + ".cpj";
  // Both must be set before CreateProjectFolders, which loads import_file and reads the project
  // list from it when importing is true.
  app.import_file = path;
  app.importing = true;
  app.default_target = app.current_target;
  app.prj_open = 1;
  app.project_store.Load(native(app.prj_file), native(app.prj_file));
  if (!app.CreateProjectFolders(true)) {
    // The new-project command takes over; nothing is imported.
    app.importing = false;
    app.ui().RunNewProject();
    return;
  }
  int ok = ImportDadurizevProject(app, path);
  // Reset before the result is looked at, so a failed import leaves neither the flag nor the
  // import store behind.
  app.importing = false;
  app.import_store.reset();
  if (!ok) {
    app.ui().MessageBox(65337, app.String(65337), BoxIcon::none, BoxButtons::ok);
    app.prj_open = 0;
    return;
  }
  // A missing entry counts as 0, so the notice appears until PrjVelMsg is set to another value.
  if (app.profile().get_int("StartUp", "PrjVelMsg", 0) == 0) app.ui().ImportNotice();
}

// The new messages are also saved to the run message file. The filter and the view are then reset,
// so that settings made for the earlier messages do not hide the new ones.
void OpenMessageFile(CheckerApp& app, const std::string& path) {
  app.messages.ReplaceMessages(path);
  app.messages.SaveMessages(RunMessageFile(app));
  app.messages.ClearFilter();
  app.messages.set_view(MessageView::all);
}

// Called by OpenProject through convert_older_project. Reads the old project completely, creates a
// new one, then copies options and members over. Returns false on cancel or failure, and
// OpenProject then stops.
bool ConvertOldProject(CheckerApp& app) {
  app.project_store.Load(native(app.prj_file), native(app.prj_file));
  std::string old_name = name_of(app.prj_file);
  old_name = old_name.substr(0, old_name.rfind('.'));
  std::string folder = app.prj_path, name = old_name;
  if (!app.ui().ProjectDialog(kConvertProjectDlg, folder, name)) return false;
  // The old project's option settings, taken while its image is loaded.
  std::vector<CIniKey::Section> options;
  for (const CIniKey::Section& s : app.project_store.sections())
    if (s.name.rfind("Options\\", 0) == 0) options.push_back(s);
  std::vector<std::string> sources, headers;
  const std::string version = app.ReadSettingString("BaseSection", "Version", "");
  int target = 0;
  // The two old layouts count differently. Without "V01", each file has its own section starting
  // at 0, as in "CSourceFile\CFile0". With it, all names sit in one section starting at 1, as in
  // "Cfile1". Both stop at 1024 sources and 1024 headers.
  if (version.find("V01") == std::string::npos) {
    int n = app.ReadSettingInt("CSourceFile", "CFileCnt", 0);
    for (int i = 0; i < n && sources.size() < 1024; ++i)
      sources.push_back(app.ReadSettingString("CSourceFile\\CFile" + std::to_string(i), "CLongName", ""));
    n = app.ReadSettingInt("HSourceFile", "HFileCnt", 0);
    for (int i = 0; i < n && headers.size() < 1024; ++i)
      headers.push_back(app.ReadSettingString("HSourceFile\\HFile" + std::to_string(i), "HLongName", ""));
    // Old target 3 becomes 2 and any other number becomes 0.
    target = app.ReadSettingInt("Options", "Target", 0) == 3 ? 2 : 0;
  } else {
    int n = app.ReadSettingInt("C_FILES", "CfileCnt", 0);
    for (int i = 1; i <= n && sources.size() < 1024; ++i)
      sources.push_back(app.ReadSettingString("C_FILES", "Cfile" + std::to_string(i), ""));
    n = app.ReadSettingInt("H_FILES", "HfileCnt", 0);
    for (int i = 1; i <= n && headers.size() < 1024; ++i)
      headers.push_back(app.ReadSettingString("H_FILES", "Hfile" + std::to_string(i), ""));
  }
  app.default_target = target;
  app.prj_open = 1;
  app.prj_path = folder;
  app.prj_name = name;
  app.prj_file = folder + "\\" + name + ".cpj";
  // From here the store holds the new project file, so the member lists and the target must have
  // been collected above.
  app.project_store.Load(native(app.prj_file), native(app.prj_file));
  // Makes CreateProjectFolders leave the last paragraph out of its message; it clears the flag
  // itself.
  app.converting = true;
  if (!app.CreateProjectFolders(false)) return false;
  app.WriteSettingInt("Options", "Target", target);
  // Target is skipped because its converted number was just written and the old one would
  // overwrite it.
  for (const CIniKey::Section& s : options)
    for (const CIniKey::Entry& e : s.entries)
      if (!(s.name == "Options" && same_name(e.key, "Target"))) app.WriteSettingString(s.name, e.key, e.value);
  if (app.regenerate_check_options)
    for (int t = 0; t < 3; ++t) app.regenerate_check_options(t);
  if (app.regenerate_compile_options)
    for (int t = 0; t < 3; ++t) app.regenerate_compile_options(t);
  app.prj_open = 0;
  // CreateProjectFolders has emptied both files, so appending starts from nothing.
  std::ofstream mem_l, mem_s;
  if (!open_lists(app, mem_l, mem_s)) return false;
  for (int which = 0; which < 2; ++which)
    for (const std::string& p : which == 0 ? sources : headers) {
      // Members whose file no longer exists are dropped without a message.
      if (p.empty() || !file_exists(p)) continue;
      const std::string n = name_of(p);
      // Same form as in ReadNameLists: a blank before each short name, a comma after each long
      // one.
      app.short_name_list += " " + n;
      app.long_name_list += p + ",";
      mem_s << n << "\n";
      mem_l << p << "\n";
      app.members.AddFile(app, n, p, which == 0);
    }
  app.members.MarkFirstFile();
  return true;
}

// Entries whose program is missing are removed and named in a message first, so the dialog works
// on the reduced list.
bool ExternalEditorSettings(CheckerApp& app) {
  std::vector<std::string> removed = app.ext_editors.RemoveMissingPrograms();
  if (!removed.empty()) {
    std::string text = app.String(65398);
    for (const std::string& r : removed) text += r + "\n";
    app.ui().MessageBox(65398, text, BoxIcon::exclamation, BoxButtons::ok);
  }
  return app.ui().ExternalEditorDialog(app.ext_editors);
}

// Must run before an older project is opened; without this hook OpenProject shows its message and
// returns. The lambda holds a reference, so app must stay at the same address.
void InstallProjectOperations(CheckerApp& app) {
  app.convert_older_project = [&app] { return ConvertOldProject(app); };
}

}  // namespace kzchk
