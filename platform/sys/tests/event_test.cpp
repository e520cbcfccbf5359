// Tests of named events across processes: shared state, manual reset, wait
// timeouts, lifetime of the name, name escaping and per-user separation.
#include "kzsys/event.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace {

using kzsys::NamedEvent;

std::string unique_name(const std::string& base) { return "kzsys-test-" + base + "-" + std::to_string(getpid()); }

// Runs body in a forked child and returns its pid; the child's result is
// its exit code.
pid_t fork_child(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

int join(pid_t pid) {
  int st = 0;
  if (waitpid(pid, &st, 0) != pid) return -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// A pipe on which children report that they are ready.
struct Ready {
  int fd[2] = {-1, -1};
  Ready() { EXPECT_EQ(pipe(fd), 0); }
  ~Ready() {
    close(fd[0]);
    close(fd[1]);
  }
  void signal() { (void)!write(fd[1], "r", 1); }
  bool await() {
    char c;
    return read(fd[0], &c, 1) == 1;
  }
};

TEST(NamedEvent, SharedBetweenProcesses) {
  const std::string name = unique_name("shared");
  bool existed = true;
  auto ev = NamedEvent::create(name, false, &existed);
  ASSERT_TRUE(ev);
  EXPECT_FALSE(existed);
  EXPECT_FALSE(ev->is_set());

  // The child waits; the parent sets.
  Ready ready;
  pid_t pid = fork_child([&] {
    auto e = NamedEvent::open(name);
    if (!e) return 2;
    ready.signal();
    return e->wait(30000) ? 0 : 1;
  });
  ASSERT_TRUE(ready.await());
  ev->set();
  EXPECT_EQ(join(pid), 0);

  // The child sets; the parent sees it.
  ev->reset();
  pid = fork_child([&] {
    auto e = NamedEvent::open(name);
    if (!e) return 2;
    e->set();
    return 0;
  });
  EXPECT_TRUE(ev->wait(-1));
  EXPECT_EQ(join(pid), 0);
}

TEST(NamedEvent, ManualResetReleasesEveryWaiter) {
  const std::string name = unique_name("manual");
  auto ev = NamedEvent::create(name, false);
  ASSERT_TRUE(ev);
  Ready ready;
  std::vector<pid_t> kids;
  for (int i = 0; i < 3; ++i) {
    kids.push_back(fork_child([&] {
      auto e = NamedEvent::open(name);
      if (!e) return 2;
      ready.signal();
      return e->wait(30000) && e->is_set() ? 0 : 1;
    }));
  }
  for (size_t i = 0; i < kids.size(); ++i) ASSERT_TRUE(ready.await());
  ev->set();
  for (pid_t k : kids) EXPECT_EQ(join(k), 0);
  EXPECT_TRUE(ev->is_set());
  EXPECT_TRUE(ev->wait(0));
  ev->reset();
  EXPECT_FALSE(ev->is_set());
  EXPECT_FALSE(ev->wait(0));
  EXPECT_FALSE(ev->wait(20));
}

TEST(NamedEvent, CreateOpensAnExistingEvent) {
  const std::string name = unique_name("twice");
  auto a = NamedEvent::create(name, false);
  ASSERT_TRUE(a);
  bool existed = false;
  auto b = NamedEvent::create(name, true, &existed);
  ASSERT_TRUE(b);
  EXPECT_TRUE(existed);
  EXPECT_FALSE(b->is_set());  // the existing state wins over initially_set
  b->set();
  EXPECT_TRUE(a->is_set());
  auto c = NamedEvent::create(unique_name("initially"), true);
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->is_set());
}

TEST(NamedEvent, LifetimeOfTheName) {
  const std::string name = unique_name("life");
  EXPECT_EQ(NamedEvent::open(name), nullptr);
  EXPECT_FALSE(NamedEvent::remove(name));
  {
    auto owner = NamedEvent::create(name, false);
    ASSERT_TRUE(owner);
    auto opener = NamedEvent::open(name);
    ASSERT_TRUE(opener);
    opener.reset();  // an opener going away leaves the name
    EXPECT_TRUE(NamedEvent::open(name));
  }
  EXPECT_EQ(NamedEvent::open(name), nullptr);  // the creator removed it

  // A creator that dies without cleaning up leaves a stale name: it is not
  // found, and create() makes a fresh event in its place.
  const pid_t pid = fork_child([&] {
    auto e = NamedEvent::create(name, true);
    if (!e) return 1;
    e.release();
    return 0;
  });
  ASSERT_EQ(join(pid), 0);
  EXPECT_EQ(NamedEvent::open(name), nullptr);
  bool existed = true;
  auto fresh = NamedEvent::create(name, false, &existed);
  ASSERT_TRUE(fresh);
  EXPECT_FALSE(existed);
  EXPECT_FALSE(fresh->is_set());
  EXPECT_TRUE(NamedEvent::remove(name));
  EXPECT_EQ(NamedEvent::open(name), nullptr);
}

TEST(NamedEvent, AnyNameMapsToItsOwnEvent) {
  const std::string tag = std::to_string(getpid());
  const std::string long_a(1000, 'a');
  const std::string names[] = {
      "a/b" + tag, "a%2Fb" + tag, "a_2Fb" + tag, "$$$Stop" + tag, "/" + tag, "../" + tag,
      "日本語" + tag, long_a + tag + "1", long_a + tag + "2", "",
  };
  std::vector<std::unique_ptr<NamedEvent>> evs;
  for (const std::string& n : names) {
    bool existed = true;
    evs.push_back(NamedEvent::create(n, false, &existed));
    ASSERT_TRUE(evs.back()) << n;
    EXPECT_FALSE(existed) << n;
  }
  for (size_t i = 0; i < evs.size(); ++i) {
    evs[i]->set();
    for (size_t j = 0; j < evs.size(); ++j) EXPECT_EQ(evs[j]->is_set(), j == i) << names[i] << " / " << names[j];
    evs[i]->reset();
  }
}

// KZSUITE_EVENT_SCOPE gives a run its own names: another scope neither sees
// nor disturbs the event, the same scope shares it, and an empty scope is no
// scope at all.
TEST(NamedEvent, ScopeKeepsNamesApart) {
  const std::string name = unique_name("scope");
  auto ev = NamedEvent::create(name, false);
  ASSERT_TRUE(ev);
  pid_t pid = fork_child([&] {
    setenv("KZSUITE_EVENT_SCOPE", "/tmp/kzsys-other-scope", 1);
    if (NamedEvent::open(name)) return 1;
    bool existed = true;
    auto own = NamedEvent::create(name, false, &existed);
    if (!own || existed) return 2;
    own->set();
    return 0;
  });
  EXPECT_EQ(join(pid), 0);
  EXPECT_FALSE(ev->is_set());

  pid = fork_child([&] {  // our own scope, inherited
    auto e = NamedEvent::open(name);
    if (!e) return 1;
    e->set();
    return 0;
  });
  EXPECT_EQ(join(pid), 0);
  EXPECT_TRUE(ev->is_set());

  pid = fork_child([&] {
    unsetenv("KZSUITE_EVENT_SCOPE");
    const std::string plain = name + "-plain";
    auto made = NamedEvent::create(plain, false);
    if (!made) return 1;
    setenv("KZSUITE_EVENT_SCOPE", "", 1);
    return NamedEvent::open(plain) ? 0 : 2;
  });
  EXPECT_EQ(join(pid), 0);
}

TEST(NamedEvent, NotVisibleToAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch users";
  const std::string name = unique_name("user");
  auto ev = NamedEvent::create(name, false);
  ASSERT_TRUE(ev);
  const pid_t pid = fork_child([&] {
    if (setgid(65534) != 0 || setuid(65534) != 0) return 3;
    if (NamedEvent::open(name)) return 1;
    bool existed = true;
    auto own = NamedEvent::create(name, false, &existed);  // that user's own event
    if (!own || existed) return 2;
    own->set();
    return 0;
  });
  EXPECT_EQ(join(pid), 0);
  EXPECT_FALSE(ev->is_set());
}

}  // namespace
