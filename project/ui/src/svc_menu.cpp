// The Project menu commands that need no dialog of their own: open through
// the file chooser, close, save, and the save-as name check.
#include "kzbld/settings.h"
#include "kzopt/paths.h"
#include "kzprj/datfile.h"
#include "kzprj/message.h"
#include "kzprj/prjfile.h"
#include "kzprjmod/controller.h"
#include "kzprjmod/strings.h"
#include "kzprjmod/window_hooks.h"
#include "kzsys/drives.h"
#include "svc_common.h"

namespace kzprjmod {
void LinkMenu() {}
using kzprj::CPrjProject;

namespace svc {
namespace {

using kzprj::CPrjProject;

bool idle() { return M().execution().CheckNotExecuting() == 1; }

int write_in_format(CPrjProject* p, const std::string& path) {
  return p->GetConfigurationMode() == 2 ? kzprj::WriteProjectFile(p, path)
                                        : kzprj::WriteSingleConfigProjectFile(p, path, "");
}

std::string dir_of(const std::string& path) {
  return kzopt::SplitPathParts(path, kzopt::kPartDrive | kzopt::kPartDir);
}

const int kOkCancel = kzprj::kMbOkCancel;

}  // namespace
}  // namespace svc

// The save-as name check: refusals and questions in the order of the
// checks; each refusal keeps the dialog open.
int DecideFileNameOK(const SaveAsFacts& f, const SaveAsAsk& ask, int& convert) {
  if (!f.workspace_open || !f.has_project) return 0;
  const int target = f.filter_index == 2 ? 1 : 2;
  if (kzopt::EqualNoCase(f.chosen, f.own)) {
    if (f.format == 2 && target == 1) {
      ask(8124, "", kzprj::kMbOk);
      return 1;
    }
    if (f.format == 1 && target == 2) {
      if (ask(8674, "", svc::kOkCancel) != kzprj::kIdOk) return 1;
      convert = 1;
    }
  } else {
    for (const std::string& other : f.other_files)
      if (kzopt::EqualNoCase(f.chosen, other)) {
        ask(8123, "", kzprj::kMbOk);
        return 1;
      }
    if (f.format == 1 && target == 2 && f.project_type == 4) {
      ask(8125, "", kzprj::kMbOk);
      return 1;
    }
  }
  if (!kzopt::EqualNoCase(svc::dir_of(f.chosen), svc::dir_of(f.own)) && ask(8672, "", svc::kOkCancel) != kzprj::kIdOk)
    return 1;
  std::string list;
  if (f.prj_exists) list += "\r" + kzprj::MessagePath(f.chosen);
  if (f.dat_exists)
    list += "\r" + kzprj::MessagePath(kzopt::SplitPathParts(f.chosen, kzopt::kPartDrive | kzopt::kPartDir | kzopt::kPartName) + ".dat");
  if (!list.empty() && ask(8673, list, svc::kOkCancel) != kzprj::kIdOk) return 1;
  return 0;
}

SaveAsFacts SaveAsFactsFor(const std::string& chosen, int filter_index) {
  SaveAsFacts f;
  kzprj::CPrjWorkspace* w = svc::Ws();
  CPrjProject* p = w ? w->GetActiveProject() : nullptr;
  f.workspace_open = w != nullptr;
  f.has_project = p != nullptr;
  f.chosen = svc::Stored(chosen);
  f.filter_index = filter_index;
  if (!p) return f;
  f.own = p->GetProjectFilePath();
  for (int i = 0; i < w->GetProjectCount(); ++i)
    if (w->GetProjectAt(i) != p) f.other_files.push_back(w->GetProjectAt(i)->GetProjectFilePath());
  f.format = p->GetConfigurationMode();
  f.project_type = p->GetProjectType();
  f.prj_exists = kzopt::CheckFileExists(f.chosen, 0) != 0;
  f.dat_exists = kzopt::CheckFileExists(
                     kzopt::SplitPathParts(f.chosen, kzopt::kPartDrive | kzopt::kPartDir | kzopt::kPartName) + ".dat", 0) != 0;
  return f;
}

namespace {
int save_as_message(uint32_t id, const std::string& after, int style) {
  static const struct {
    uint32_t id;
    const char* text;
  } kTexts[] = {
      {8123, "E4313W: ﾜｰｸｽﾍﾟｰｽ内の他のﾌﾟﾛｼﾞｪｸﾄには上書きできません。"},
      {8124, "E4314W: ﾜｰｸｽﾍﾟｰｽ形式のﾌﾟﾛｼﾞｪｸﾄを旧形式で上書きすることはできません。別の名前で保存してください。"},
      {8125, "E4315W: 旧形式のKERNIVAﾌﾟﾛｼﾞｪｸﾄをﾜｰｸｽﾍﾟｰｽ形式で保存するときは名前を変更できません。"},
      {8672, "I0223W: ﾃﾞｨﾚｸﾄﾘを移動するとﾒﾝﾊﾞの設定が正しくなくなることがあります。保存しますか?"},
      {8673, "I0224W: ﾌｧｲﾙは既に存在します。上書きしますか?"},
      {8674, "I0225W: ﾌﾟﾛｼﾞｪｸﾄはﾜｰｸｽﾍﾟｰｽ形式に変更されます。"},
  };
  for (const auto& t : kTexts)
    if (t.id == id) return svc::ModuleMessage(id, t.text, after, style);
  return svc::Message(id, "", after, style);
}
}  // namespace

int SaveAsFileNameOK(const std::string& path, int filter_index, int& convert) {
  convert = 0;
  return DecideFileNameOK(SaveAsFactsFor(path, filter_index), save_as_message, convert);
}

void AddMenuChoices(int32_t kind, std::vector<MenuChoice>& list) {
  CFamilyAdapter* a = CManagerModule::instance().adapter();
  if (kind != 3 || !a || !a->HasFeature(1) || !IsWorkspaceWithProjects()) return;
  const std::string name = CManagerModule::instance().model().GetActiveProjectName();
  list.push_back({ModuleText(8670, "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ") + " : " + name, &SaveActiveProjectAs});
}

int SaveActiveProjectAs() {
  kzprj::CPrjWorkspace* w = svc::Ws();
  CPrjProject* p = w ? w->GetActiveProject() : nullptr;
  if (!p || !Seams().choose_file) return 0;
  FileChooserRequest req;
  req.open = false;
  req.title = ModuleText(8367, "名前を付けて保存");
  req.filter = ModuleText(8368, "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.prj)|*.prj|旧形式ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.prj)|*.prj||");
  req.default_ext = "prj";
  req.folder = svc::Native(p->GetProjectDirText());
  req.name = p->GetProjectFileName();
  req.flags = 0x0806;
  int convert = 0;
  FileChooserAnswer a;
  const bool ok = Seams().choose_file(req, a, [&](const FileChooserAnswer& x) {
    return SaveAsFileNameOK(x.path, x.filter_index, convert) == 1;
  });
  if (!ok || a.path.empty()) return 0;
  const std::string path = svc::Stored(a.path);
  // A project or data file that cannot be written is named before anything
  // is changed.
  const std::string dat = kzopt::ChangeFileExtension(path, ".dat");
  for (const std::string& file : {path, dat})
    if (!kzopt::CanWriteFile(file)) {
      svc::Message(8052, "E4133W: ﾌｧｲﾙが書き込めません。", kzprj::MessagePathAfter(8052, file), kzprj::kMbOk);
      return 0;
    }
  if (convert && p->GetConfigurationMode() == 1) p->ConvertToMultiConfig();
  const bool older = a.filter_index == 2 && p->GetConfigurationMode() == 1;
  const int r = older ? kzprj::WriteSingleConfigProjectFile(p, path, "") : kzprj::WriteProjectFile(p, path);
  if (!r) {
    svc::Message(8066, "", kzprj::MessagePathAfter(8066, path), kzprj::kMbOk);
    return 0;
  }
  // Then its data file; a failed one leaves the project modified.
  if (!kzprj::WriteOptionDataFile(p, dat, !older)) {
    kzprj::ManMessageBox(kzprj::msg::kDatCannotSave, "", kzprj::MessagePathAfter(kzprj::msg::kDatCannotSave, dat), 0, kzprj::kMbOk);
    p->SetProjectModified();
    return 0;
  }
  return 1;
}

}  // namespace kzprjmod

