// emupeer's model of an emulator's LAN settings (--model lanset --state
// INI), for lanset: the monitor's command line and the 0xD1/0xD0 requests.
//   [Lanset] Sys=the answer to "SYS" (\r and \n escapes; the peer adds
//            the prompt '#')
//            Ip=C0A80001  Mask=FFFFFF00  Mac=0000870A0B0C (hex)  Port=5000
// Every carriage-return-ended text is a command, logged as TXT "..." and
// answered with '#' ("SYS" with Sys first). 0xD1 answers the IP address,
// mask, MAC address and port; 0xD0 takes the IP address, mask and port.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace emupeer {

class LansetModel {
 public:
  bool Load(const std::string& path, std::string& why);
  // The reply (status byte first) to a framed request.
  std::vector<uint8_t> Answer(const std::vector<uint8_t>& request);
  // The answer to one command line (without its carriage return).
  std::string Command(const std::string& line) const;

 private:
  std::string sys_ = "SYS\r\n";
  uint8_t ip_[4] = {192, 168, 0, 1}, mask_[4] = {255, 255, 255, 0}, mac_[6] = {0, 0, 0x87, 1, 2, 3};
  uint16_t port_ = 5000;
};

}  // namespace emupeer
