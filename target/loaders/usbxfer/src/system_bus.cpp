// The system's USB bus for usbxfer.
#include "kzusbxfer/system_bus.h"

#include <cstdlib>
#include <sstream>

#include "kzsettings/registry.h"

namespace kzusbxfer {
namespace {

// Without the USB library no board can be reached: the class counts as
// absent, so UsbOpen fails at once.
class NoBus : public UsbBus {
 public:
  bool classPresent() override { return false; }
  int boards() override { return 0; }
  bool active(int) override { return false; }
  int open(int) override { return -1; }
  bool deviceDescriptor(int, uint8_t (&)[18]) override { return false; }
  bool configDescriptor(int, uint8_t (&)[117]) override { return false; }
  int write(int, const uint8_t*, int) override { return 0; }
  int read(int, uint8_t*, int) override { return 0; }
  void close(int) override {}
};

}  // namespace

std::vector<uint16_t> ParseVendorIds(const std::string& text) {
  std::vector<uint16_t> ids;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, ';');) {
    const size_t a = item.find_first_not_of(" \t"), b = item.find_last_not_of(" \t");
    if (a == std::string::npos) continue;
    item = item.substr(a, b - a + 1);
    if (item.size() > 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X')) item = item.substr(2);
    char* end = nullptr;
    const unsigned long v = std::strtoul(item.c_str(), &end, 16);
    if (item.empty() || *end || v > 0xFFFF) continue;
    ids.push_back(uint16_t(v));
  }
  return ids;
}

std::vector<uint16_t> ConfiguredVendorIds() {
  kzsettings::Value v;
  if (kzsettings::Registry::user().get(kzsettings::Root::current_user, "Software\\kzsuite\\Comm\\Usb", "VendorIds",
                                       v) != kzsettings::Status::ok)
    return {};
  return ParseVendorIds(v.data);
}

std::unique_ptr<UsbBus> MakeSystemBus() { return std::make_unique<NoBus>(); }

}  // namespace kzusbxfer
