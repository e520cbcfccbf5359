// The system's USB bus for usbxfer.
#include "kzusbxfer/system_bus.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "kzsettings/registry.h"

#ifdef KZ_HAVE_LIBUSB
#include <libusb.h>
#endif

namespace kzusbxfer {
namespace {

// No board can be reached: the class counts as absent, so UsbOpen fails at
// once.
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

#ifdef KZ_HAVE_LIBUSB
// A transfer the board does not complete within this time counts as
// failed (0 bytes), so a board that stopped answering is reopened instead
// of holding the caller for ever.
constexpr unsigned kTransferMs = 10000;

// The boards of the configured vendor ids, in the order libusb lists them.
// A board listed is active (the kernel lists configured devices only).
// Opening claims interface 0, which usbfs grants one holder at a time: a
// board that another process holds cannot be opened now.
class LibusbBus : public UsbBus {
 public:
  ~LibusbBus() override {
    for (size_t h = 0; h < opened_.size(); ++h) close(int(h));
    Forget();
    if (context_) libusb_exit(context_);
  }

  bool classPresent() override {
    vendors_ = ConfiguredVendorIds();
    if (vendors_.empty()) return false;
    if (!context_ && libusb_init(&context_) != 0) context_ = nullptr;
    return context_ != nullptr;
  }

  int boards() override {
    Forget();
    if (!context_ && !classPresent()) return 0;
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(context_, &list);
    for (ssize_t i = 0; i < n; ++i) {
      libusb_device_descriptor d{};
      if (libusb_get_device_descriptor(list[i], &d) != 0) continue;
      for (uint16_t v : vendors_)
        if (v == d.idVendor) {
          boards_.push_back(libusb_ref_device(list[i]));
          break;
        }
    }
    if (list) libusb_free_device_list(list, 1);
    return int(boards_.size());
  }

  bool active(int board) override { return board >= 0 && size_t(board) < boards_.size(); }

  int open(int board) override {
    if (!active(board)) return -1;
    libusb_device_handle* h = nullptr;
    if (libusb_open(boards_[size_t(board)], &h) != 0) return -1;
    libusb_set_auto_detach_kernel_driver(h, 1);
    if (libusb_claim_interface(h, 0) != 0) {
      libusb_close(h);
      return -1;
    }
    Opened o;
    o.handle = h;
    uint8_t whole[1024] = {};
    const int got = libusb_get_descriptor(h, LIBUSB_DT_CONFIG, 0, whole, int(sizeof whole));
    if (got > 0) {
      o.haveConfig = true;
      std::memcpy(o.config, whole, sizeof o.config);
      o.pipes = FindBulkPipes(whole, size_t(got));
    }
    for (size_t i = 0; i < opened_.size(); ++i)
      if (!opened_[i].handle) {
        opened_[i] = o;
        return int(i);
      }
    opened_.push_back(o);
    return int(opened_.size() - 1);
  }

  bool deviceDescriptor(int handle, uint8_t (&descriptor)[18]) override {
    Opened* o = Find(handle);
    return o && libusb_get_descriptor(o->handle, LIBUSB_DT_DEVICE, 0, descriptor, 18) == 18;
  }

  bool configDescriptor(int handle, uint8_t (&descriptor)[117]) override {
    Opened* o = Find(handle);
    if (!o || !o->haveConfig) return false;
    std::memcpy(descriptor, o->config, sizeof descriptor);
    return true;
  }

  int write(int handle, const uint8_t* data, int length) override {
    Opened* o = Find(handle);
    if (!o || !o->pipes.out || length <= 0) return 0;
    int done = 0;
    libusb_bulk_transfer(o->handle, o->pipes.out, const_cast<uint8_t*>(data), length, &done, kTransferMs);
    return done;
  }

  int read(int handle, uint8_t* buffer, int length) override {
    Opened* o = Find(handle);
    if (!o || !o->pipes.in || length <= 0) return 0;
    int done = 0;
    libusb_bulk_transfer(o->handle, o->pipes.in, buffer, length, &done, kTransferMs);
    return done;
  }

  void close(int handle) override {
    Opened* o = Find(handle);
    if (!o) return;
    libusb_release_interface(o->handle, 0);
    libusb_close(o->handle);
    *o = Opened{};
  }

 private:
  struct Opened {
    libusb_device_handle* handle = nullptr;
    bool haveConfig = false;
    uint8_t config[117] = {};
    BulkPipes pipes;
  };

  Opened* Find(int handle) {
    if (handle < 0 || size_t(handle) >= opened_.size() || !opened_[size_t(handle)].handle) return nullptr;
    return &opened_[size_t(handle)];
  }

  void Forget() {
    for (libusb_device* d : boards_) libusb_unref_device(d);
    boards_.clear();
  }

  libusb_context* context_ = nullptr;
  std::vector<uint16_t> vendors_;
  std::vector<libusb_device*> boards_;
  std::vector<Opened> opened_;
};
#endif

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

BulkPipes FindBulkPipes(const uint8_t* config, size_t length) {
  BulkPipes pipes;
  bool inFirst = false;
  for (size_t at = 0; at + 2 <= length && config[at] >= 2 && at + config[at] <= length; at += config[at]) {
    const uint8_t* d = config + at;
    if (d[1] == 4 && d[0] >= 4) inFirst = d[2] == 0 && d[3] == 0;
    if (d[1] != 5 || d[0] < 4 || !inFirst || (d[3] & 3) != 2) continue;
    uint8_t& pipe = (d[2] & 0x80) ? pipes.in : pipes.out;
    if (!pipe) pipe = d[2];
  }
  return pipes;
}

std::unique_ptr<UsbBus> MakeSystemBus() {
#ifdef KZ_HAVE_LIBUSB
  return std::make_unique<LibusbBus>();
#else
  return std::make_unique<NoBus>();
#endif
}

}  // namespace kzusbxfer
