// The editor, bookmark, find and option exports of cmnmod resolve by name
// (C linkage) in the built module.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// dlsym matches a name exactly, so an export built with C++ name mangling would be missing under
// these spellings. Presence is all that is tested: no signature is compared and no export is
// called.
const char* const kEditorExports[] = {
    "YciCmnGetActiveYiiEdDocument", "YciCmnGetActiveYiiEdView", "YciCmnGetActiveFilename",
    "YciCmnFindFilenameToDocTemplate", "YciCmnGetFirstYiiEdDocument", "YciCmnGetNextYiiEdDocument",
    "YciCmnOpenFile", "YciCmnOpenFileLine", "YciCmnGetFirstEditState", "YciCmnGetNextEditState",
    "YciCmnYiiEdGetSelection", "YciCmnDispErr", "YciCmnResetErr", "YciCmnFileNew", "YciCmnFileSave",
    "YciCmnFileSaveAs", "YciCmnFileSaveAllAskMode", "YciCmnFileSaveAll", "YciCmnFilePrint", "YciCmnEditCut",
    "YciCmnEditCopy", "YciCmnEditPaste", "YciCmnEditDelete", "YciCmnEditUndo", "YciCmnEditRedo",
    "YciCmnEditUndoSts", "YciCmnEditRedoSts", "YciCmnEditAllUndo", "YciCmnEditAllRedo", "YciCmnEditSelectAll",
    "YciCmnGetCurrentYiiEdInfo", "YciCmnGetYiiEdInfo", "YciCmnSaveCompileTargetFile", "YciCmnYiiEdJumpLine",
    "YciCmnYiiEdReplace", "YciCmnYiiEdFind", "YciCmnYiiEdFindFile", "YciCmnUpdateFile", "YciCmnRefreshFile",
    "YciCmnSetEucCode", "YciCmnCanSaveFile", "YciCmnAddToRecentFileList", "YciCmnOpenFileDialog", "YciCmnProperty", "YciCmnEditBookMarkAllClear",
    "YciCmnEditBookMarkSet", "YciCmnEditBookMarkCurNext", "YciCmnEditBookMarkNext",
    "YciCmnEditBookMarkCurAllClear", "YciCmnEditFindText", "EditFindText", "EditBookMark", "EditBookMarkSet",
    "EditBookMarkCurNext", "EditBookMarkCurAllClear", "GetWindowFont", "SetWindowFont", "AddMenuItem"};

TEST(EditorExports, ResolveByName) {
  // Tested before use because building a std::string from a null pointer is undefined.
  const char* root = std::getenv("KVTOOL");
  ASSERT_NE(root, nullptr);
  const std::string path = std::string(root) + "/bin/cmnmod.so";
  // RTLD_NOW binds the module's functions at load, so an unresolved one fails here with dlerror's
  // text rather than at a first call.
  void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << ::dlerror();
  // EXPECT lets the loop go on after a miss, so one run lists all missing names.
  for (const char* name : kEditorExports) EXPECT_NE(::dlsym(h, name), nullptr) << name;
  ::dlclose(h);
}

}  // namespace
