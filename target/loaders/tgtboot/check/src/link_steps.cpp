// tgtboot's link steps: open, checked exchange, link mode, environment reads.
#include "kztgtboot/link_steps.h"

#include <cstring>
#include <memory>

namespace kztgtboot {
namespace {

// The library's code for a reply it could not use.
constexpr int kBadReply = 17;

std::unique_ptr<kzcomm::TransMessage> Request(std::initializer_list<uint8_t> bytes) {
  auto m = std::make_unique<kzcomm::TransMessage>();
  m->sendLength = static_cast<int32_t>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), m->sendBytes);
  return m;
}

}  // namespace

int OpenEmulatorLink(const DebugSetup& setup, uint32_t productId, const std::string& usbLibrary, CheckError& error) {
  error.clear();
  kzcomm::TransOpenParams p;
  p.linkId = 0;
  p.coding = 1;
  switch (setup.deviceKind) {
    case kztargetdef::kLinkSerial:
      if (setup.baudRate <= 0) {
        error.set(515);
        return error.code;
      }
      p.kind = kzcomm::kDeviceRS;
      p.name = setup.serialPort.c_str();
      p.baud = static_cast<uint32_t>(setup.baudRate);
      break;
    case kztargetdef::kLinkLan:
      p.kind = kzcomm::kDeviceLAN;
      p.name = setup.hostName.c_str();
      break;
    case kztargetdef::kLinkUsb:
      p.kind = kzcomm::kDeviceUSB;
      p.name = setup.usbDevice.c_str();
      std::strncpy(p.usbPath, usbLibrary.c_str(), sizeof p.usbPath - 1);
      p.productId = productId;
      break;
    default:
      error.set(kSetupUnreadable);
      return error.code;
  }
  const int code = kzcomm::TransOpenDevice(p);
  if (code != 0) error.set(LinkOpenResult(code));
  return error.code;
}

int ExchangeChecked(kzcomm::TransMessage& m, CheckError& error) {
  m.receiveLength = kzcomm::kMessageBytes;
  const int code = kzcomm::TransExchange(m);
  if (code != 0) {
    error.set(kLinkError + code);
    return -1;
  }
  if (m.receiveLength < 1) {
    error.set(kLinkError + kBadReply);
    return -1;
  }
  if (m.receiveBytes[0] != 0) {
    error.set(kEmulatorError + (m.receiveLength > 1 ? m.receiveBytes[1] : 0));
    return -1;
  }
  return 0;
}

std::vector<uint8_t> LoaderLinkModeRequest(int deviceKind) {
  const uint8_t kind = deviceKind == kztargetdef::kLinkLan ? 4 : deviceKind == kztargetdef::kLinkUsb ? 2 : 1;
  return {0xF8, 0x00, 0x41, kind};
}

int SetLinkMode(int deviceKind, CheckError& error) {
  error.clear();
  kzcomm::TransSetLinkProtocol(0);
  kzcomm::TransSetLinkFormat(0);
  auto m = std::make_unique<kzcomm::TransMessage>();
  const auto bytes = LoaderLinkModeRequest(deviceKind);
  m->sendLength = static_cast<int32_t>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), m->sendBytes);
  return ExchangeChecked(*m, error);
}

int ReadMonitorEnvironment(int model, int familyKind, int& chipVariant, MonitorEnvironmentRecord& env,
                           CheckError& error) {
  error.clear();
  auto m = Request({0xF4, 0x00});
  if (ExchangeChecked(*m, error) != 0) return -1;
  if (!ParseMonitorEnvironment(m->receiveBytes, static_cast<size_t>(m->receiveLength), model, familyKind,
                               chipVariant, env)) {
    error.set(kLinkError + kBadReply);
    return -1;
  }
  return 0;
}

int ReadFpgaAreas(FpgaAreaTable& table, CheckError& error) {
  error.clear();
  auto m = Request({0xF6, 0x00});
  if (ExchangeChecked(*m, error) != 0) return -1;
  if (!ParseFpgaAreas(m->receiveBytes, static_cast<size_t>(m->receiveLength), table)) {
    error.set(kLinkError + kBadReply);
    return -1;
  }
  return 0;
}

int SelectAreas(const std::vector<FlashFileEntry>& entries, CheckError& error) {
  error.clear();
  auto m = std::make_unique<kzcomm::TransMessage>();
  m->sendBytes[0] = 0xFA;
  m->sendBytes[1] = 0x00;
  m->sendBytes[2] = static_cast<uint8_t>(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].path.empty()) {
      error.set(kDefinitionFile);
      return -1;
    }
    m->sendBytes[3 + i] = static_cast<uint8_t>(entries[i].area);
  }
  m->sendLength = static_cast<int32_t>(entries.size() + 3);
  return ExchangeChecked(*m, error);
}

int ChangeMonitor(uint16_t id, kzsys::Sleeper& sleeper, CheckError& error) {
  auto m = Request({0xF0, 0x00, static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)});
  if (ExchangeChecked(*m, error) != 0) return -1;
  sleeper.sleep_ms(2000);
  return 0;
}

}  // namespace kztgtboot
