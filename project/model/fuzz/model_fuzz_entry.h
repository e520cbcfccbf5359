// One input of the project model's readers: the bytes as the project file,
// the workspace file or the tool option data file of a small workspace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kzprj::fuzz {

enum class Input { project, workspace, option_data };

// Opens the workspace with the bytes in place of the chosen file, answers
// every question with its first button, changes it and closes it (saving
// what may be saved); gives 1 when the open succeeded. A scratch folder of
// the process holds the files (under TMPDIR).
int ModelFuzzOne(Input kind, const uint8_t* data, size_t size);

// The sound files of the small workspace (for a corpus).
std::string TemplateText(Input kind);

}  // namespace kzprj::fuzz
