// The editor exports that cmnmod's own parts call.
#pragma once

#include <cstdint>

#include "cmnmod.h"

// Declares the editor entry points for use inside the module, so that its parts share one set of
// signatures with the definitions. Most act on the active document; those taking a path or a
// document pointer name their target themselves.
CMN_API int32_t YciCmnOpenFile(const char* path);
CMN_API int32_t YciCmnOpenFileLine(const char* path, int32_t line);
CMN_API int32_t YciCmnCanSaveFile(const char* path);
CMN_API void* YciCmnGetActiveYiiEdDocument();
CMN_API int32_t YciCmnFileNew();
CMN_API int32_t YciCmnOpenFileDialog();
CMN_API void YciCmnYiiEdFindFile();
// doc must be a document in the current list; for any other pointer, or an empty path, the call
// returns without doing anything.
CMN_API void YciCmnUpdateFile(const char* path, void* doc);
CMN_API void YciCmnYiiEdFind();
CMN_API int32_t YciCmnEditBookMarkSet(int32_t do_it);
CMN_API int32_t YciCmnEditBookMarkCurNext(int32_t direction, int32_t do_it);
CMN_API int32_t YciCmnEditBookMarkNext(int32_t direction, int32_t do_it);
CMN_API int32_t YciCmnEditBookMarkCurAllClear(int32_t do_it);

namespace kzcmn {
int32_t editor_cmd_msg(uint32_t id, int32_t code, void* extra, void* info);
int32_t editor_find_text(const char* t, int32_t only_if_focused, int32_t down, int32_t match_case);
}  // namespace kzcmn
CMN_API int32_t YciCmnGetVeltrixRootRegistry(char* buffer, int32_t size, int32_t omit_profile);
CMN_API int32_t YciCmnFileSave();
CMN_API int32_t YciCmnFileSaveAs();
CMN_API void YciCmnSetEucCode(int32_t flag);
CMN_API void YciCmnOnMDIActivate(int32_t active, void* activated, void* deactivated);
CMN_API void YciCmnRefreshFile(const char* path, void* doc);
CMN_API void YciCmnProperty();
