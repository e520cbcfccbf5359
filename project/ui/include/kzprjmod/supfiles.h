// The controller's debug setup files of a configuration (the list of
// setup entries and the current one, shown with a mark in the project
// tree), the setup wizard's run on one of them and the folders the setup
// checks read the definition file and the debugger's libraries from.
// A null configuration is the current one where the operation says so;
// without one every operation gives its neutral result.
#pragma once
#include <string>
#include <vector>

#include "kzbld/family.h"

namespace kzprj {
class CPrjConfig;
class CPrjFileItem;
}  // namespace kzprj

namespace kzprjmod {

// The tool root and the module folder for the family files; the debugger
// module's folder (its PathName in the module list, else the tool root's
// bin/).
kzbld::SetupContext SetupContextOf();

void SetCurrentSupfile(kzprj::CPrjFileItem* entry, kzprj::CPrjConfig* config);
// The entry whose name and extension equal the name's (without case).
void SetCurrentSupfileByName(const std::string& name, kzprj::CPrjConfig* config);
// The current entry's full path; "" without a configuration, out unchanged
// without a current entry.
void GetCurrentSupfilePath(std::string& out, kzprj::CPrjConfig* config);
// A new entry below the project folder (0 when the configuration already
// lists that name).
kzprj::CPrjFileItem* ConfigAddSupfile(const std::string& name, kzprj::CPrjConfig* config);
void ClearSupfiles(kzprj::CPrjConfig* config);
kzprj::CPrjFileItem* GetFirstSupfile(kzprj::CPrjConfig* config);
// The list replaced by the names; the entry of the former current path
// current again, else the first.
void SetSupfiles(const std::vector<std::string>& names, kzprj::CPrjConfig* config);
void GetSupfileList(std::vector<kzprj::CPrjFileItem*>& out, kzprj::CPrjConfig* config);
void GetSupfileNames(std::vector<std::string>& out, kzprj::CPrjConfig* config);
void GetAliasfile(kzprj::CPrjConfig* config, std::string& out);

// The chip data refreshed, the CPU information read for the chip, its
// item 50 handed over, then the wizard (the module's seam) on the file;
// afterwards the entries' marks follow the current one. False when the
// information cannot be read or the wizard fails or is cancelled.
bool RunSupSetupWizard(kzprj::CPrjConfig* config, const std::string& setup_file);

}  // namespace kzprjmod
