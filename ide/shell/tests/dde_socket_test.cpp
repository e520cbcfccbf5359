// The DDE server over its sockets in the UI loop: clients of our own on
// threads, the server on the test's event loop; and ddeclient's refusals.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <thread>

#include "kzipc/ipc.h"
#include "kzshell/dde.h"
#include "kztest/tool_run.h"

namespace {

using namespace std::string_literals;
namespace dde = kzshell::dde;

struct Wire {
  explicit Wire(std::unique_ptr<kzipc::Connection> conn) : c(std::move(conn)) {}
  std::unique_ptr<kzipc::Connection> c;
  // Every frame gets one answer, in order; advises between are
  // acknowledged and kept.
  std::vector<std::string> advised;
  uint64_t sent = 0, answered = 0;
  uint32_t value = 0;
  bool send(uint8_t kind, const std::string& payload) { return c && c->send(kind, payload, 10000) && ++sent; }
  uint32_t call(uint8_t kind, const std::string& payload) {
    if (!send(kind, payload)) return 0xFFFFFFFFu;
    const uint64_t mine = sent;
    while (answered < mine) {
      kzipc::Frame f;
      if (c->receive(f, 60000) != kzipc::Received::Frame) return 0xFFFFFFFFu;
      if (f.kind == dde::kAnswer) {
        ++answered;
        value = kzipc::be32(f.payload);
        continue;
      }
      advised.push_back(f.payload);
      if (!send(6, "CTRL\0Ack"s)) return 0xFFFFFFFFu;
    }
    return value;
  }
};

TEST(DdeSockets, ConversationsOverTheServersSocket) {
  std::vector<std::string> logged;
  kzipc::set_log_sink([&](const std::string& s) { logged.push_back(s); });
  std::unique_ptr<dde::Server> server;
  auto transport = dde::make_socket_transport([&] { return server.get(); });
  std::vector<bool> held;
  auto pump = dde::make_ui_pump([&](bool on) { held.push_back(on); });
  dde::Host h;
  h.check_debug = [] { return 1; };
  h.check_exec = [] { return 0; };
  h.clear_abort = [] {};
  h.set_exec = [&](const char* line) {
    server->send_output(std::string("ran ") + line + "\r\n");
    return 0;
  };
  h.post_execute = [&] {
    QTimer::singleShot(0, [&] { server->run_command(); });
    return true;
  };
  server = std::make_unique<dde::Server>(*transport, h, kzsys::system_clock(), *pump);
  const std::string service = "KzTest" + std::to_string(::getpid());
  ASSERT_EQ(server->start(service), 1);
  const std::string path = dde::socket_path(service);
  // A second server of the name stays off.
  {
    auto t2 = dde::make_socket_transport([] { return nullptr; });
    EXPECT_FALSE(t2->open(service));
  }

  std::atomic<bool> done{false};
  std::vector<uint32_t> answers;
  std::vector<std::string> advised;
  std::thread client([&] {
    std::string error;
    Wire bad{kzipc::connect(path, error)};
    Wire w{kzipc::connect(path, error)};
    answers.push_back(w.call(2, "CTRL"));  // before CONNECT
    answers.push_back(w.call(1, service + "\0CTRL"s));
    answers.push_back(bad.call(0x42, "x"));  // unknown kind: that connection only
    answers.push_back(w.call(5, "GO"));      // no status link yet
    answers.push_back(w.call(2, "CTRL"));
    answers.push_back(w.call(2, "OUTPUT"));
    answers.push_back(w.call(5, "GO"));
    // The next request's answer comes after the run's advises.
    answers.push_back(w.call(4, "CTRL"));
    answers.push_back(w.call(7, ""));
    advised = w.advised;
    done = true;
    QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
  });
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (done) loop.quit();
  });
  look.start(10);
  loop.exec();
  client.join();
  EXPECT_EQ(answers, (std::vector<uint32_t>{0, 1, 0xFFFFFFFFu, dde::kFbusy, 1, 1, dde::kFack, 1, 0}));
  EXPECT_EQ(advised, (std::vector<std::string>{"OUTPUT\0ran GO\r"s, "CTRL\0END"s}));
  EXPECT_FALSE(server->linked(dde::kCtrl));
  EXPECT_FALSE(held.empty());
  server->stop();
  EXPECT_FALSE(std::filesystem::exists(path));
  kzipc::set_log_sink(nullptr);
  bool unknown_logged = false;
  for (const auto& l : logged) unknown_logged |= l.find("unknown kind") != std::string::npos;
  EXPECT_TRUE(unknown_logged);
}

TEST(DdeClient, RefusesBadUseAndAMissingServer) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {{{}, "no command line"},
               {{"--timeout", "soon", "GO"}, "bad time-out"},
               {{"--bogus", "GO"}, "unknown option"},
               {{std::string(1025, 'x')}, "longer than 1024"},
               {{"--service", "NoSuchIde", "GO"}, "no server NoSuchIde"}};
  for (const Case& c : cases) {
    std::vector<std::string> argv{kztest::tool_path("ddeclient")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto r = kztest::run(argv);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.err.rfind("ddeclient: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
