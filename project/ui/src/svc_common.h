// What the service exports share: the module's workspace, current
// configuration and project, the running check, caller paths and the
// messages of the module's own texts.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kzprj/config.h"
#include "kzprj/items.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzprjmod/module.h"
#include "kzprjmod/services.h"

#define PRJ_SVC extern "C" __attribute__((visibility("default")))

namespace kzprjmod::svc {

inline CManagerModule& M() { return CManagerModule::instance(); }
inline kzprj::CPrjWorkspace* Ws() { return M().model().GetWorkspace(); }
// CC: the current configuration; CP: its project.
kzprj::CPrjConfig* CC();
kzprj::CPrjProject* CP();
kzprj::CPrjProject* ProjectOf(kzprj::CPrjConfig* c);
// An operation (build, tool run ...) is running.
inline bool Running() { return M().execution().GetExecutionKind() != 0; }
// A caller's path in the stored form, macro-expanded for the project's
// active configuration and resolved against its directory.
std::string ExpandedPath(const std::string& text, kzprj::CPrjProject* p);
kzprj::CPrjFileItem* FindByExpandedPath(kzprj::CPrjProject* p, const std::string& text);
// A native path for a stored Windows one (as it is when it has none).
std::string Native(const std::string& win);
// The stored Windows form of a native caller path.
std::string Stored(const std::string& path);
// A numbered message of the module's own table (UTF-8 fallback) with the
// text after it, as a box: the button.
int ModuleMessage(uint32_t id, const std::string& fallback, const std::string& after, int style);
// Form N / L copies: the text's length; the buffer gets it when it fits.
int32_t CopyFormN(const std::string& text, char* buf, int32_t size);
// Form W: at most 2,047 bytes and the NUL; 1, or 0 for an empty text.
int32_t CopyFormW(const std::string& text, char* buf);
// The model's linker store and option-object application used by every
// setter: applies object back for (config, tool, member), tells the seam,
// notifies kind 3 when asked.
void ApplyOption(kzprj::CPrjConfig* c, kzopt::CTolOpt& object, kzprj::CPrjFileItem* member, int tool, int notify);

}  // namespace kzprjmod::svc

namespace kzprjmod::svc {
// A numbered message: the model's text when it has one, else the module's.
int Message(uint32_t id, const std::string& fallback, const std::string& after, int style);
// Make (mode 0), Build (1) or Start linker/librarian (2) of a project's
// active configuration, bracketed as the commands are (the operation, the
// save question, the notices, the load into a debug session): the result,
// -1 when it did not run.
int32_t RunProjectBuild(kzprj::CPrjProject* p, int mode);
}  // namespace kzprjmod::svc
