// The VIDA access library and the REZ link: the library found through the
// VIDA tool's registry key and loaded only from an absolute path of a
// trusted file; REZ Start and Termination, the tool's notifications (ports,
// interrupts, timers, cycles, memory both ways) and the port exchange of
// the simulator's I/O ports.
#include <strings.h>

#include <QCoreApplication>
#include <QEvent>

#include <cstring>
#include <memory>

#include "bridge.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzsys/drives.h"
#include "kzsys/trusted.h"
#include "kzui/appprofile.h"

namespace zipc {

namespace {

constexpr const char* kVidaKey = "Software\\CATS\\VIDA";
constexpr const char* kDefaultLibrary = "VidaAcs.dll";

std::string registry_string(kzsettings::Registry& reg, const std::string& key, const char* name) {
  kzsettings::Value v;
  if (reg.get(kzsettings::Root::current_user, key, name, v) != kzsettings::Status::ok) return {};
  return v.type == kzsettings::ValueType::sz || v.type == kzsettings::ValueType::expand_sz ? v.data : std::string();
}

// "x.dll" is "x.so" in the same folder (any case of the extension).
std::string library_name_rule(std::string path) {
  if (path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".dll") == 0) path.replace(path.size() - 4, 4, ".so");
  return path;
}

}  // namespace

void CDllManage::load_vida_library() {
  // The IDE's own registry stand-in (the one its profile lives in).
  kzsettings::Profile* profile = kzui::app_profile();
  kzsettings::Registry& reg = profile ? profile->registry() : kzsettings::Registry::user();
  std::string path = kDefaultLibrary;
  if (reg.key_exists(kzsettings::Root::current_user, kVidaKey) == kzsettings::Status::ok) {
    trace_.line("Open: %s\r\n", kVidaKey);
    std::string version;
    if (profile) version = profile->get_string("VIDA", "VIDAVer", "");
    if (version.empty()) {
      std::vector<std::string> subkeys;
      reg.subkeys(kzsettings::Root::current_user, kVidaKey, subkeys);
      for (const std::string& s : subkeys)
        if (version.empty() || strcasecmp(s.c_str(), version.c_str()) > 0) version = s;
    }
    const std::string install = std::string(kVidaKey) + "\\" + version + "\\Install";
    if (!version.empty() && reg.key_exists(kzsettings::Root::current_user, install) == kzsettings::Status::ok) {
      trace_.line("Open: %s\r\n", install.c_str());
      vida_folder_ = registry_string(reg, install, "VIDAToolBin");
      const std::string name = registry_string(reg, install, "External Interface DLL");
      if (!vida_folder_.empty() && !name.empty()) path = vida_folder_ + "\\" + name;
    }
  }
  trace_.line("DLL File: %s\r\n", path.c_str());
  // The folder may be a native path or a drive path; the library is taken
  // only by an absolute path of a file no other user can change (no search
  // of the library path for a bare name).
  const std::string native = library_name_rule(kzsys::to_native(path));
  if (native.empty() || native[0] != '/' || !kzsys::trusted_file(native) || !vida_library_.open(native)) {
    trace_.line("Failed loaded: %s\r\n", path.c_str());
    return;
  }
  trace_.line("Module File: %s\r\n", native.c_str());
}

std::string CDllManage::vida_folder_native() const { return kzsys::to_native(vida_folder_); }

void CDllManage::trace_binding() {
  if (!trace_.active()) return;
  const CInterface& c = calls();
  size_t i = 0;
  for (const char* n : VidaCalls::names) {
    // The REZ names count 1-1 to 1-21, the project names 2-1 to 2-9.
    const int group = i < 21 ? 1 : 2, number = static_cast<int>(i < 21 ? i + 1 : i - 20);
    void* at = vida_library_.is_open() ? vida_library_.symbol(n) : nullptr;
    trace_.line("%d-%d LoadTest: m_lpfn%s->%s(0x%X)\r\n", group, number, n, at ? "OK" : "NG",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(at)));
    ++i;
  }
  (void)c;
}

