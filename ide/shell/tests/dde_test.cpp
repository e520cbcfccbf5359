// The DDE server's transactions, status words and output lines over a
// client of our own that answers every advise as a real client would, on
// a manual clock.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "kzshell/dde.h"

namespace {

using kzshell::dde::Answer;
using kzshell::dde::Type;
namespace dde = kzshell::dde;
using namespace std::string_literals;

// The client's side: every advise is read; while `acking` each is
// acknowledged with `reply` during the server's wait; else the wait ends
// by time.
struct Client : dde::Transport, dde::Pump {
  kzsys::ManualClock clock{1000};
  dde::Server* server = nullptr;
  bool opened = false;
  bool acking = true;
  std::string reply = "Ack";
  uint32_t conversation = 1;  // the one that pokes
  std::vector<std::string> seen;  // "ITEM:TEXT"
  std::deque<std::function<void()>> during_wait;
  int unanswered = 0;

  bool open(const std::string&) override { return opened = true; }
  void close() override { opened = false; }
  bool advise(uint32_t, const std::string& item, const std::string& text) override {
    seen.push_back(item + ":" + text);
    ++unanswered;
    return true;
  }
  void run(uint32_t max_ms) override {
    bool acted = false;
    if (!during_wait.empty()) {
      auto f = during_wait.front();
      during_wait.pop_front();
      f();
      acted = true;
    }
    if (acking && unanswered > 0) {
      unanswered = 0;
      server->callback(conversation, Type::Poke, "CTRL\0"s + reply);
      return;
    }
    if (!acted) clock.advance(max_ms);
  }
  void wake() override {}
  std::vector<std::string> output() const {
    std::vector<std::string> v;
    for (const auto& s : seen)
      if (s.rfind("OUTPUT:", 0) == 0) v.push_back(s.substr(7));
    return v;
  }
};

// A debugger session: each command writes its scripted texts through the
// server's output, then answers its result.
struct Session {
  bool active = true;
  int32_t result = 0;
  std::vector<std::string> texts;
  std::vector<std::string> ran;
  int posted = 0;
};

struct DdeServerTest : ::testing::Test {
  Client client;
  Session session;
  std::unique_ptr<dde::Server> server;
  void SetUp() override {
    dde::Host h;
    h.check_debug = [this] { return session.active ? 1 : 0; };
    h.check_exec = [this] { return server->running() ? 1 : 0; };
    h.set_exec = [this](const char* line) {
      session.ran.push_back(line);
      for (const auto& t : session.texts) server->send_output(t);
      return session.result;
    };
    h.clear_abort = [] {};
    h.post_execute = [this] {
      ++session.posted;
      return true;
    };
    server = std::make_unique<dde::Server>(client, h, client.clock, client);
    client.server = server.get();
    ASSERT_EQ(server->start("Veltrix604"), 1);
  }
  uint32_t tx(Type t, const std::string& data) { return server->callback(1, t, data).value; }
  void connect_and_link(bool output = true) {
    ASSERT_EQ(tx(Type::Connect, "VELTRIX604\0ctrl"s), dde::kTrue);
    ASSERT_EQ(tx(Type::AdvStart, "CTRL"), dde::kTrue);
    if (output) {
      ASSERT_EQ(tx(Type::AdvStart, "output"), dde::kTrue);
    }
  }
  // EXECUTE, then the frame's WM_DDEEXECUTE.
  uint32_t execute(const std::string& line) {
    const uint32_t r = tx(Type::Execute, line);
    if (r == dde::kFack) server->run_command();
    return r;
  }
};

TEST_F(DdeServerTest, TransactionsAnswerAsTheTableSays) {
  struct Step {
    Type type;
    std::string data;
    uint32_t answer;
  } steps[] = {
      {Type::AdvStart, "CTRL", 0},  // before CONNECT: not processed
      {Type::Connect, "Veltrix604\0OTHER"s, dde::kFalse},
      {Type::Connect, "Veltrix605\0CTRL"s, dde::kFalse},
      {Type::Connect, "veltrix604\0Ctrl"s, dde::kTrue},
      {Type::Execute, "SHOW REGISTER PC", dde::kFbusy},  // no status link yet
      {Type::AdvStart, "CTRL", dde::kTrue},
      {Type::AdvStart, "ctrl", dde::kFalse},  // a second loop on the item
      {Type::AdvStart, "STATUS", dde::kFalse},
      {Type::AdvStart, "WARN", dde::kTrue},
      {Type::Poke, "CTRL\0ack"s, dde::kFack},
      {Type::Poke, "CTRL\0^C"s, dde::kFack},
      {Type::Poke, "ctrl\0Busy"s, dde::kFack},
      {Type::Poke, "CTRL\0Done"s, 0},
      {Type::Poke, "OUTPUT\0Ack"s, 0},
      {Type::Request, "STATUS", 0},
      {Type::Execute, std::string(1025, 'x'), 0},  // never cut into another command
      {Type::Execute, "SHOW REGISTER PC", dde::kFack},
      {Type::Execute, "SHOW REGISTER SP", dde::kFbusy},  // one pending already
      {Type::AdvStop, "WARN", dde::kTrue},
      {Type::AdvStop, "WARN", 0},
  };
  for (const Step& s : steps)
    EXPECT_EQ(tx(s.type, s.data), s.answer) << static_cast<int>(s.type) << " " << s.data.substr(0, 30);
  EXPECT_EQ(session.posted, 1);
  EXPECT_EQ(server->ack_state(), 2);  // "Busy"
}

TEST_F(DdeServerTest, RequestsReadTheItemsTexts) {
  connect_and_link();
  EXPECT_EQ(server->callback(1, Type::Request, "ERROR").text, "");
  EXPECT_EQ(server->callback(1, Type::Request, "ERROR").value, dde::kTrue);
  execute("GO");
  EXPECT_EQ(server->callback(1, Type::Request, "CTRL").text, "END");
}

TEST_F(DdeServerTest, StatusWordOfEachRun) {
  struct Case {
    bool active;
    int32_t result;
    std::string status;
  } cases[] = {{true, 0, "END"}, {true, -2, "END"}, {true, -3, "BUSY"}, {true, -1, "BUSY"}, {false, 0, "BUSY"}};
  connect_and_link();
  for (const Case& c : cases) {
    session.active = c.active;
    session.result = c.result;
    client.seen.clear();
    session.ran.clear();
    ASSERT_EQ(execute("STEP"), dde::kFack);
    EXPECT_EQ(client.seen, std::vector<std::string>{"CTRL:" + c.status}) << c.result;
    EXPECT_EQ(session.ran.size(), c.active ? 1u : 0u);
    EXPECT_FALSE(server->pending());
  }
}

TEST_F(DdeServerTest, ExecuteWhileOneRunsIsBusyAndTheNextIsTakenOnEnd) {
  connect_and_link();
  uint32_t during = 0;
  session.texts = {"line\n"};
  // While the command's output waits for its acknowledgement.
  client.during_wait.push_back([&] { during = tx(Type::Execute, "SECOND"); });
  ASSERT_EQ(execute("FIRST"), dde::kFack);
  EXPECT_EQ(during, dde::kFbusy);
  // The client sends its next line as soon as it reads "END".
  session.texts.clear();
  client.seen.clear();
  client.during_wait.push_back([&] { during = tx(Type::Execute, "THIRD"); });
  ASSERT_EQ(execute("SECOND"), dde::kFack);
  EXPECT_EQ(during, dde::kFack);
  EXPECT_EQ(session.ran, (std::vector<std::string>{"FIRST", "SECOND", "THIRD"}));
  EXPECT_EQ(client.seen, (std::vector<std::string>{"CTRL:END", "CTRL:END"}));
}

TEST_F(DdeServerTest, NoAcknowledgementGivesInitAfterThreeSeconds) {
  connect_and_link();
  client.acking = false;
  const uint64_t t0 = client.clock.now_ms();
  ASSERT_EQ(execute("GO"), dde::kFack);
  EXPECT_EQ(client.seen, (std::vector<std::string>{"CTRL:END", "CTRL:INIT"}));
  EXPECT_GE(client.clock.now_ms() - t0, 3000u);
  EXPECT_LE(client.clock.now_ms() - t0, 3100u);
  EXPECT_EQ(server->callback(1, Type::Request, "CTRL").text, "INIT");
}

TEST_F(DdeServerTest, OutputLines) {
  struct Case {
    std::vector<std::string> texts;
    std::vector<std::string> lines;  // on OUTPUT, in order, with the end after
  } cases[] = {
      {{"abc", "def\n"}, {"abcdef"}},
      {{"one\n\r\r\x01two\n"}, {"one", "two"}},
      {{"a\n\x83\x41\x83\x42\n"}, {"a", "\x83\x41\x83\x42"}},
      {{"a\n\nb\n"}, {"a", "b"}},  // a break is a control character too
      {{"x\n", "tail"}, {"x", "tail"}},  // "tail" comes after END
  };
  connect_and_link();
  for (const Case& c : cases) {
    session.texts = c.texts;
    client.seen.clear();
    ASSERT_EQ(execute("CMD"), dde::kFack);
    EXPECT_EQ(client.output(), c.lines);
    EXPECT_EQ(server->held_line(), "");
  }
  // The tail follows the status word and does not start the next output.
  session.texts = {"x\n", "tail"};
  client.seen.clear();
  execute("CMD");
  EXPECT_EQ(client.seen, (std::vector<std::string>{"OUTPUT:x", "CTRL:END", "OUTPUT:tail"}));
  session.texts = {"next\n"};
  client.seen.clear();
  execute("CMD");
  EXPECT_EQ(client.output(), std::vector<std::string>{"next"});
}

TEST_F(DdeServerTest, LongOutputGoesInPiecesWithNothingCut) {
  connect_and_link();
  const std::string big(2500, 'q');
  const std::string held(1000, 'h');
  session.texts = {held, big + "\n"};
  execute("CMD");
  std::string joined;
  for (const auto& l : client.output()) {
    EXPECT_LE(l.size(), dde::kTextMax);
    joined += l;
  }
  EXPECT_EQ(joined, held + big);
  EXPECT_EQ(client.output().front(), held);  // posted first as a line of its own
}

TEST_F(DdeServerTest, OutputOnlyWhileACommandRunsAndUnacknowledgedLinesAreKept) {
  connect_and_link();
  EXPECT_EQ(server->send_output("lost\n"), 0);  // no DDE command runs
  EXPECT_TRUE(client.seen.empty());
  client.reply = "Busy";
  session.texts = {"a\nb\n"};
  execute("CMD");
  // "Busy" counts as not acknowledged: the rest of that text is dropped.
  EXPECT_EQ(client.output(), std::vector<std::string>{"a"});
}

TEST_F(DdeServerTest, DisconnectEndsOnlyThatConversationsLoops) {
  connect_and_link(false);
  ASSERT_EQ(server->callback(2, Type::Connect, "Veltrix604\0CTRL"s).value, dde::kTrue);
  ASSERT_EQ(server->callback(2, Type::AdvStart, "WARN").value, dde::kTrue);
  server->callback(1, Type::Disconnect, "");
  EXPECT_FALSE(server->linked(dde::kCtrl));
  EXPECT_TRUE(server->linked(dde::kWarn));
  EXPECT_EQ(tx(Type::AdvStart, "CTRL"), 0u);  // the conversation is gone
  ASSERT_EQ(server->callback(2, Type::AdvStart, "CTRL").value, dde::kTrue);
  client.seen.clear();
  client.conversation = 2;
  EXPECT_EQ(server->send_terminate(), 1);
  EXPECT_EQ(client.seen, std::vector<std::string>{"WARN:<<Program Terminate>>"});
  server->stop();
  EXPECT_FALSE(client.opened);
  EXPECT_FALSE(server->linked(dde::kWarn));
}

}  // namespace

namespace {

TEST_F(DdeServerTest, AClientGoneDuringTheWaitEndsItWithoutInit) {
  connect_and_link();
  client.acking = false;
  const uint64_t t0 = client.clock.now_ms();
  client.during_wait.push_back([&] { server->callback(1, Type::Disconnect, ""); });
  ASSERT_EQ(execute("GO"), dde::kFack);
  EXPECT_EQ(client.seen, std::vector<std::string>{"CTRL:END"});
  EXPECT_EQ(client.clock.now_ms(), t0);
  EXPECT_FALSE(server->linked(dde::kCtrl));
}

}  // namespace
