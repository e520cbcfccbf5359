// Backup copies of guarded files with their records in the profile
// ("Common\BackupFiles\ID": "orgfile", "backupfile"), and CSetupFile, the
// INI file of cmnmod's common settings.
//
// A copy is made by exclusive create as "_wbHEX.tmp" beside its file;
// recover and remove touch only a copy that lies beside its file and has
// that form, so a record that points elsewhere never moves or deletes a
// file of its own choosing. Results are the Windows error codes.
#include "setupfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "cmnmod.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzsys/module.h"
#include "kzsys/toolroot.h"

namespace kzcmn {

namespace {

constexpr char kBackups[] = "Common\\BackupFiles";

int32_t win_error(int e) {
  switch (e) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS: return 5;
    case EEXIST: return 80;
    case ENOSPC: return 112;
    case ENAMETOOLONG: return 206;
    default: return 31;
  }
}

std::string section_of(const std::string& id) { return std::string(kBackups) + "\\" + id; }

bool read_record(const char* id, std::string& org, std::string& backup) {
  if (!id || !*id) return false;
  org = profile().get_string(section_of(id), "orgfile");
  backup = profile().get_string(section_of(id), "backupfile");
  return !org.empty() && !backup.empty();
}

void drop_record(const char* id) { profile().write_string(section_of(id), nullptr, nullptr); }

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// True when backup lies in the folder of org and is named _wb*.tmp.
bool is_our_copy(const std::string& org, const std::string& backup) {
  if (folder_of(org) != folder_of(backup)) return false;
  const std::string name = backup.substr(backup.rfind('/') + 1);
  return name.size() > 7 && name.compare(0, 3, "_wb") == 0 && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

int32_t copy_file(const std::string& from, int out) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return win_error(errno);
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(in);
      return win_error(e);
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        const int e = errno;
        ::close(in);
        return win_error(e);
      }
      done += w;
    }
  }
  ::close(in);
  return 0;
}

std::vector<std::string>& backup_ids() {
  static std::vector<std::string> ids;
  return ids;
}

void copy_out(char* buffer, const std::string& s) {
  if (buffer) std::memcpy(buffer, s.c_str(), s.size() + 1);
}

}  // namespace

CSetupFile::CSetupFile(const std::string& module_file, const char* section, const char* path) {
  if (path && *path) {
    path_ = path;
  } else if (section && *section && !profile().get_string(section, "SettingFile").empty()) {
    path_ = profile().get_string(section, "SettingFile");
  } else {
    std::string file = module_file.empty() ? kzsys::program_path() : module_file;
    const size_t slash = file.rfind('/');
    const size_t dot = file.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) file.resize(dot);
    path_ = file + ".csf";
  }
  ini_.load(path_);
}

int32_t CSetupFile::GetInt(const char* section, const char* key, int32_t def) {
  ini_.refresh();
  return ini_.read_int(section, key, def);
}

std::string CSetupFile::GetString(const char* section, const char* key, const char* def) {
  ini_.refresh();
  std::string s = ini_.read_string(section, key, def ? def : "");
  if (s.size() > 519) s.resize(519);
  return s;
}

std::string CSetupFile::GetStringAsRead(const char* section, const char* key, const char* def) {
  std::string s = ini_.read_string(section, key, def ? def : "");
  if (s.size() > 519) s.resize(519);
  return s;
}

bool CSetupFile::WriteInt(const char* section, const char* key, int32_t value) {
  char t[16];
  std::snprintf(t, sizeof t, "%08d", value);
  return ini_.write(section, key, t);
}

bool CSetupFile::WriteString(const char* section, const char* key, const char* value) {
  return ini_.write(section, key, value);
}

bool CSetupFile::WriteKeys(const char* section, const std::vector<std::pair<std::string, std::string>>& entries) {
  return ini_.write_keys(section, entries);
}

std::string CSetupFile::IntText(int32_t value) {
  char t[16];
  std::snprintf(t, sizeof t, "%08d", value);
  return t;
}

bool CSetupFile::WriteSection(const char* section, const std::vector<std::pair<std::string, std::string>>& entries) {
  return ini_.replace_section(section, entries);
}

}  // namespace kzcmn

using namespace kzcmn;

CMN_API int32_t YciCmnCreateBackupFile(const char* id, const char* file) {
  if (!id || !*id || !file || !*file) return 2;
  struct stat st;
  if (::stat(file, &st) != 0) return win_error(errno);
  if (!S_ISREG(st.st_mode)) return 5;
  const std::string org = std::filesystem::absolute(file).lexically_normal().string();
  const std::string folder = folder_of(org);
  std::random_device rd;
  std::string backup;
  int out = -1;
  for (int tries = 0; tries < 100 && out < 0; ++tries) {
    char name[32];
    std::snprintf(name, sizeof name, "_wb%04X.tmp", static_cast<unsigned>(rd() & 0xFFFF));
    backup = (folder == "/" ? std::string() : folder) + "/" + name;
    out = ::open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0 && errno != EEXIST) return win_error(errno);
  }
  if (out < 0) return 80;
  int32_t rc = copy_file(org, out);
  if (::close(out) != 0 && rc == 0) rc = win_error(errno);
  if (rc != 0) {
    ::unlink(backup.c_str());
    return rc;
  }
  profile().write_string(section_of(id), "orgfile", org.c_str());
  profile().write_string(section_of(id), "backupfile", backup.c_str());
  return 0;
}

CMN_API int32_t YciCmnRemoveBackupFile(const char* id) {
  std::string org, backup;
  if (!read_record(id, org, backup)) return 0;
  if (is_our_copy(org, backup) && ::unlink(backup.c_str()) != 0 && errno != ENOENT) return win_error(errno);
  drop_record(id);
  return 0;
}

CMN_API int32_t YciCmnCheckBackupFile(const char* id) {
  std::string org, backup;
  if (!read_record(id, org, backup)) return 0;
  return ::access(backup.c_str(), F_OK) == 0 ? 1 : 0;
}

CMN_API int32_t YciCmnRecoverBackupFile(const char* id) {
  std::string org, backup;
  if (!read_record(id, org, backup)) return 0;
  if (!is_our_copy(org, backup)) return 5;
  if (::access(backup.c_str(), F_OK) != 0) return win_error(errno);
  if (::unlink(org.c_str()) != 0 && errno != ENOENT) return win_error(errno);
  if (std::rename(backup.c_str(), org.c_str()) != 0) return win_error(errno);
  drop_record(id);
  return 0;
}

CMN_API int32_t YciCmnGetInfBackupFile(int32_t* index, char* id, char* org, char* backup) {
  if (!index) return 0;
  if (*index == 0) {
    backup_ids().clear();
    kzsettings::Profile& p = profile();
    p.registry().subkeys(kzsettings::Root::current_user, p.root_key() + "\\" + kBackups, backup_ids());
  }
  if (*index < 0 || static_cast<size_t>(*index) >= backup_ids().size()) return 0;
  const std::string& name = backup_ids()[static_cast<size_t>(*index)];
  std::string o, b;
  if (!read_record(name.c_str(), o, b)) return 0;
  copy_out(id, name);
  copy_out(org, o);
  copy_out(backup, b);
  ++*index;
  return 1;
}

