// The emulator road's fixture for the IDE tests: the road fixture's
// workspace debugged through an emulator back-end on emupeer (loopback TCP
// or the fake USB transfer library), on a tool root of its own with a fake
// start-up check; and the peer's log read back.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kztest/tool_run.h"
#include "peer.h"
#include "road_fixture.h"

namespace emuroad {

namespace fs = std::filesystem;

using road::after;
using road::prepareRoad;
using road::RoadFixture;
using road::runRoad;

// The road fixture on a tool root of its own: the fake start-up check, the
// chip with the extra-event level (CPU item 48) and the project's setup
// file naming emulinkb over LAN; the peer's port in the IDE's registry.
// The emulator the peer models and the back-end, chip and extra-event
// level (CPU item 48) the project names.
struct EmuTarget {
  EmuTarget(std::string model_ = "qe7320", std::string backend_ = "emulinkb.so", std::string mcu_ = "QC44011",
            std::string extraLevel_ = "1", std::string powerOn_ = std::string(), std::string dsu_ = std::string())
      : model(std::move(model_)), backend(std::move(backend_)), mcu(std::move(mcu_)), extraLevel(std::move(extraLevel_)),
        powerOn(std::move(powerOn_)), dsu(std::move(dsu_)) {}
  std::string model, backend, mcu, extraLevel;
  // CPU item 45 when given (nonzero: power-on debug may be used).
  std::string powerOn;
  // CPU item 20 when given: the debug support unit's generation (the chip
  // class the back-end is given).
  std::string dsu;
};

class EmulatorRoad {
 public:
  // supExtra: sections added to the project's setup file.
  // link: "tcp", "usb" through the fake USB transfer library, or "pty"
  // (the serial link, on which the emulator evaluates the measurement);
  // debugType: keys added to the setup file's [Debug Type].
  EmulatorRoad(const std::string& name, const std::string& state, const std::string& supExtra = std::string(),
               const std::string& link = "tcp", const std::string& debugType = std::string(),
               const EmuTarget& target = EmuTarget())
      : f(prepareRoad(name)), link_(link) {
    root = f.dir / "root";
    fs::create_directories(root / "bin");
    fs::create_directories(root / "lib" / "604");
    for (const char* d : {"include", "sample"})
      if (fs::exists(fs::path(f.kvtool) / d)) fs::create_directory_symlink(fs::path(f.kvtool) / d, root / d);
    // The debugger module is the probe's build (with the entries the probe
    // drives), loaded from this root so that the back-end and the start-up
    // check come from its folder.
    for (const auto& e : fs::directory_iterator(fs::path(f.kvtool) / "bin"))
      if (e.path().filename() != "tgtboot.so" && e.path().filename() != "dbgmod.so" &&
          e.path().filename() != "usbxfer.so")
        fs::create_symlink(e.path(), root / "bin" / e.path().filename());
    fs::create_symlink(fs::path(kztest::env_or_empty("KZ_AIDS")) / "fakeusb" / "usbxfer.so", root / "bin" / "usbxfer.so");
    fs::copy_file(fs::path(KZ_FAKE_MODULES) / "tgtboot" / "tgtboot.so", root / "bin" / "tgtboot.so");
    fs::create_symlink(fs::path(kztest::aid_path("proberoot")) / "bin" / "dbgmod.so", root / "bin" / "dbgmod.so");
    for (const auto& e : fs::directory_iterator(fs::path(f.kvtool) / "lib"))
      if (e.path().filename() != "604") fs::create_symlink(e.path(), root / "lib" / e.path().filename());
    for (const auto& e : fs::directory_iterator(fs::path(f.kvtool) / "lib" / "604"))
      if (e.path().filename() != "604.csv") fs::create_symlink(e.path(), root / "lib" / "604" / e.path().filename());
    std::string chips =
        kztest::with_cpu_item(kztest::read_file(fs::path(f.kvtool) / "lib" / "604" / "604.csv"), target.mcu, 48, target.extraLevel);
    if (!target.powerOn.empty()) chips = kztest::with_cpu_item(chips, target.mcu, 45, target.powerOn);
    if (!target.dsu.empty()) chips = kztest::with_cpu_item(chips, target.mcu, 20, target.dsu);
    std::ofstream(root / "lib" / "604" / "604.csv") << chips;
    // The project made again on this root's chip table.
    for (const char* made : {"sample.dat", "sample.prj", "sample.wsp", "Debug"}) fs::remove_all(f.dir / "p" / made);
    {
      const std::string p = (f.dir / "p").string();
      std::ofstream(f.dir / "model.scr") << "ws-create " << p << " sample\nws-new " << p << " sample " << target.mcu << " "
                                         << (root / "lib" / "604" / "604.csv").string()
                                         << "\nadd main.asm\nadd sub.asm\nsave\nws-close\n";
      kztest::RunOptions o;
      o.cwd = f.dir;
      o.env = {"KZSUITE_REGISTRY=" + (f.dir / "reg").string()};
      const auto m = kztest::run({kztest::aid_path("prjmodel"), "run", (f.dir / "model.scr").string()}, o);
      EXPECT_EQ(m.status, 0) << m.out << m.err;
    }
    // The loaders' layout is the QE7320's only.
    std::ofstream(f.dir / "state.ini")
        << (target.model == "qe7320" ? "[Loader]\nBoardId=1234\nCommon=8800,02.08.03\nSub=F000,01.00.00\nStatus=F9 FF 00\n"
                                       "Monitors=162,01.02.00,0;164,01.02.00,1\n"
                                     : "")
        << "[Run]\nPolls=2\n" << state;
    peer = std::make_unique<kzcomm::testing::PeerProcess>(
        link, std::vector<std::string>{"--model", target.model, "--state", (f.dir / "state.ini").string()});
    kzsettings::Registry reg((f.dir / "reg").string());
    EXPECT_EQ(reg.set(kzsettings::Root::current_user, "Software\\Korvane\\Veltrix\\60\\Veltrix604\\AddinDLL\\Debugger",
                      "PathName", kzsettings::Value::sz((root / "bin" / "dbgmod.so").string())),
              kzsettings::Status::ok);
    if (peer->ok() && link == "tcp") {
      EXPECT_EQ(reg.set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                        kzsettings::Value::dword(uint32_t(std::stoul(peer->where())))),
                kzsettings::Status::ok);
    }
    std::ofstream(f.dir / "p" / "Debug" / "sample.sup")
        << "[Version]\r\nVersion=2\r\nLevel=0\r\nRevision=0\r\n[Debug Type]\r\nType=0\r\nVirtual CPU File="
        << target.backend << "\r\nMonitor Load=0\r\nMcu Name=" << target.mcu
        << "\r\nMonitor Combination Version=10100\r\n"
        << debugType << "[Device]\r\nCommunication="
        << (link == "tcp" ? "LAN 127.0.0.1" : link == "pty" ? "RS " + peer->where() + " 115200" : "USB")
        << "\r\n[Emulation Environment]\r\nFlag=Enable\r\nDefaultBreak=0\r\n"
           "[Target]\r\nAutoLoad=Enable\r\n"
        << supExtra;
  }
  // xvfb: under Xvfb (else offscreen); lang: the IDE's language and locale.
  kztest::RunResult Run(const std::string& script, bool xvfb = false, const std::string& lang = "en") const {
    std::vector<std::string> env = {"KVTOOL=" + (root).string() + "/", "KVLANG=",
                                    "KZ_FAKEUSB=" + (link_ == "usb" ? peer->where() : "")};
    if (lang == "ja") env.insert(env.end(), {"LANG=ja_JP.UTF-8", "LC_ALL=ja_JP.UTF-8"});
    return runRoad(f, road::openedSession(f) + script + "debug end\n", xvfb, env, lang);
  }
  RoadFixture f;
  std::string link_;
  fs::path root;
  std::unique_ptr<kzcomm::testing::PeerProcess> peer;
};

