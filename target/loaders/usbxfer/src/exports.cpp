// bin/usbxfer.so: the USB transfer library's exports over the system's
// bus, and the four module entries of the add-in shape (they do nothing).
#include <cstdint>
#include <memory>

#include "kzusbxfer/system_bus.h"
#include "kzusbxfer/transfer.h"

#define USBXFER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
kzusbxfer::UsbBus& Bus() {
  static std::unique_ptr<kzusbxfer::UsbBus> bus = kzusbxfer::MakeSystemBus();
  return *bus;
}
kzusbxfer::UsbTransfer& T() {
  static kzusbxfer::UsbTransfer transfer(Bus(), kzsys::system_sleeper());
  return transfer;
}
}  // namespace

USBXFER_EXPORT int32_t UsbOpen(int32_t productId) { return T().Open(productId); }
USBXFER_EXPORT void UsbClose() { T().Close(); }
USBXFER_EXPORT int32_t UsbRead(int32_t, uint8_t* buffer, int32_t length) { return T().Read(buffer, length); }
USBXFER_EXPORT int32_t UsbReadDMA(int32_t, uint8_t* buffer, int32_t length) { return T().ReadDMA(buffer, length); }
USBXFER_EXPORT int32_t UsbWrite(int32_t, const uint8_t* data, int32_t length) { return T().Write(data, length); }
USBXFER_EXPORT int32_t UsbSetWriteLen(int32_t length) { return T().SetWriteLength(length); }
USBXFER_EXPORT int32_t UsbGetWriteLen() { return T().GetWriteLength(); }
USBXFER_EXPORT int32_t UsbReadFile(int32_t handle, uint8_t* buffer, int32_t length) {
  return Bus().read(handle, buffer, length);
}
USBXFER_EXPORT int32_t UsbWriteFile(int32_t handle, const uint8_t* data, int32_t length) {
  return Bus().write(handle, data, length);
}
USBXFER_EXPORT int InitDLL(void*, const char*, uint32_t) { return 1; }
USBXFER_EXPORT int InitInstance() { return 1; }
USBXFER_EXPORT int ExitInstance() { return 1; }
USBXFER_EXPORT int ExitDLL() { return 1; }
