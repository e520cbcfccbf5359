// ideprobe's verbs of the DDE server:
//   ipcserver          "ipcserver on SERVICE PATH" or "ipcserver off"
//   ipcwait MS [FILE [GO]]  runs the event loop until MS have passed
//                      ("ipcwait time") or FILE exists ("ipcwait file");
//                      GO is created once the loop runs, so that a peer
//                      waiting for it sends only while the probe waits
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kzshell/dde.h"
#include "probe.h"

namespace ideprobe {
namespace {

bool verb_ipcserver(Probe& p, const std::vector<std::string>&, std::string&) {
  p.ensure_started();
  const kzshell::dde::Server* s = kzshell::dde_server();
  if (!s || !s->started()) {
    p.out("ipcserver off");
    return true;
  }
  p.out("ipcserver on " + s->service() + " " + kzshell::dde::socket_path(s->service()));
  return true;
}

bool verb_ipcwait(Probe& p, const std::vector<std::string>& w, std::string& error) {
  char* end = nullptr;
  const long ms = w.size() >= 2 ? std::strtol(w[1].c_str(), &end, 10) : -1;
  if (w.size() < 2 || w.size() > 4 || *end || ms < 0) return error = "ipcwait MS [FILE [GO]]", false;
  p.ensure_started();
  const std::string file = w.size() >= 3 ? w[2] : "", go = w.size() == 4 ? w[3] : "";
  QEventLoop loop;
  bool timed_out = false;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, [&] {
    timed_out = true;
    loop.quit();
  });
  // The file is looked for between the loop's events: the client's
  // frames keep coming until it is made.
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (!file.empty() && std::filesystem::exists(file)) loop.quit();
  });
  deadline.start(static_cast<int>(ms));
  look.start(20);
  if (!go.empty()) QTimer::singleShot(0, &loop, [&go] { std::ofstream(go).put('\n'); });
  if (file.empty() || !std::filesystem::exists(file)) loop.exec();
  p.out(timed_out ? "ipcwait time" : "ipcwait file");
  return true;
}

}  // namespace

void add_ipc_verbs() {
  Probe::add_verb("ipcserver", verb_ipcserver);
  Probe::add_verb("ipcwait", verb_ipcwait);
}

}  // namespace ideprobe