// A program with the real-time kernel's task-trace data (the kernel's
// symbols, a ring of six frames holding three: a dispatch to task 1, a
// timeout of task 2, an interrupt level 5): the debugger reports the task
// trace for it.
inline const char* const kTaskTraceAsm =
    "\t.PROGRAM main\n\t.SECTION P,CODE,ALIGN=2\n\t.EXPORT main\nmain:\tNOP\ndone:\tBRA done\n\tNOP\n"
    "\t.SECTION D,DATA,ALIGN=4\n"
    "\t.EXPORT R_D_trcbuf,R_D_bufsiz,R_D_trctop2,R_D_trccnt,R_D_trcid,R_D_brkflg2\n"
    "R_D_trcbuf:\t.HALF 4,0,1\n\t.HALF 5,H'1234,2\n\t.HALF 1,H'1234,5\n\t.RES.B 18\n"
    "R_D_bufsiz .EQU 36\n"
    "R_D_trctop2:\t.WORD R_D_trcbuf+18\nR_D_trccnt:\t.HALF H'FFFD\nR_D_trcid:\t.HALF 0\nR_D_brkflg2:\t.HALF 4\n"
    "\t.END main\n";

// The probe's transcript and the peer's log, kept beside the fixture.
inline void writeTranscript(const EmulatorRoad& e, const kztest::RunResult& r) {
  std::ofstream t(e.f.dir / "transcript.txt");
  t << r.out << r.err;
  for (const std::string& line : e.peer->Log()) t << line << "\n";
}

// The bytes of a logged request's payload ("REQ SEQ HEX HEX ...").
inline std::vector<unsigned> requestBytes(const std::string& line) {
  std::istringstream words(line);
  std::string head, seq, hex;
  words >> head >> seq;
  std::vector<unsigned> bytes;
  while (words >> hex) bytes.push_back(unsigned(std::stoul(hex, nullptr, 16)));
  return bytes;
}

// The payloads of the peer's logged requests whose command byte is code
// (two hex digits), in order.
inline std::vector<std::string> peerRequests(const EmulatorRoad& e, const std::string& code) {
  std::vector<std::string> out;
  for (const std::string& line : e.peer->Log("REQ")) {
    const std::string payload = line.substr(line.find(' ', 4) + 1);
    if (payload.rfind(code + " ", 0) == 0) out.push_back(payload);
  }
  return out;
}

}  // namespace emuroad
