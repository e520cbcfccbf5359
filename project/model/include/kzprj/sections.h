// Sections of the project file, each read and written on its own through
// the module's current profile: the member sections ([MEMBER] and one
// MEMBER-name per configuration), [Version], the twelve Customize Build
// step sections and the directory sections (DirInfo-name). Writers append
// to sections the caller removed first; readers report a missing required
// entry with message 8064.
#pragma once
#include <string>
#include <unordered_map>

#include "kzprj/profile.h"
#include "kzprj/project.h"

namespace kzprj {

// The module's one profile holder (the current project or workspace file).
CProfileFunc& GetProfileFunc();

// "NOSET" reader: 1 present; 0 absent (out empty, message 8064 naming
// "file [section]-[key]" when report is set).
int ReadRequiredEntry(const std::string& section, const std::string& key, std::string& out,
                      const std::string& file, int report);

std::string GetMemberKindLetter(int kind);
int GetKindFromLetter(const std::string& letter);
int ParseMemberLine(const std::string& line, int& number, int& kind, std::string& path);
int ParseConfigMemberLine(const std::string& line, int& number, int& kind, int& second, std::string& path);
int ParseDependencyLine(const std::string& line, int& kind, std::string& path);

int WriteMemberSection(CPrjProject* project);
// The files a [MEMBER] section added, by the path text of their lines:
// a configuration's line of the same text names the same member.
using MemberTextIndex = std::unordered_map<std::string, CPrjFileItem*>;
int ReadMemberSection(CPrjProject* project, const std::string& file, MemberTextIndex* index = nullptr);
int WriteConfigMemberSection(CPrjProject* project, CPrjConfig* config);
// index: the files of the member section read just before (none: each
// line's path is resolved and searched for).
int ReadConfigMemberSection(CPrjProject* project, const std::string& file, CPrjConfig* config,
                            const MemberTextIndex* index = nullptr);

// The module's version numbers (its version block's FileVersion; all 0
// without one).
void GetDLLVersion(int& a, int& b, int& c, int& d);
// -1 without "DLLVer", else the "PRJVer" number; sets the project's
// customizeBuild and autoInRomRam flags.
int ReadVersionSection(CPrjProject* project, const std::string& file);
int WriteVersionSection(CPrjProject* project, const std::string& file, const std::string& version, int layout);

int ReadCustomizeBuildSections(CPrjProject* project, const std::string& file);
int WriteCustomizeBuildSections(CPrjProject* project, const std::string& file);
// 1 read; -1 (named) when the section or its Count is missing; 0 without
// a list.
int ReadToolListSection(CPrjProject* project, const std::string& file, const std::string& section,
                        ToolStepList* list);
int WriteToolListSection(const std::string& file, const std::string& section, const ToolStepList* list);
// The manager settings' default step lists, one pointer per step number
// (0 AsmBefore .. 11 ConfigAfter), copied into every new project; null
// while no settings are loaded. The caller keeps the array alive.
void SetManagerStepLists(const ToolStepList* const* lists);
const ToolStepList* const* GetManagerStepLists();
int CopyCustomizeBuildFromSettings(CPrjProject* project);

int WriteDirInfoSection(CPrjProject* project, CPrjConfig* config, int suffixed);
int ReadConfigDirEntry(CPrjProject* project, const std::string& file, CPrjConfig* config);
int ReadOptDirEntry(CPrjProject* project, const std::string& file, CPrjConfig* config, int suffixed);
int ReadObjDirEntry(CPrjProject* project, const std::string& file, CPrjConfig* config, int suffixed);
int ReadLstDirEntry(CPrjProject* project, const std::string& file, CPrjConfig* config, int suffixed);

// These sections of the multi-configuration layout together: [Version],
// [MEMBER], each configuration's DirInfo- and MEMBER- sections and the
// step sections replace their old forms in path (other sections kept),
// through a temporary file and a rename. 1 written.
int WriteProjectSections(CPrjProject* project, const std::string& path);
// A fresh project for path (its two fixed folders), a configuration per
// DirInfo- section, then the sections in the reader's order. version gets
// ReadVersionSection's result. 1 read.
int ReadProjectSections(CPrjProject& project, const std::string& path, int& version);

}  // namespace kzprj
