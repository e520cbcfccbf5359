// The system's USB bus for usbxfer: the boards whose vendor id is listed
// in REG_SZ "VendorIds" (hexadecimal ids separated by ';') of
// HKEY_CURRENT_USER\Software\kzsuite\Comm\Usb. No id configured stands
// for the absent class key.
#pragma once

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

// The bus of this system: a build without the USB library finds no class.
std::unique_ptr<UsbBus> MakeSystemBus();

}  // namespace kzusbxfer
