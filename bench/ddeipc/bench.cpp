// bench/ddeipc: the DDE server's advise round trip (ADVISE to its "Ack")
// over its socket transport in the UI loop, a client of our own on a
// thread: one command whose output is N lines. Prints
// "advise N lines ms T per_line_us U peak_kb K".
#include <sys/resource.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "kzipc/ipc.h"
#include "kzshell/dde.h"
#include "kzsys/clock.h"

using namespace std::string_literals;
namespace dde = kzshell::dde;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int lines = argc > 1 ? std::atoi(argv[1]) : 10000;
  std::unique_ptr<dde::Server> server;
  auto transport = dde::make_socket_transport([&] { return server.get(); });
  auto pump = dde::make_ui_pump(nullptr);
  dde::Host h;
  h.check_debug = [] { return 1; };
  h.check_exec = [] { return 0; };
  h.clear_abort = [] {};
  h.set_exec = [&](const char*) {
    for (int i = 0; i < lines; ++i) server->send_output("  R0 = 00000010  R1 = 00000000\r\n");
    return 0;
  };
  h.post_execute = [&] {
    QTimer::singleShot(0, [&] { server->run_command(); });
    return true;
  };
  server = std::make_unique<dde::Server>(*transport, h, kzsys::system_clock(), *pump);
  const std::string service = "DdeBench" + std::to_string(::getpid());
  if (!server->start(service)) return 1;
  const std::string path = dde::socket_path(service);
  std::atomic<bool> done{false};
  uint64_t t0 = 0, t1 = 0;
  int got = 0;
  std::thread client([&] {
    std::string error;
    auto c = kzipc::connect(path, error);
    auto call = [&](uint8_t k, const std::string& p) {
      c->send(k, p, 10000);
      kzipc::Frame f;
      c->receive(f, 10000);
    };
    call(1, service + "\0CTRL"s);
    call(2, "CTRL");
    call(2, "OUTPUT");
    c->send(5, "GO", 10000);
    t0 = kzsys::monotonic_ms();
    kzipc::Frame f;
    while (c->receive(f, 10000) == kzipc::Received::Frame) {
      if (f.kind != dde::kAdvise) continue;
      c->send(6, "CTRL\0Ack"s, 10000);
      if (f.payload.rfind("OUTPUT", 0) == 0) ++got;
      if (f.payload == "CTRL\0END"s) break;
    }
    t1 = kzsys::monotonic_ms();
    call(7, "");
    done = true;
  });
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (done) loop.quit();
  });
  look.start(5);
  loop.exec();
  client.join();
  server->stop();
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  std::printf("advise %d lines ms %llu per_line_us %.1f peak_kb %ld\n", got, (unsigned long long)(t1 - t0),
              got ? 1000.0 * double(t1 - t0) / got : 0.0, ru.ru_maxrss);
  return got == lines ? 0 : 1;
}
