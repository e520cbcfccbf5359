// The coverage file commands of the analysis menu and the command
// language: load a coverage file, save to the current one, save under a
// name. The current file and the dialogs' folder live in the environment
// settings; the file's layout belongs to the engine (run/coverage.h).
#pragma once

#include <cstdint>

// The argument block of an analysis command: text is the file name.
struct AnalysisCmdArgs {
  uint32_t flags;
  const char* text;
};

// Load and save-as take the name from the block or, without one, from the
// coverage file dialog (cancelled: -1). An empty name does nothing (0).
// Otherwise the engine's result, its errors left on the error stack.
int LoadCoverageFile(const AnalysisCmdArgs* args);
// Saves into the current coverage file when there is one; 0 otherwise.
int SaveCoverageFile(const AnalysisCmdArgs* args);
int SaveCoverageFileAs(const AnalysisCmdArgs* args);
int LoadCoverageFileNamed(const char* name);
int SaveCoverageFileAsNamed(const char* name);
