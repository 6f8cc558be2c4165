// The end of the console's session on Windows, through the handler Windows calls: the stop is
// asked once and the handler returns only once it is done, since Windows ends the process as
// soon as it has.
#include "devserver/app/session_end.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace devserver_test {
namespace {

using devserver::app::SessionEndStop;
using namespace std::chrono_literals;

TEST(SessionEnd, EachEndOfTheSessionStopsTheRunAndWaitsForTheStopToBeDone) {
  const struct {
    DWORD event;
    const char* name;
  } cases[] = {
      {CTRL_CLOSE_EVENT, "console window closed"},
      {CTRL_LOGOFF_EVENT, "user logging off"},
      {CTRL_SHUTDOWN_EVENT, "system shutting down"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::promise<std::string> asked;
    SessionEndStop session([&](const std::string& event) { asked.set_value(event); });
    auto handled = std::async(std::launch::async, [&] { return SessionEndStop::OnEvent(c.event); });
    auto event = asked.get_future();
    ASSERT_EQ(event.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(event.get(), c.name);
    // The handler holds on while the stop is under way: the process would end under it.
    EXPECT_EQ(handled.wait_for(100ms), std::future_status::timeout);
    session.Done();
    ASSERT_EQ(handled.wait_for(60s), std::future_status::ready);
    EXPECT_TRUE(handled.get());
  }
}

TEST(SessionEnd, ASecondEventAsksNoSecondStopAndOneAfterTheStopReturnsAtOnce) {
  std::atomic<int> asked = 0;
  SessionEndStop session([&](const std::string&) { ++asked; });
  auto close =
      std::async(std::launch::async, [] { return SessionEndStop::OnEvent(CTRL_CLOSE_EVENT); });
  while (asked == 0) std::this_thread::sleep_for(1ms);
  auto logoff =
      std::async(std::launch::async, [] { return SessionEndStop::OnEvent(CTRL_LOGOFF_EVENT); });
  EXPECT_EQ(logoff.wait_for(100ms), std::future_status::timeout);
  session.Done();
  EXPECT_TRUE(close.get());
  EXPECT_TRUE(logoff.get());
  EXPECT_TRUE(SessionEndStop::OnEvent(CTRL_SHUTDOWN_EVENT));
  EXPECT_EQ(asked, 1);
}

TEST(SessionEnd, CtrlCAndAnUninstalledHandlerAreLeftToTheSystem) {
  {
    std::atomic<int> asked = 0;
    SessionEndStop session([&](const std::string&) { ++asked; });
    EXPECT_FALSE(SessionEndStop::OnEvent(CTRL_C_EVENT));
    EXPECT_FALSE(SessionEndStop::OnEvent(CTRL_BREAK_EVENT));
    EXPECT_EQ(asked, 0);
  }
  EXPECT_FALSE(SessionEndStop::OnEvent(CTRL_CLOSE_EVENT));
}

}  // namespace
}  // namespace devserver_test
