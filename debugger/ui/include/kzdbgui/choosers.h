// kzdbgui/choosers.h: the choosers every part of the debugger uses to ask
// for a file, a folder, a font or a colour. Each file chooser belongs to a
// debugger file kind: its filter and default extension, the directory the
// debug settings remember for it (started in, and remembered afterwards).
#pragma once

#include <cstdint>
#include <string>

#include "pqdi.h"

// The remembered directories of the settings (initDirs order).
enum DebInitDir { kDirAbsolute = 0, kDirAlias, kDirBinary, kDirLogging, kDirProcedure, kDirSetup, kDirSource, kDirRefer };
// The stored directory, or the current directory when it is empty.
std::string GetInitDir(DebInitDir which);
void SetInitDir(DebInitDir which, const std::string& dir);
// The current directory of the settings (the engine's base directory).
std::string GetCurrentDir();

// Font size in tenths of a point; Cancel empties the face.
void ChooseWindowFont(int* size, std::string* face);
void ChooseFixedFont(int* size, std::string* face);
// OK stores the colour (0x00BBGGRR), Cancel leaves it.
void PickColor(uint32_t* color);
// OK gives the folder, Cancel empties it (and the title).
int BrowseForFolderDlg(std::string* title, std::string* dir);

int AskAbsoluteFile(std::string* path, int* debugInfoOnly, int* autoMap, int* onDemand);
int AskBinaryLoadFile(std::string* path, TargetAddress* start);
int AskBinarySaveFile(std::string* path, TargetAddress* start, uint32_t* endOffset);
int AskProcedureFile(std::string* path, int* minimised);
int SelectProcedureFile(std::string* path);
int AskSourceFile(std::string* path);
int AskAliasFile(std::string* path);
int AskSetupFile(std::string* path);
int AskAliasSaveFile(std::string* path);
int AskSetupSaveFile(std::string* path);
// 0, or -1 on Cancel.
int SelectLoggingFile(std::string* path);
int AskFileKind12(std::string* path);
int AskFileKind13(std::string* path);
int BrowseReferDir(std::string* dir, const std::string& start);

// The generic forms (filter string id 0: none); the directory buffer is
// where the dialog starts and becomes the chosen file's directory.
int AskOpenFile(uint32_t filterId, std::string* path, std::string* dir, const std::string& defaultExt, uint32_t helpId);
int AskSaveFile(uint32_t filterId, std::string* path, std::string* dir, const std::string& defaultExt, uint32_t helpId);
