// What the host tells the program that embeds it: every listener that holds a subscription,
// in the order they came, and none whose subscription has gone.
#include "standin/listeners.h"
#include "tests/plugin_fixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using testing_support::PluginTest;

// One kind of event: how a listener subscribes to it, and what makes the host tell of it.
struct EventCase {
  const char* name;
  // The callback takes no argument, so one pair of tests can serve events whose own listeners
  // receive different types.
  std::function<standin::Subscription(standin::Host&, std::function<void()>)> subscribe;
  // `load` is passed in because a cause is a plain function with no fixture of its own on which to
  // call LoadPlugin.
  std::function<void(const std::function<void()>& load, standin::Host&)> cause;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures, where
// it would otherwise dump the struct's bytes.
void PrintTo(const EventCase& c, std::ostream* out) { *out << c.name; }

class HostListeners : public PluginTest, public ::testing::WithParamInterface<EventCase> {
 protected:
  // `heard` is captured by reference and `who` by value, so the vector must outlive the
  // subscription. The tests declare it first, which destroys it last.
  standin::Subscription Listen(std::vector<std::string>& heard, const std::string& who) {
    return GetParam().subscribe(host_, [&heard, who] { heard.push_back(who); });
  }
  void Cause() {
    GetParam().cause([this] { LoadPlugin(); }, host_);
  }
};

TEST_P(HostListeners, EveryListenerIsToldInTheOrderItCame) {
  std::vector<std::string> heard;
  const standin::Subscription first = Listen(heard, "first");
  const standin::Subscription second = Listen(heard, "second");
  Cause();
  // front() on an empty vector is undefined, so the test has to stop here if nothing was told.
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), "first");
  // One cause may tell of its event several times, so the two counts are compared with each other
  // and not with 1.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "first"),
            std::count(heard.begin(), heard.end(), "second"));
}

TEST_P(HostListeners, AListenerWhoseSubscriptionWentIsNotCalled) {
  std::vector<std::string> heard;
  const standin::Subscription staying = Listen(heard, "staying");
  { const standin::Subscription gone = Listen(heard, "gone"); }
  // Two ways of ending are covered: `gone` ended through its destructor at the closing brace,
  // while this object stays alive and ends through Reset.
  standin::Subscription reset = Listen(heard, "reset");
  reset.Reset();
  Cause();
  // Without this check a host that told nobody would pass the next one, as 0 equals 0.
  EXPECT_FALSE(heard.empty());
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "staying"), std::ssize(heard));
}

INSTANTIATE_TEST_SUITE_P(
    Events, HostListeners,
    ::testing::Values(EventCase{"ForcedUpdate",
                                [](standin::Host& host, std::function<void()> told) {
                                  return host.OnForcedUpdate(
                                      [told](const standin::ForcedUpdate&) { told(); });
                                },
                                [](const std::function<void()>& load, standin::Host& host) {
                                  // The listeners are already subscribed when this runs, so
                                  // whatever loading itself causes is heard too.
                                  load();
                                  host.RunConsole(u"day.set 42");
                                }},
                      EventCase{"WorldQuery",
                                [](standin::Host& host, std::function<void()> told) {
                                  return host.OnWorldQuery([told](const std::string&) { told(); });
                                },
                                [](const std::function<void()>& load, standin::Host& host) {
                                  load();
                                  host.RunConsole(u"day.set 42");
                                }},
                      EventCase{"RegistryCall",
                                [](standin::Host& host, std::function<void()> told) {
                                  return host.OnRegistryCall(
                                      [told](const standin::RegistryCall&) { told(); });
                                },
                                [](const std::function<void()>& load, standin::Host&) { load(); }}),
    [](const auto& test) { return std::string(test.param.name); });

// A subscription may end inside the very call that tells its listener, and one taken there
// hears from the next event on.
TEST(Listeners, ASubscriptionEndedOrTakenWhileToldHoldsFromTheNextEvent) {
  standin::Listeners<int> listeners;
  std::vector<std::string> heard;
  standin::Subscription late;
  standin::Subscription once;
  once = listeners.Add([&](int n) {
    heard.push_back("once " + std::to_string(n));
    // The lambda goes on using its captures after ending its own subscription, so Notify must keep
    // the callable alive until it returns.
    once.Reset();
    late = listeners.Add([&](int m) { heard.push_back("late " + std::to_string(m)); });
  });
  listeners.Notify(1);
  listeners.Notify(2);
  // Notify(1) calls only "once", which ends itself and adds "late"; "late 1" must not appear.
  // Notify(2) then finds "late" alone.
  EXPECT_EQ(heard, (std::vector<std::string>{"once 1", "late 2"}));
}

// Either side may go first.
TEST(Listeners, ASubscriptionThatOutlivesItsListenersEndsAsNothing) {
  standin::Subscription left;
  {
    standin::Listeners<int> listeners;
    left = listeners.Add([](int) {});
  }
  // The list was destroyed at the brace above, so Reset must notice that and not reach into it.
  // Returning normally is the whole result.
  left.Reset();
  SUCCEED();
}

}  // namespace
