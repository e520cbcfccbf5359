// The DDE server over its sockets in the UI loop: clients of our own on
// threads, the server on the test's event loop; and ddeclient's refusals.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <functional>
#include <filesystem>
#include <fstream>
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
      // The server may answer a request inside its wait for this
      // acknowledgement; after DISCONNECT it ends that wait by itself and
      // closes, so an acknowledgement then would meet a closed socket.
      if (kind == 7) continue;
      if (!send(6, "CTRL\0Ack"s)) return 0xFFFFFFFFu;
    }
    return value;
  }
};

// A server on the test's event loop whose commands echo "ran LINE"; the
// debugger is active while debugging says so.
struct EchoServer {
  std::unique_ptr<dde::Transport> transport;
  std::unique_ptr<dde::Pump> pump;
  dde::Host h;
  int debugging = 1;
  // Last: it goes first, before its transport.
  std::unique_ptr<dde::Server> server;
  explicit EchoServer(std::function<void(bool)> held = [](bool) {}) {
    transport = dde::make_socket_transport([this] { return server.get(); });
    pump = dde::make_ui_pump(std::move(held));
    h.check_debug = [this] { return debugging; };
    h.check_exec = [] { return 0; };
    h.clear_abort = [] {};
    h.set_exec = [this](const char* line) {
      server->send_output(std::string("ran ") + line + "\r\n");
      return 0;
    };
    h.post_execute = [this] {
      QTimer::singleShot(0, [this] { server->run_command(); });
      return true;
    };
    server = std::make_unique<dde::Server>(*transport, h, kzsys::system_clock(), *pump);
  }
};

// Runs the event loop until done is set (by another thread).
void loop_until(const std::atomic<bool>& done) {
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (done) loop.quit();
  });
  look.start(10);
  loop.exec();
}

