// kzdbgui/window_probe.h: a probe document for a window kind (each request
// it gets is written as a line to a log) and the texts that list the open
// debugger windows and the layout's open-window list. The IDE's test probe
// drives the framework through these (the aids' library kz_dbgui_probes).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Gives the kind's template the probe classes: "probe KIND new [CODE]",
// "probe KIND update|execute|query CODE", "probe KIND savestate". Updates
// answer 1, executes and queries 0; the saved state is empty. A kind
// without template: false.
bool InstallProbeWindows(uint32_t kind, std::function<void(const std::string&)> log);
// A window's dump as the probe prints it: "| LINE" per line (a text split
// at its newlines).
std::string DebProbeLines(const std::vector<std::string>& lines);
std::string DebProbeLines(const std::string& text);
// A kind as the probe writes it ("0x1002").
std::string DebKindText(uint32_t kind);
// One line per open debugger window, front first:
// window KIND "TITLE" LEFT TOP RIGHT BOTTOM STATE (TITLE in UTF-8).
std::string DebWindowListText();
// "layout N", then "open KIND "NAME"" per entry of the open-window list,
// oldest first.
std::string DebLayoutText();
// A frame command to the kind's window (the name's for source windows);
// 1 when a frame took it, 0 when there is no such window.
int DebWindowCommand(uint32_t kind, const char* name, uint32_t id);

class CVarView;
// The view of an open variable window of the kind, or null.
CVarView* VarViewOfKind(uint32_t kind);
// The probe's actions on a variable window: dump|select N|expand N|
// collapse N|key SEQ|drop "TEXT"|label N. ok false: the text says why.
std::string VarTreeProbeAction(uint32_t kind, const std::string& action, bool* ok);
