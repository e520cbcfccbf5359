// The project hand-over: the VIDA tool's "VIDA-Veltrix Project" requests
// (new project, project update, new workspace, workspace update, member
// list, configuration both ways) served through the project manager and the
// real-time OS configurator of slot 2. The member list keeps a record of
// what it added (<project folder>/<name>.zgf) so that the next list removes
// it first.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "bridge.h"
#include "kzaddin/inikey.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"
#include "kzui/appprofile.h"
#include "kzui/services.h"

namespace zipc {

namespace {

constexpr size_t kToolPath = 512, kIdePath = 260;
// A make-info list larger than this is refused.
constexpr uint32_t kMakeInfoLimit = 1u << 20;

// A path the tool filled: only with its end inside the buffer.
bool tool_path(const char (&buffer)[kToolPath], std::string& out) {
  const void* end = std::memchr(buffer, 0, kToolPath);
  if (!end) return false;
  out.assign(buffer, static_cast<const char*>(end));
  return true;
}

// Directory (drive and folders, no final separator) and the file name
// without its extension.
void split_path(const std::string& path, std::string& directory, std::string& name) {
  const size_t cut = path.find_last_of("/\\");
  directory = cut == std::string::npos ? std::string() : path.substr(0, cut);
  std::string file = cut == std::string::npos ? path : path.substr(cut + 1);
  const size_t dot = file.rfind('.');
  name = dot == std::string::npos ? file : file.substr(0, dot);
}

bool same_path(const char* a, const std::string& b) { return strcasecmp(a, b.c_str()) == 0; }

// A regular file of this user inside one of the folders.
bool owned_file_in(const std::string& path, const std::vector<std::string>& folders) {
  namespace fs = std::filesystem;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) return false;
  std::error_code ec;
  const fs::path file = fs::weakly_canonical(path, ec);
  if (ec) return false;
  for (const std::string& f : folders) {
    if (f.empty()) continue;
    const fs::path folder = fs::weakly_canonical(f, ec);
    if (ec) continue;
    if (file.parent_path() == folder) return true;
  }
  return false;
}

}  // namespace

bool CDllManage::configurator_present() {
  if (configurator_known_ < 0) {
    const CInterface& c = calls();
    std::string path;
    if (kzsettings::Profile* p = kzui::app_profile()) path = p->get_string("AddinDLL\\OsManager", "PathName", "");
    if (path.empty()) {
      configurator_known_ = c.host(c.cmn.YciCmnGetDLLInstance, 2) != nullptr ? 1 : 0;
    } else {
      int32_t value = 0;
      char text[kIdePath] = {};
      configurator_known_ = c.kcf.YciKcfAddProjectType(reinterpret_cast<W>(&value), reinterpret_cast<W>(text),
                                                       static_cast<W>(sizeof text)) != 0
                                ? 1
                                : 0;
    }
  }
  return configurator_known_ == 1;
}

bool CDllManage::rtos_check() {
  if (configurator_present()) return true;
  kzaddin::HostScope host;
  kzui::message_box(QStringLiteral("KERNIVA  was not installed."));
  return false;
}

