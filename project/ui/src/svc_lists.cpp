// The settings lists behind the Tools, editor, error-jump and environment
// dialogs.
#include <cstring>

#include "kzbld/settings.h"
#include "kzopt/paths.h"
#include "svc_common.h"

namespace kzprjmod {

namespace {
// Lets dialogs read and change the tool, error-jump, editor and environment variable lists of the
// settings object. Reading starts with a GetFirst call and repeats GetNext until the position
// becomes 0; a position is the entry's index plus 1. Without a settings object the lists look
// empty and changes do nothing. Error-jump and editor records return pointers into the list
// itself, while environment variables are copied into the caller's buffers.
std::string text(const char* s) { return s ? s : ""; }
}  // namespace

void ClearToolMenuList() {
  if (S()) S()->RemoveAllTools();
}

int AddToolMenuEntry(ToolInfoRecord* r) {
  if (!S() || !r) return 0;
  // The caller's record is changed as well, not only the copy that is added.
  r->Disable = 0;
  kzbld::ToolInfoRecord t;
  t.Title = text(r->Title), t.ExeName = text(r->ExeName), t.Option = text(r->Option);
  t.AddOption = text(r->AddOption), t.Directory = text(r->Directory);
  t.UseOutput = r->UseOutput, t.AddOptDialog = r->AddOptDialog, t.Disable = 0;
  return S()->AddTool(t);
}

intptr_t ErrJumpListGetFirst() {
  return S() && S()->errJumps && !S()->errJumps->entries().empty() ? 1 : 0;
}

// With three entries the position runs 1, 2, 3 and then 0, set together with the last entry. The
// strings in r belong to the list, so they must be copied before the list is changed.
int ErrJumpListGetNext(intptr_t* position, ErrJumpRecord* r) {
  if (!S() || !S()->errJumps || !position || !r || *position <= 0) return 0;
  const auto& e = S()->errJumps->entries();
  const auto i = static_cast<size_t>(*position - 1);
  // The list may have shrunk since the position was handed out; the walk then ends instead of
  // reading past the end.
  if (i >= e.size()) return *position = 0, 0;
  *r = {e[i].syntax.c_str(), e[i].comment.c_str(), e[i].kind.c_str()};
  *position = i + 1 < e.size() ? *position + 1 : 0;
  return 1;
}

void ErrJumpListClear() {
  if (S() && S()->errJumps) S()->errJumps->RemoveAll(false);
}

int ErrJumpListAdd(const ErrJumpRecord* r) {
  if (!S() || !S()->errJumps || !r) return 0;
  return S()->errJumps->AddEntry(text(r->syntax), text(r->comment), text(r->kind)) ? 1 : 0;
}

intptr_t GetFirstEditorPosition() { return S() && !S()->editors.empty() ? 1 : 0; }

// The current editor is known by its title only, compared without regard to case. As with the
// error jumps, the record's strings stay owned by the list.
int GetNextEditorInfo(intptr_t* position, EditorInfoRecord* r) {
  if (!S() || !position || !r || *position <= 0) return 0;
  const auto& e = S()->editors;
  const auto i = static_cast<size_t>(*position - 1);
  if (i >= e.size()) return *position = 0, 0;
  *r = {kzopt::EqualNoCase(e[i].Title, S()->currentEditor) ? 1 : 0, e[i].Title.c_str(), e[i].Name.c_str(),
        e[i].Option.c_str(), e[i].Directory.c_str()};
  *position = i + 1 < e.size() ? *position + 1 : 0;
  return 1;
}

void ClearEditorList() {
  if (!S()) return;
  // The current editor's name is stored apart from the list and has to be cleared too, or it would
  // go on naming a removed entry.
  S()->SetCurrentEditor("");
  S()->RemoveAllEditors();
}

int AddEditorInfo(const EditorInfoRecord* r) {
  if (!S() || !r) return 0;
  if (!S()->AddEditor(text(r->Title), text(r->Name), text(r->Option), text(r->Directory))) return 0;
  // Reached only after the entry was added, so a refused editor never becomes the current one.
  if (r->current) S()->SetCurrentEditor(text(r->Title));
  return 1;
}

void ReplaceEditorList(const std::vector<EditorInfoRecord>& records) {
  if (!S()) return;
  std::vector<kzbld::EditorInfo> entries;
  // An index into the new list; -1 says that no record was marked as current.
  int current = -1;
  for (const EditorInfoRecord& r : records) {
    // Read before the push, the size is the index this record is about to get. If several records
    // are marked, the last one wins.
    if (r.current) current = static_cast<int>(entries.size());
    entries.push_back({text(r.Title), text(r.Name), text(r.Option), text(r.Directory)});
  }
  S()->ReplaceEditors(entries, current);
}

intptr_t GetFirstEnvVarPosition() { return S() && !S()->EnvVars().empty() ? 1 : 0; }

// The position moves on before the sizes are checked, so a result of 0 with a nonzero position
// means that this entry could not be delivered and the next call goes on with the following one.
int GetNextEnvVarInfo(intptr_t* position, char* name, int32_t name_size, char* value, int32_t value_size) {
  if (name && name_size > 0) name[0] = '\0';
  if (value && value_size > 0) value[0] = '\0';
  if (!S() || !position || *position <= 0) return 0;
  const auto& e = S()->EnvVars();
  const auto i = static_cast<size_t>(*position - 1);
  if (i >= e.size()) return *position = 0, 0;
  *position = i + 1 < e.size() ? *position + 1 : 0;
  const std::string& n = e[i].Name;
  const std::string& v = e[i].Value;
  // The NUL needs room: a 4-byte name needs name_size 5.
  if (!name || n.empty() || static_cast<int32_t>(n.size()) >= name_size) return 0;
  std::memcpy(name, n.c_str(), n.size() + 1);
  // The name is already copied here, so when the value does not fit the caller gets 0 with the
  // name filled and the value empty. An empty value is valid and needs one byte.
  if (!value || static_cast<int32_t>(v.size()) >= value_size) return 0;
  std::memcpy(value, v.c_str(), v.size() + 1);
  return 1;
}

}  // namespace kzprjmod
