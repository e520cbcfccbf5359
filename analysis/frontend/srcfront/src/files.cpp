// The file ids of a parse, from libclang's inclusion list.
#include <unordered_map>

#include "front_internal.h"

namespace kzfront {

namespace {

// What OnInclusion needs, passed through libclang's untyped client pointer. The lists belong to
// the FileTable constructor and are only borrowed during the walk.
struct Collect {
  CXTranslationUnit tu;
  std::vector<FileTable::File>* files;
  std::vector<std::pair<CXSourceLocation, CXFile>>* includes;
};

bool IsSystemFile(CXTranslationUnit tu, CXFile f) {
  return clang_Location_isInSystemHeader(clang_getLocation(tu, f, 1, 1)) != 0;
}

void OnInclusion(CXFile included, CXSourceLocation* stack, unsigned depth, CXClientData data) {
  auto* c = static_cast<Collect*>(data);
  if (depth == 0) return;  // the source itself
  // stack[0] is the place of the directive that brought the file in. It is kept for every
  // inclusion, repeated or system ones too; the constructor filters them later.
  c->includes->push_back({stack[0], included});
  if (IsSystemFile(c->tu, included)) return;
  for (const FileTable::File& f : *c->files)
    if (clang_File_isEqual(f.file, included)) return;
  const std::string native = AbsoluteNative(Take(clang_getFileName(included)));
  // The id is the file's index in the list: the source holds 0, so the first header outside the
  // system ones gets 1.
  c->files->push_back({included, static_cast<int32_t>(c->files->size()), native, WindowsText(native)});
}

}  // namespace

FileTable::FileTable(CXTranslationUnit tu, const std::string& source) {
  CXFile main = clang_getFile(tu, source.c_str());
  files_.push_back({main, 0, source, WindowsText(source)});
  std::vector<std::pair<CXSourceLocation, CXFile>> includes;
  Collect c{tu, &files_, &includes};
  clang_getInclusions(tu, OnInclusion, &c);
  // Runs after the walk because id() also remembers misses; asked earlier, it could fix -1 for a
  // file that was added later.
  for (const auto& [at, included] : includes) {
    if (id(included) < 0) continue;
    CXFile f;
    unsigned line;
    clang_getSpellingLocation(at, &f, &line, nullptr, nullptr);
    if (f) inclusions_.push_back({f, line, included});
  }
}

// Answers -1 for null and for files outside the table, such as system headers. Handles are
// compared first, then by clang_File_isEqual, since two handles may mean one file.
int32_t FileTable::id(CXFile f) const {
  if (f == nullptr) return -1;
  if (auto it = cache_.find(f); it != cache_.end()) return it->second;
  int32_t found = -1;
  for (const File& e : files_)
    if (e.file == f || clang_File_isEqual(e.file, f)) {
      found = e.id;
      break;
    }
  cache_.emplace(f, found);
  return found;
}

// Gives the first match in inclusion order, and null where the line includes nothing or only a
// system header.
CXFile FileTable::included_at(CXFile includer, unsigned line) const {
  for (const Inclusion& i : inclusions_)
    if (i.line == line && clang_File_isEqual(i.includer, includer)) return i.included;
  return nullptr;
}

}  // namespace kzfront