TEST(DdeSockets, ConversationsOverTheServersSocket) {
  std::vector<std::string> logged;
  kzipc::set_log_sink([&](const std::string& s) { logged.push_back(s); });
  std::vector<bool> held;
  EchoServer echo([&](bool on) { held.push_back(on); });
  auto& server = echo.server;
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
  loop_until(done);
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

// ddeclient - against a server on the test's event loop: its lines come
// from standard input (a CR before the line end dropped), each runs in
// turn and its output comes back; a line that ends "BUSY" (no debug
// session) gives status 1.
TEST(DdeClient, RunsTheLinesOfStandardInput) {
  struct Case {
    int debugging;
    std::string input, out;
    int status;
  } cases[] = {{1, "ONE\r\nTWO two\nTHREE", "ran ONE\nran TWO two\nran THREE\n", 0},
               {0, "ONE\n", "", 1}};
  const std::filesystem::path dir = std::filesystem::absolute("ddeclient-stdin");
  std::filesystem::create_directories(dir);
  for (const Case& c : cases) {
    EchoServer echo;
    echo.debugging = c.debugging;
    auto& server = echo.server;
    const std::string service = "KzStdin" + std::to_string(::getpid());
    ASSERT_EQ(server->start(service), 1);
    std::ofstream(dir / "lines") << c.input;
    kztest::RunOptions o;
    o.cwd = dir;
    o.in_file = dir / "lines";
    std::atomic<bool> done{false};
    kztest::RunResult r;
    std::thread client([&] {
      r = kztest::run({kztest::tool_path("ddeclient"), "--service", service, "-"}, o);
      done = true;
      QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
    });
    loop_until(done);
    client.join();
    server->stop();
    EXPECT_EQ(r.status, c.status) << c.input << r.err;
    EXPECT_EQ(r.out, c.out) << c.input;
    EXPECT_EQ(r.err, "") << c.input;
  }
  std::filesystem::remove_all(dir);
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

// The IDE run as another user (root only: the test drops to nobody): its
// server refuses this user's connection before any frame, and ddeclient
// refuses the other user's run folder.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "kzsettings/registry.h"
#include "kzsys/process.h"

namespace {

namespace fs = std::filesystem;

TEST(DdeSockets, AnIdeOfAnotherUserRefusesThisOne) {
  if (::getuid() != 0 || !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs root and setpriv";
  char t[] = "/tmp/kzddeuid-XXXXXX";
  ASSERT_NE(::mkdtemp(t), nullptr);
  const fs::path dir = t;
  fs::create_directories(dir / "run");
  fs::create_directories(dir / "mods");
  for (const char* m : {"cmn", "man"})
    fs::copy_file(fs::path(kztest::aid_path("fakemods")) / "fake20.so", dir / "mods" / (std::string(m) + ".so"));
  {
    kzsettings::Registry reg((dir / "reg").string());
    const std::string root = "Software\\Korvane\\Veltrix\\60\\Veltrix604\\AddinDLL\\";
    reg.set(kzsettings::Root::current_user, root + "Common", "PathName", kzsettings::Value::sz((dir / "mods/cmn.so").string()));
    reg.set(kzsettings::Root::current_user, root + "Manager", "PathName", kzsettings::Value::sz((dir / "mods/man.so").string()));
    reg.set(kzsettings::Root::current_user, root + "Debugger", "PathName", kzsettings::Value::sz(kztest::tool_path("dbgmod.so")));
  }
  std::ofstream(dir / "p.probe") << "ipcserver\nipcwait 600000 " + (dir / "done").string() + "\n";
  const fs::path fifo = dir / "probe.out";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  for (const auto& e : fs::recursive_directory_iterator(dir)) ::lchown(e.path().c_str(), 65534, 65534);
  ::chown(dir.c_str(), 65534, 65534);
  ::chmod((dir / "run").c_str(), 0700);
  const int rfd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(rfd, 0);
  kztest::RunOptions o;
  o.cwd = dir;
  o.env = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + (dir / "run").string(), "HOME=" + dir.string(),
           "KZSUITE_REGISTRY=" + (dir / "registry").string()};
  o.out_file = fifo;
  o.err_file = dir / "probe.err";
  const pid_t probe = kztest::start({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                     kztest::aid_path("ideprobe"), "--registry", (dir / "reg").string(),
                                     (dir / "p.probe").string()},
                                    o);
  ASSERT_GT(probe, 0);
  // A failed step does not leave the probe waiting.
  struct Ending {
    pid_t pid;
    bool waited = false;
    ~Ending() {
      if (!waited) {
        ::kill(pid, SIGKILL);
        kzsys::wait_process(pid);
      }
    }
  } ending{probe};
  ::fcntl(rfd, F_SETFL, 0);
  std::string seen, path;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(rfd, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, size_t(n));
    const size_t at = seen.find("ipcserver ");
    const size_t nl = at == std::string::npos ? at : seen.find('\n', at);
    if (nl != std::string::npos) {
      path = seen.substr(at, nl - at);
      break;
    }
  }
  const std::string on = "ipcserver on Veltrix604 ";
  ASSERT_EQ(path.rfind(on, 0), 0u) << seen;
  path = path.substr(on.size());
  std::thread drain([&] {
    while (::read(rfd, buf, sizeof buf) > 0) {
    }
    ::close(rfd);
  });
  // Past the client's own folder check: a plain socket, one CONNECT.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strcpy(a.sun_path, path.c_str());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  const std::string frame = kzipc::be32(15) + "\x01" "Veltrix604" + '\0' + "CTRL";
  ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
  char reply[16];
  EXPECT_LE(::recv(fd, reply, sizeof reply, 0), 0);  // closed, nothing answered
  ::close(fd);
  kztest::RunOptions co;
  co.env = {"XDG_RUNTIME_DIR=" + (dir / "run").string()};
  const auto client = kztest::run({kztest::tool_path("ddeclient"), "SHOW REGISTER PC"}, co);
  EXPECT_EQ(client.status, 2);
  EXPECT_NE(client.err.find("belongs to another user"), std::string::npos) << client.err;
  std::ofstream(dir / "done") << "";
  EXPECT_EQ(kzsys::wait_process(probe), 0);
  ending.waited = true;
  drain.join();
  EXPECT_NE(kztest::read_file(dir / "probe.err").find("peer of uid 0 refused"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
