// The registry of module state reports (UI thread only).
#include "kzui/reports.h"

#include <map>

namespace kzui {

namespace {
// Built on the first call, so it exists even when a registration comes from another file's static
// initialisation.
std::map<std::string, ReportSource>& sources() {
  static std::map<std::string, ReportSource> m;
  return m;
}
}  // namespace

void register_report(const std::string& module, ReportSource source) { sources()[module] = std::move(source); }
void unregister_report(const std::string& module) { sources().erase(module); }

// False for an unknown module, an empty source or a source that itself returns false.
bool module_report(const std::string& module, const std::string& item, std::vector<std::string>& lines) {
  lines.clear();
  auto it = sources().find(module);
  return it != sources().end() && it->second && it->second(item, lines);
}

}  // namespace kzui