using namespace kzprjmod::svc;
using kzprj::CPrjProject;

PRJ_SVC int32_t YciManOpenProject() {
  if (!idle()) return 0;
  auto& chooser = kzprjmod::Seams().choose_file;
  kzprjmod::FileChooserRequest req;
  req.open = true;
  req.flags = 0x1804;
  req.title = kzprjmod::ModuleText(8365, "ﾜｰｸｽﾍﾟｰｽを開く");
  req.filter = kzprjmod::ModuleText(
      8366, "ﾜｰｸｽﾍﾟｰｽﾌｧｲﾙ(*.wsp)|*.wsp|ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.prj)|*.prj|すべて(*.*)|*.*||");
  req.folder = kzprjmod::GetCommonDlgDir(2);
  kzprjmod::FileChooserAnswer a;
  if (!chooser || !chooser(req, a, {}) || a.path.empty()) return 0;
  const size_t s = a.path.find_last_of('/');
  if (s != std::string::npos) kzprjmod::SetCommonDlgDir(2, a.path.substr(0, s + 1));
  return M().model().OpenWorkspace(a.path) ? 1 : 0;
}

// 0 when the close was cancelled.
PRJ_SVC int32_t YciManCloseProject() {
  if (!idle()) return 0;
  return M().model().CloseWorkspace() ? 1 : 0;
}

