// The state reports of the modules: a module registers a function that
// gives the lines of one report item (its link, its bindings) under its
// name, and a driver in the same process (ideprobe, a test) asks for them.
// The modules' exports stay as they are; the reports live here, in the
// library that host and modules share.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kzui {

// Lines of an item; false when the module has no such item.
using ReportSource = std::function<bool(const std::string& item, std::vector<std::string>& lines)>;
void register_report(const std::string& module, ReportSource source);
void unregister_report(const std::string& module);
// False when the module registered nothing or has no such item.
bool module_report(const std::string& module, const std::string& item, std::vector<std::string>& lines);

}  // namespace kzui
