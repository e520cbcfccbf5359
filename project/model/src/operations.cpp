// Operations over a project as a whole: adding a directory of files as
// members, and linking a configuration to a sub-project's configuration.
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "kzopt/paths.h"
#include "kzprj/datfile.h"
#include "kzprj/message.h"
#include "kzprj/project.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "kzsys/text.h"
#include "kzsys/wildcard.h"

namespace kzprj {
namespace {

constexpr size_t kMaxFilesPerLevel = 1000;
constexpr size_t kMaxSearchPath = 260;

bool is_dir(const std::string& path) {
  std::string native;
  struct stat st;
  return kzsys::to_native(path, native) == kzsys::NativeStatus::ok &&
         ::stat(kzsys::match_name_case(native).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Finishing an add: option files follow (flag 2), the other modules hear
// of it (flag 4); either takes bit 2 out of the result.
int finish(CPrjProject* project, int bits, int flags) {
  if (bits & 2) {
    if (flags & 2)
      for (ListPos p = project->GetFirstConfigPosition(); p;)
        if (CPrjConfig* c = CPrjProject::GetNextConfig(p)) {
          // The linker's and the librarian's lists name the same objects.
          OptionFileBatch batch;
          for (int tool : {2, 3}) {
            c->WriteToolOptionFiles(1, tool, nullptr);
            c->SetOptionUpdateTime(1, tool, nullptr);
          }
        }
    if (flags & 4) NotifyManagerInfo(project->GetActiveConfig(), 2);
    if (flags & 6) bits &= ~2;
  }
  return bits;
}

// Hashes of the members' folded full paths (FoldedHash), in one open
// table: a file whose hash is not among them is no member and is added
// without a search of the members; one whose hash is there (a member, or
// rarely another path of the same hash) takes AddMember's search, which
// decides.
class PathSet {
 public:
  // Room for the members and a large directory's files at once (the table
  // doubles past that).
  explicit PathSet(size_t members) { resize(2 * (members + kRoomForFiles)); }
  bool contains(uint64_t h) const {
    h = h ? h : 1;
    for (size_t i = h & mask_;; i = (i + 1) & mask_) {
      if (slots_[i] == h) return true;
      if (!slots_[i]) return false;
    }
  }
  void insert(uint64_t h) {
    h = h ? h : 1;
    if (2 * (used_ + 1) > slots_.size()) resize(slots_.size() * 2);
    if (put(h)) ++used_;
  }

 private:
  static constexpr size_t kRoomForFiles = 16384;
  // 0 marks a free slot (a hash of 0 is kept as 1).
  bool put(uint64_t h) {
    size_t i = h & mask_;
    for (; slots_[i]; i = (i + 1) & mask_)
      if (slots_[i] == h) return false;
    slots_[i] = h;
    return true;
  }
  void resize(size_t want) {
    size_t n = 64;
    while (n < want) n *= 2;
    std::vector<uint64_t> old = std::move(slots_);
    slots_.assign(n, 0);
    mask_ = n - 1;
    for (uint64_t h : old)
      if (h) put(h);
  }
  std::vector<uint64_t> slots_;
  size_t mask_ = 0, used_ = 0;
};

// A new folder's node, built off the shown tree while its files are added
// (the tree then changes once for the folder, not once for each file);
// null without a tree or a place for it. What ShowItemInWindow does, with
// AttachItem to follow.
TreeItem build_folder_node(CPrjProject* project, CPrjFolder* sub) {
  ProjectTree* tree = GetProjectTree();
  if (!tree || sub->GetTreeItem()) return nullptr;
  CPrjFolder* f = project->GetItemFolder(sub);
  TreeItem parent = f ? f->GetTreeItem() : project->GetProjectTreeItem();
  if (!parent) return nullptr;
  TreeItem node = tree->BuildItem(parent, sub);
  sub->SetTreeItem(node);
  return node;
}

int add_level(CPrjProject* project, const std::string& dir, CPrjFolder* folder,
              const std::vector<std::string>& patterns, int recursive, int kind, int flags, bool& stop,
              PathSet& listed) {
  int bits = 0;
  // One read of the directory gives both its sub-directories and its files.
  kzopt::DirectoryListing entries;
  entries.Read(dir);
  if (recursive && dir.size() + 3 < kMaxSearchPath) {
    for (size_t e = 0; e < entries.size(); ++e) {
      if (!entries.directory(e)) continue;
      const std::string n(entries.name(e));
      CPrjFolder* sub = folder;
      if (project->GetConfigurationMode() != 1) {
        const std::string tree_path = (folder ? folder->GetItemPathText() + "\\" : std::string()) + n;
        CPrjFilePath p(tree_path, "", 0, nullptr);
        ListPos lp = project->AddMember(p, kKindFolder, 1, 0, folder);
        sub = lp ? static_cast<CPrjFolder*>(CPrjMemberTable::List::GetAt(static_cast<CPrjMemberTable::Pos>(lp)))
                 : nullptr;
        if (!sub) {
          stop = true;
          return bits | 1;
        }
      }
      TreeItem node = sub && sub != folder ? build_folder_node(project, sub) : nullptr;
      bits |= add_level(project, dir + n + "\\", sub, patterns, recursive, kind, flags, stop, listed);
      if (node)
        if (ProjectTree* tree = GetProjectTree()) tree->AttachItem(node);
      if (stop || (bits & 1)) {
        stop = true;
        return bits | 1;
      }
    }
  }
  // The names taken: views of the listing's names, or of a folder
  // pattern's own listing (kept in listed_names).
  std::vector<std::string_view> files;
  files.reserve(std::min(entries.size(), kMaxFilesPerLevel));
  std::vector<std::vector<std::string>> listed_names;
  auto take = [&](std::string_view n) {
    if (files.size() + 1 >= kMaxFilesPerLevel) {
      ManMessageBox(msg::kTooManyFiles, "", "", 0, 0);
      stop = true;
      return false;
    }
    files.push_back(n);
    return true;
  };
  for (const auto& pattern : patterns) {
    if (dir.size() + pattern.size() >= kMaxSearchPath) continue;
    if (pattern.find_first_of("\\/:") != std::string::npos) {
      // A pattern with a folder of its own lists that folder.
      std::vector<std::string>& names = listed_names.emplace_back();
      kzopt::ListFileNames(dir + pattern, names);
      for (const auto& n : names)
        if (n != "." && n != ".." && !is_dir(dir + n) && !take(n)) return bits | 1;
      continue;
    }
    std::string native_pattern;
    if (!kzsys::sjis_to_utf8(pattern, native_pattern)) continue;
    // "*" and "*.*" match every name: no name is matched against them.
    const bool every = native_pattern == "*" || native_pattern == "*.*";
    for (size_t e = 0; e < entries.size(); ++e)
      if (!entries.directory(e) && (every || kzsys::wildcard_match(native_pattern, entries.native(e))) &&
          !take(entries.name(e)))
        return bits | 1;
  }
  // The level's folder is resolved (and made relative) once: each file's
  // path is the folder's with the file's name put in place (a name holding
  // a separator is parsed whole).
  const std::string project_dir = project->GetProjectDirText();
  CPrjFilePath level(dir, project_dir, 1, project);
  // The members' own form: the folder's relative text, resolved once too
  // (what a member made of a relative text resolves it to).
  CPrjFilePath relative(level.GetRelativePath(0), project_dir, 1, project);
  relative.GetFullPath();
  std::optional<CPrjFilePath> level_file;  // the full form, made at its first use
  // The members' keys: the folder's folded full path (a folder of 7-bit
  // bytes folds apart from the names) followed by each name folded.
  const std::string full_dir = level.GetFullPath();
  const uint64_t dir_key = kzopt::FoldedHash(full_dir);
  const bool dir_plain =
      std::all_of(full_dir.begin(), full_dir.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  const bool searched = project->GetConfigurationMode() == 1;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string_view n = files[i];
    const int k = kind ? kind : GetFileKindByPath(n);
    const bool plain = n.find_first_of("\\/:") == std::string_view::npos;
    std::optional<CPrjFilePath> whole;
    auto full_path = [&]() -> CPrjFilePath& {
      if (!plain) {
        if (!whole) whole.emplace(dir + std::string(n), project_dir, 1, project);
        return *whole;
      }
      if (!level_file) level_file.emplace(level);
      level_file->SetFileName(n);
      return *level_file;
    };
    const uint64_t key = plain && dir_plain ? kzopt::FoldedHash(n, dir_key)
                                            : kzopt::FoldedHash(full_path().GetFullFilePath());
    const bool known = listed.contains(key);
    ListPos lp;
    if (plain && !known && !searched) {
      // Added without a search: the relative text is the member's path
      // text, taken over whole.
      relative.SetFileName(n);
      lp = project->AddUnlistedMember(relative, k, 0, folder);
    } else {
      CPrjFilePath& p = full_path();
      lp = known ? project->AddMember(p, k, 0, 1, folder) : project->AddUnlistedMember(p, k, 1, folder);
    }
    if (lp) listed.insert(key);
    if (lp) project->ShowItemInWindow(CPrjMemberTable::List::GetAt(static_cast<CPrjMemberTable::Pos>(lp)));
    bits |= lp ? 2 : 4;
    // A file that could not be added, with more to come: go on?
    if (!lp && i + 1 < files.size() && ManMessageBox(msg::kContinueAdding, "", "", 0, kMbYesNo) == kIdNo) {
      stop = true;
      return bits | 1;
    }
  }
  return bits;
}

}  // namespace

int AddDirectoryMembers(CPrjProject* project, const std::string& directory, CPrjFolder* folder,
                        const std::string& pattern_text, int recursive, int kind, int flags) {
  if (!project) return 1;
  std::vector<std::string> patterns;
  kzopt::SplitTokens(pattern_text, ";", patterns);
  std::string dir = directory;
  kzopt::AppendBackslash(dir);
  bool stop = false;
  CPrjMemberTable* table = project->GetMemberTable();
  PathSet listed(table ? static_cast<size_t>(table->list().GetCount()) : 0);
  if (table)
    for (auto p = table->list().GetHeadPosition(); p;)
      if (CPrjFileItem* m = CPrjMemberTable::List::GetNext(p)) listed.insert(kzopt::FoldedHash(m->GetItemFullPath()));
  int bits = add_level(project, dir, folder, patterns, recursive, kind, flags, stop, listed);
  if (!stop && !(flags & 8) && (bits & 4)) {
    bits &= ~4;
    if (ManMessageBox(msg::kContinueAdding, "", "", 0, kMbYesNo) == kIdNo) bits |= 1;
  }
  return finish(project, bits, flags);
}

int LinkSubProjectConfig(CPrjConfig* config, CPrjConfig* sub, int mode) {
  if (!config || !config->GetProject()) return 0;
  if (!config->AddSubProjectLink(sub)) return 0;
  if (mode == 1) {
    config->WriteToolOptionFiles(1, 2, nullptr);
    config->SetOptionUpdateTime(1, 2, nullptr);
  }
  return 1;
}

}  // namespace kzprj