// A guarded call: the pending paints first (a notification may be served
// meanwhile), then skipped while another REZ call runs.
template <class F, class... A>
auto CDllManage::rez(const F& f, A... a) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  using R = decltype(f(a...));
  if (rez_busy_) return R{};
  rez_busy_ = true;
  const R r = f(a...);
  rez_busy_ = false;
  return r;
}

bool CDllManage::rez_start_enabled() {
  const CInterface& c = calls();
  if (!vida_library_.is_open() || c.host(c.frm.YciFrmGetDebugMode) == 0) return false;
  return rez(c.vida.VIDA_IsVIPConnected) == 0 && rez_flag_ == 0 && c.host(c.frm.YciFrmGetKindOfDebugger) == 1;
}

bool CDllManage::rez_end_enabled() {
  const CInterface& c = calls();
  if (!vida_library_.is_open() || c.host(c.frm.YciFrmGetDebugMode) == 0) return false;
  return rez(c.vida.VIDA_IsVIPConnected) != 0 && rez_flag_ == 1 && c.host(c.frm.YciFrmGetKindOfDebugger) == 1;
}

void CDllManage::RezStart() {
  const CInterface& c = calls();
  rez_flag_ = 0;
  char cls[260] = {};
  if (c.host(c.frm.YciFrmGetVWBClassName, cls, static_cast<int32_t>(sizeof cls)) == 0) return;
  uint16_t version[4] = {};
  W support = 7;
  if (c.vida.VIDA_GetIFSupportVersion(reinterpret_cast<W>(&version[0]), reinterpret_cast<W>(&version[1]),
                                      reinterpret_cast<W>(&version[2])) != 0 &&
      version[0] >= 2)
    support |= 8;
  c.vida.VIDA_SetIFToolSupport(support);
  if (rez(c.vida.VIDA_VIPConnect, reinterpret_cast<W>(cls), W{1}) == 0) return;
  rez_flag_ = 1;
  if (rez(c.vida.VIDA_VIPReset) == 0 || rez(c.vida.VIDA_GetVIPItemInfo) == 0) rez_flag_ = 0;
}

void CDllManage::RezTermination() {
  const CInterface& c = calls();
  if (rez(c.vida.VIDA_IsVIPConnected) != 0) rez(c.vida.VIDA_VIPDisconnect, W{1});
  rez_flag_ = 0;
  rez_ports_.clear();
}

void CDllManage::rez_close() {
  const CInterface& c = calls();
  if (rez(c.vida.VIDA_IsVIPConnected) != 0) rez(c.vida.VIDA_VIPDisconnect, W{1});
}

void CDllManage::rez_reset() {
  if (rez_flag_ == 0) return;
  const CInterface& c = calls();
  rez(c.vida.VIDA_VIPReset);
}

void CDllManage::RezPortList(uint32_t n) {
  if (n == 0) return;
  const CInterface& c = calls();
  c.host(c.deb.YciDebResetIOPort, 1);
  c.host(c.deb.YciDebResetIOPort, 0);
  rez_ports_.assign(n, RezPort{});
  int32_t in_limit = c.host(c.deb.YciDebGetIOMaxPort, 1), out_limit = c.host(c.deb.YciDebGetIOMaxPort, 0);
  if (in_limit == 0) in_limit = 16;
  if (out_limit == 0) out_limit = 16;
  for (uint32_t i = 0; i < n; ++i) {
    RezPort& e = rez_ports_[i];
    e.item = -1;
    char text[257] = {};
    uint16_t direction = 0, width = 0;
    if (rez(c.vida.VIDA_GetVIPPortData, static_cast<W>(i), reinterpret_cast<W>(text), reinterpret_cast<W>(&direction),
            reinterpret_cast<W>(&width)) == 0)
      continue;
    // Eight-byte ports have no simulated counterpart.
    if (direction == 0 || width == 8) continue;
    text[256] = 0;
    const uint32_t address = static_cast<uint32_t>(std::strtoul(text, nullptr, 16));
    if (direction & 1) {
      if (c.host(c.deb.YciDebGetIOPortCount, 1) >= in_limit) continue;
      c.host(c.deb.YciDebSetIOPort, 1, address, static_cast<int32_t>(width));
    }
    if (direction & 2) {
      if (c.host(c.deb.YciDebGetIOPortCount, 0) >= out_limit) continue;
      c.host(c.deb.YciDebSetIOPort, 0, address, static_cast<int32_t>(width));
    }
    e.item = static_cast<int32_t>(i);
    e.text = text;
    e.address = address;
    e.width = width;
    e.direction = direction;
  }
}