intptr_t CDllManage::ProjectRequest(uint64_t code, intptr_t) {
  const CInterface& c = calls();
  char buffer[kToolPath] = {};
  std::string path, directory, name;
  int32_t word = 0, flag = 0;
  switch (code) {
    case 1: {
      if (c.vida.VIDA_GetVeltrixNewProject(reinterpret_cast<W>(buffer), reinterpret_cast<W>(&word),
                                           reinterpret_cast<W>(&flag)) == 0 ||
          !tool_path(buffer, path))
        return 0;
      if (flag && !rtos_check()) return 0;
      split_path(path, directory, name);
      const std::string target = name + ".abs";
      char wsp[kIdePath] = {};
      if (wsp_mode_ && c.host(c.man.YciManDLLGetWorkspaceFilename, wsp, static_cast<int32_t>(sizeof wsp)) != 0)
        return c.host(c.man.YciManAddNewProject2, directory.c_str(), name.c_str(), target.c_str(), "", flag);
      return c.host(c.man.YciManNewProject, directory.c_str(), name.c_str(), target.c_str(), "", flag);
    }
    case 2: {
      if (c.vida.VIDA_GetVeltrixProjectUpdate(reinterpret_cast<W>(buffer), reinterpret_cast<W>(&word),
                                              reinterpret_cast<W>(&flag)) == 0 ||
          !tool_path(buffer, path))
        return 0;
      if (flag && !rtos_check()) return 0;
      char wsp[kIdePath] = {};
      if (!wsp_mode_) {
        char active[kIdePath] = {};
        if (c.host(c.man.YciManDLLGetProjectFilename, active, static_cast<int32_t>(sizeof active)) != 0 &&
            same_path(active, path))
          return 1;
        return c.host(c.man.YciManDLLOpenProject, path.c_str());
      }
      if (c.host(c.man.YciManDLLGetWorkspaceFilename, wsp, static_cast<int32_t>(sizeof wsp)) == 0)
        return c.host(c.man.YciManDLLOpenProject, path.c_str());
      W position = 0;
      do {
        const char* file = c.host(c.man.YciManDLLGetProjectFilenameList, &position);
        if (!file) break;
        if (same_path(file, path)) {
          c.host(c.man.YciManDLLSetActiveProject, path.c_str());
          return 1;
        }
      } while (position != 0);
      return c.host(c.man.YciManDLLAddExistPrjToWsp, path.c_str(), 1);
    }
    case 3:
      if (!wsp_mode_ || c.vida.VIDA_GetVeltrixWorkSpaceNew(reinterpret_cast<W>(buffer)) == 0 || !tool_path(buffer, path))
        return 0;
      split_path(path, directory, name);
      return c.host(c.man.YciManNewWorkspace, directory.c_str(), name.c_str());
    case 4: {
      if (!wsp_mode_ || c.vida.VIDA_GetVeltrixWorkSpaceUpdate(reinterpret_cast<W>(buffer)) == 0 ||
          !tool_path(buffer, path))
        return 0;
      char wsp[kIdePath] = {};
      if (c.host(c.man.YciManDLLGetWorkspaceFilename, wsp, static_cast<int32_t>(sizeof wsp)) == 0 || !same_path(wsp, path))
        if (c.host(c.man.YciManDLLOpenProject, path.c_str()) == 0) return 0;
      std::string list;
      W position = 0;
      do {
        const char* file = c.host(c.man.YciManDLLGetProjectFilenameList, &position);
        if (!file) break;
        list += file;
        list += '\0';
      } while (position != 0);
      list += '\0';
      return c.vida.VIDA_SetVeltrixWorkSpaceInfo(reinterpret_cast<W>(list.data()));
    }
    case 10: return MemberList();
    case 20: {
      if (!rtos_check() || c.host(c.man.YciManDLLGetProjectType) != 4) return 0;
      if (c.vida.VIDA_GetVeltrixConfigFile(reinterpret_cast<W>(buffer)) == 0 || !tool_path(buffer, path)) return 0;
      if (c.host(c.cmn.YciCmnCanSaveFile, path.c_str()) != 0) return 0;
      char result[kToolPath] = {};
      c.kcf.YciKcfConvertIniToKcf(path.c_str(), result, 511);
      result[511] = 0;
      const intptr_t answer = result[0] ? c.kcf.YciKcfRegisterKcfFileToProject(reinterpret_cast<W>(result)) : 0;
      // The tool's file goes only when it is plainly a work file of this
      // user: in the VIDA tool folder, the project folder or the temp folder.
      char project[kIdePath] = {};
      c.host(c.man.YciManDLLGetProjectDir, project, static_cast<int32_t>(sizeof project));
      const char* tmp = std::getenv("TMPDIR");
      const std::string native = kzsys::to_native(path);
      if (owned_file_in(native, {vida_folder_native(), kzsys::to_native(project), tmp && *tmp ? tmp : "/tmp"}))
        std::remove(native.c_str());
      return answer;
    }
    case 30: {
      if (!rtos_check() || c.host(c.man.YciManDLLGetProjectType) != 4) return 0;
      const W position0 = c.kcf.YciKcfGetFirstFilename(1);
      if (position0 == -1) return 0;
      W position = position0;
      char file[kToolPath] = {};
      if (c.kcf.YciKcfGetNextFilename(1, reinterpret_cast<W>(&position), reinterpret_cast<W>(file), 511) == 0) return 0;
      file[511] = 0;
      char result[kIdePath] = {};
      c.kcf.YciKcfConvertKcfToIni(file, result, static_cast<W>(sizeof result));
      result[sizeof result - 1] = 0;
      if (result[0]) {
        if (c.host(c.cmn.YciCmnCanSaveFile, result) != 0) return 0;
        c.vida.VIDA_SetVeltrixConfigFile(reinterpret_cast<W>(result));
      }
      return 1;
    }
    default: return 0;
  }
}