// A failed option data write is reported and leaves the project modified.
PRJ_SVC int32_t YciManSaveProject() {
  CPrjProject* p = CP();
  if (!CC() || !p) return 0;
  return kzprj::SaveProject(p);
}

PRJ_SVC int32_t YciManSaveWorkspace() {
  kzprj::CPrjWorkspace* w = Ws();
  if (!w) return 0;
  bool all_saved = true;
  const std::string ws_path = w->GetWorkspaceDirText() + w->GetWorkspaceName();
  // A workspace whose projects did not all load is kept as it is on disk
  // (its entries that could not be shown would be lost): as read-only.
  if (w->incomplete || !kzopt::CanWriteFile(ws_path)) {
    Message(8323, "", kzprj::MessagePathAfter(8323, ws_path), kzprj::kMbOk);
    all_saved = false;
  } else if (!w->WriteWorkspaceFile(ws_path)) {
    Message(8080, "", kzprj::MessagePathAfter(8080, ws_path), kzprj::kMbOk);
    all_saved = false;
  }
  for (int i = 0; i < w->GetProjectCount(); ++i) {
    CPrjProject* p = w->GetProjectAt(i);
    const std::string path = p->GetProjectFilePath();
    const std::string dat = p->GetDataFileFullPath();
    if (!kzopt::CanWriteFile(path)) {
      Message(8312, "", kzprj::MessagePathAfter(8312, path), kzprj::kMbOk);
      all_saved = false;
      continue;
    }
    if (!dat.empty() && !kzopt::CanWriteFile(dat)) {
      Message(8052, "E4133W: ﾌｧｲﾙが書き込めません。", kzprj::MessagePathAfter(8052, dat), kzprj::kMbOk);
      all_saved = false;
      continue;
    }
    if (!write_in_format(p, path)) {
      Message(8066, "", kzprj::MessagePathAfter(8066, path), kzprj::kMbOk);
      all_saved = false;
      continue;
    }
    if (!kzprj::WriteOptionDataFile(p, dat, p->GetConfigurationMode() != 1)) {
      Message(8324, "", kzprj::MessagePathAfter(8324, dat), kzprj::kMbOk);
      all_saved = false;
      p->SetProjectModified();
      continue;
    }
    p->ClearProjectModified();
  }
  // The workspace file's writer clears the mark; a project not saved keeps
  // the workspace marked.
  if (all_saved) w->ClearModified();
  else w->SetModified();
  return 1;
}

PRJ_SVC int32_t YciManDLLCheckStartupOpenProject() {
  kzsettings::Profile* p = M().profile();
  return p ? kzbld::GetManagerMode(*p, 2) : 0;
}

// The last workspace again at start-up, when the settings ask for it.
PRJ_SVC int32_t YciManDLLStartupOpenProject() {
  if (!YciManDLLCheckStartupOpenProject()) return 0;
  // The manager window's list (the one the recent-project menu shows), else
  // the host's seam.
  std::string path;
  if (const auto window = kzprjmod::window_hooks().recent_project) {
    const char* first = window(0);
    path = first ? first : "";
  } else if (const auto& recent = kzprjmod::Seams().recent_project) {
    path = recent(0);
  }
  if (path.empty()) return 0;
  const std::string native = kzsys::to_native(path);
  return M().model().OpenWorkspace(native.empty() ? path : native) ? 1 : 0;
}

PRJ_SVC void YciManBatchBuild() {}

// Kind 1 lists the project window's tree into the output window while a
// workspace holds a project.
PRJ_SVC int32_t YciManHideFunction(int32_t kind, int32_t) {
  kzprj::CPrjWorkspace* w = Ws();
  if (kind == 1 && w && w->GetProjectCount())
    if (auto f = kzprjmod::window_hooks().dump_tree) f();
  return 0;
}

// The tool option dialog 5284 of the family adapter; I0002W without a
// workspace or an active project.
PRJ_SVC void YciManSetToolOption() {
  if (!Ws() || !Ws()->GetActiveProject()) {
    kzprjmod::svc::ModuleMessage(8301, "I0002W: ﾌﾟﾛｼﾞｪｸﾄが開かれていません。", "", kzprj::kMbOk | kzprj::kIconInformation);
    return;
  }
  if (kzprjmod::CFamilyAdapter* a = M().adapter()) a->RunSettingTargetDialog();
}

// The workspace settings dialog of the family adapter; I0003W without a
// workspace.
PRJ_SVC void YciManSetStdInfo() {
  if (!Ws()) {
    kzprjmod::svc::ModuleMessage(8302, "I0003W: ﾜｰｸｽﾍﾟｰｽが開かれていません。", "", kzprj::kMbOk | kzprj::kIconInformation);
    return;
  }
  if (kzprjmod::CFamilyAdapter* a = M().adapter()) a->RunSettingDialog();
}
