// The exports of the USB transfer library, as the link devices bind them by
// name from a library loaded by absolute path. Integers are 32-bit.
#pragma once

#include <cstdint>

extern "C" {
typedef int32_t (*UsbOpenFn)(int32_t productId);
typedef void (*UsbCloseFn)();
typedef int32_t (*UsbReadFn)(int32_t pipe, uint8_t* buffer, int32_t length);
typedef int32_t (*UsbReadDMAFn)(int32_t pipe, uint8_t* buffer, int32_t length);
typedef int32_t (*UsbWriteFn)(int32_t pipe, const uint8_t* data, int32_t length);
typedef int32_t (*UsbSetWriteLenFn)(int32_t length);
typedef int32_t (*UsbGetWriteLenFn)();
typedef int32_t (*UsbIsConnectFn)();

int32_t UsbOpen(int32_t productId);
void UsbClose();
int32_t UsbRead(int32_t pipe, uint8_t* buffer, int32_t length);
int32_t UsbReadDMA(int32_t pipe, uint8_t* buffer, int32_t length);
int32_t UsbWrite(int32_t pipe, const uint8_t* data, int32_t length);
int32_t UsbSetWriteLen(int32_t length);
int32_t UsbGetWriteLen();
int32_t UsbIsConnect();
}