// Memory between the tool and the target at address A; to_target: the
// tool's words are written into the target, else the target's are read
// and handed to the tool.
intptr_t CDllManage::RezMemory(uint32_t address, bool to_target) {
  const CInterface& c = calls();
  uint32_t unit = 0;
  uint16_t count = 0;
  if (rez(c.vida.VIDA_GetMemDataInfo, static_cast<W>(address), reinterpret_cast<W>(&unit), reinterpret_cast<W>(&count)) != 1 ||
      count == 0 || (unit != 1 && unit != 2 && unit != 4))
    return 0;
  std::vector<uint8_t> buffer(size_t{count} * unit + unit, 0);
  if (to_target) {
    if (rez(c.vida.VIDA_GetMemAry, static_cast<W>(address), static_cast<W>(unit), static_cast<W>(count),
            reinterpret_cast<W>(buffer.data())) != 1)
      return 0;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t v = 0;
      std::memcpy(&v, buffer.data() + size_t{i} * unit, unit);
      if (c.host(c.deb.YciDebSetMemory, address + i * unit, static_cast<W>(v), static_cast<int32_t>(unit)) == 0) return 0;
    }
    c.host(c.deb.YciDebRefreshWindows);
    return 1;
  }
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t v = 0;
    if (c.host(c.deb.YciDebGetMemory, address + i * unit, &v, static_cast<int32_t>(unit)) == 0) return 0;
    std::memcpy(buffer.data() + size_t{i} * unit, &v, unit);
  }
  return rez(c.vida.VIDA_SetMemAry, static_cast<W>(address), static_cast<W>(unit), static_cast<W>(count),
             reinterpret_cast<W>(buffer.data()));
}