W CDllManage::FolderChain(const std::string& folder) {
  const CInterface& c = calls();
  if (folder.empty()) return 0;
  if (W at = c.host(c.man.YciManDLLGetPrjPagePosition, W{0}, folder.c_str())) return at;
  std::string accumulated;
  size_t from = 0;
  for (;;) {
    const size_t cut = folder.find('\\', from);
    const std::string part = folder.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
    if (part.empty()) break;
    const W parent = c.host(c.man.YciManDLLGetPrjPagePosition, W{0}, accumulated.c_str());
    if (!accumulated.empty()) accumulated += '\\';
    accumulated += part;
    c.host(c.man.YciManDLLAddMemberPRJ, W{0}, accumulated.c_str(), 1, 17, parent);
    if (cut == std::string::npos) break;
    from = cut + 1;
  }
  return c.host(c.man.YciManDLLGetPrjPagePosition, W{0}, folder.c_str());
}

void CDllManage::DeleteFolderChain(std::string folder) {
  const CInterface& c = calls();
  if (folder.empty()) return;
  if (folder.back() == '\\') folder.pop_back();
  for (;;) {
    c.host(c.man.YciManDLLDelFolder, folder.c_str());
    const size_t cut = folder.rfind('\\');
    if (cut == std::string::npos) return;
    folder.resize(cut);
  }
}

intptr_t CDllManage::MemberList() {
  const CInterface& c = calls();
  uint32_t size = 0;
  if (c.vida.VIDA_GetVeltrixMakeInfoSize(reinterpret_cast<W>(&size)) == 0) return 0;
  if (size == 0) return 1;
  if (size > kMakeInfoLimit) return 0;
  std::vector<char> block(size, 0);
  if (c.vida.VIDA_GetVeltrixMakeInfo(reinterpret_cast<W>(block.data())) == 0) return 0;
  // Zero-ended texts up to the first empty one, which must be inside the
  // block.
  std::vector<std::string> entries;
  size_t at = 0;
  bool closed = false;
  while (at < block.size()) {
    const void* end = std::memchr(block.data() + at, 0, block.size() - at);
    if (!end) break;
    const size_t n = static_cast<size_t>(static_cast<const char*>(end) - (block.data() + at));
    if (n == 0) {
      closed = true;
      break;
    }
    entries.emplace_back(block.data() + at, n);
    at += n + 1;
  }
  if (!closed) return 0;
  if (entries.empty()) return 1;
  char dir[kIdePath] = {}, project[kIdePath] = {};
  if (c.host(c.man.YciManDLLGetProjectDir, dir, static_cast<int32_t>(sizeof dir)) == 0) return 0;
  c.host(c.man.YciManDLLGetProject, project, static_cast<int32_t>(sizeof project));
  std::string folder = kzsys::to_native(dir);
  if (folder.empty()) return 0;
  if (folder.back() != '/') folder += '/';
  const std::string record_path = folder + project + ".zgf";
  const std::string section = text_local(8509), src_key = text_local(8510), folder_key = text_local(8511);
  kzaddin::CIniKey record;
  std::error_code ec;
  if (std::filesystem::exists(record_path, ec)) {
    record.Load(record_path);
    char value[kToolPath];
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string key = src_key + std::to_string(i);
      record.GetString(section.c_str(), key.c_str(), "", value, sizeof value);
      if (value[0] && std::filesystem::exists(kzsys::to_native(value), ec)) c.host(c.man.YciManDLLDelMember, value, 0);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string key = folder_key + std::to_string(i);
      record.GetString(section.c_str(), key.c_str(), "", value, sizeof value);
      DeleteFolderChain(value);
    }
  }
  record.Clear();
  record.Load(std::string(), record_path.c_str());
  for (size_t i = 0; i < entries.size(); ++i) {
    const int32_t last = i + 1 == entries.size() ? 1 : 0;
    const std::string src = src_key + std::to_string(i);
    if (wsp_mode_) {
      const size_t blank = entries[i].find(' ');
      const std::string file = entries[i].substr(0, blank).substr(0, 259);
      const std::string in =
          blank == std::string::npos ? std::string() : entries[i].substr(entries[i].find_first_not_of(' ', blank) == std::string::npos
                                                                             ? entries[i].size()
                                                                             : entries[i].find_first_not_of(' ', blank));
      const std::string folder_path = in.substr(0, in.find(' ')).substr(0, 259);
      const W position = FolderChain(folder_path);
      c.host(c.man.YciManDLLAddMemberPRJ, W{0}, file.c_str(), last, 0, position);
      record.SetString(section.c_str(), src.c_str(), file.c_str(), true);
      const std::string fk = folder_key + std::to_string(i);
      record.SetString(section.c_str(), fk.c_str(), folder_path.c_str(), true);
    } else {
      c.host(c.man.YciManDLLAddMember, entries[i].c_str(), last, 0);
      record.SetString(section.c_str(), src.c_str(), entries[i].c_str(), true);
    }
  }
  record.Save();
  return 1;
}

}  // namespace zipc
