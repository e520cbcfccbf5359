// The system's USB bus for usbxfer: the boards whose vendor id is listed
// in REG_SZ "VendorIds" (hexadecimal ids separated by ';') of
// HKEY_CURRENT_USER\Software\kzsuite\Comm\Usb. No id configured stands
// for the absent class key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kzusbxfer/transfer.h"

namespace kzusbxfer {

// The vendor ids of a "VendorIds" text; malformed items are left out.
std::vector<uint16_t> ParseVendorIds(const std::string& text);
// The configured vendor ids (none when the value is missing).
std::vector<uint16_t> ConfiguredVendorIds();

// The bulk endpoints the link uses: the first IN and the first OUT bulk
// endpoint of interface 0 (alternate setting 0) in a configuration
// descriptor with its interfaces and endpoints; 0 for one not found.
struct BulkPipes {
  uint8_t in = 0, out = 0;
};
BulkPipes FindBulkPipes(const uint8_t* config, size_t length);

// The bus of this system: the libusb-1.0 boards of the configured vendor
// ids. No id configured, or no USB subsystem to reach (libusb cannot
// start, or a build without libusb), is the absent class.
std::unique_ptr<UsbBus> MakeSystemBus();

}  // namespace kzusbxfer