intptr_t CDllManage::RezNotify(uint64_t wparam, intptr_t lparam) {
  if (rez_flag_ == 0) return 0;
  const CInterface& c = calls();
  trace_.line("REZ Notify message = %d\r\n", static_cast<int>(wparam));
  switch (wparam) {
    case 1:
    case 2:
    case 5: return 1;
    case 3: RezTermination(); return 1;
    case 4: RezPortList(static_cast<uint32_t>(lparam)); return 1;
    case 6: {
      uint32_t number = 0;
      if (rez(c.vida.VIDA_GetVIPIntInfo, reinterpret_cast<W>(&number)) == 0) return 0;
      trace_.line("REZ INTERRUPT NO = %u\r\n", number);
      return c.host(c.deb.YciDebSetExtInt, static_cast<int32_t>(number), 1, 0u);
    }
    case 7: {
      uint32_t a = 0, b = 0;
      uint64_t timeout = 0;
      if (rez(c.vida.VIDA_GetTimerInfo, static_cast<W>(lparam), reinterpret_cast<W>(&a), reinterpret_cast<W>(&b),
              reinterpret_cast<W>(&timeout)) == 0 ||
          a != 1 || b != 1)
        return 0;
      const uint32_t low = static_cast<uint32_t>(timeout), high = static_cast<uint32_t>(timeout >> 32);
      c.host(c.deb.YciDebSetTimeout, static_cast<int32_t>(lparam), low, high, 1);
      trace_.line("REZ (ID,TIMEOUT) = (%d, (%u, %u))\r\n", static_cast<int>(lparam), low, high);
      return 1;
    }
    case 8: {
      const int32_t n = c.host(c.deb.YciDebGetTimerMaxcount);
      trace_.line("REZ MAXNUM TIMER NUM = %u\r\n", static_cast<unsigned>(n));
      return rez(c.vida.VIDA_SetToolTimerMax, static_cast<W>(n)) != 0 ? 1 : 0;
    }
    case 9: {
      uint32_t first = 0, second = 0;
      if (c.host(c.deb.YciDebGetTotalCycle, &first, &second) == 0) return 0;
      const uint64_t cycles = (uint64_t{second} << 32) | first;
      if (rez(c.vida.VIDA_SetNowToolTime, W{1}, reinterpret_cast<W>(&cycles)) == 0) return 0;
      trace_.line("REZ GET TIMER NUM = %u,%u\r\n", first, second);
      return 1;
    }
    case 10: return c.host(c.deb.YciDebClearCycle) != 0 ? 1 : 0;
    case 11:
    case 13: return RezMemory(static_cast<uint32_t>(lparam), true);
    case 12:
    case 14: return RezMemory(static_cast<uint32_t>(lparam), false);
    default: return 0;
  }
}

void CDllManage::UpdateMcuPort(uint32_t port, int32_t direction, int32_t size_code, void* value) {
  if (rez_flag_ == 0 || !value) return;
  const CInterface& c = calls();
  if (direction == 1) {
    const RezPort* e = nullptr;
    for (const RezPort& p : rez_ports_)
      if (p.item >= 0 && p.address == port) e = &p;
    if (!e) return;
    uint32_t size = 0;
    rez(c.vida.VIDA_GetVIPValueSize, static_cast<W>(e->item), reinterpret_cast<W>(&size));
    std::vector<uint8_t> buffer(size_t{size} + 1 < 4 ? 4 : size_t{size} + 1, 0);
    if (rez(c.vida.VIDA_GetVIPValue, static_cast<W>(e->item), reinterpret_cast<W>(buffer.data())) != 0)
      std::memcpy(value, buffer.data(), 4);
    return;
  }
  const RezPort* e = nullptr;
  for (const RezPort& p : rez_ports_)
    if (p.item >= 0 && p.address == port) e = &p;
  if (!e) return;
  W bytes = 0;
  switch (size_code) {
    case 0: bytes = 8; break;
    case 1: bytes = 1; break;
    case 2: bytes = 2; break;
    case 4: bytes = 4; break;
    default: return;
  }
  rez(c.vida.VIDA_SetVIPValue, reinterpret_cast<W>(e->text.c_str()), bytes, reinterpret_cast<W>(value), bytes);
}

void CDllManage::UpdateTimeout(int32_t id) {
  const CInterface& c = calls();
  rez(c.vida.VIDA_SetTimeOut, static_cast<W>(id));
  if (!trace_.active()) return;
  trace_.line("Timeout ID = %d\r\n", static_cast<int>(id));
  uint32_t first = 0, second = 0;
  c.host(c.deb.YciDebGetTotalCycle, &first, &second);
  trace_.line("Cycle at timeout = %u,%u\r\n", first, second);
}

void CDllManage::rez_report(std::vector<std::string>& lines) const {
  char b[400];
  std::snprintf(b, sizeof b, "rez %d ports %zu", rez_flag_, rez_ports_.size());
  lines.push_back(b);
  size_t i = 0;
  for (const RezPort& p : rez_ports_) {
    std::snprintf(b, sizeof b, "port %zu %d 0x%X %u %u \"%s\"", i++, p.item, p.address, p.width, p.direction, p.text.c_str());
    lines.push_back(b);
  }
}

}  // namespace zipc
