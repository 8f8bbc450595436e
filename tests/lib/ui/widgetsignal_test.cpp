/*
 * Checks the order, disconnection and lifetime of WidgetSignal's slots, with boost connections as
 * handles. Slots log into local lists or counters, and a weak_ptr shows when a slot's captures are
 * released. Several tests change or destroy the signal while it is firing.
 */
#include "lib/ui/widgetsignal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using UI::WidgetSignal;

TEST(WidgetSignalTest, SlotsRunInConnectionOrderWithTheArgumentsUntilCut) {
  WidgetSignal<void(int, const std::string&)> signal;
  std::vector<std::string> calls;
  signal.connect([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
  boost::signals2::connection b =
      signal.connect([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
  signal.connect([&](int n, const std::string& s) { calls.push_back("c" + std::to_string(n) + s); });
  signal(1, "x");
  b.disconnect();
  // Cutting a connection twice has no further effect.
  b.disconnect();
  EXPECT_FALSE(b.connected());
  signal(2, "y");
  EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1x", "c1x", "a2y", "c2y"}));
}

TEST(WidgetSignalTest, SlotsMayCutThemselvesAndOthersAndConnectWhileTheSignalFires) {
  WidgetSignal<void()> signal;
  std::vector<std::string> calls;
  // Declared ahead of the slots, so that the first lambda can refer to connections that are
  // assigned only afterwards.
  boost::signals2::connection self;
  boost::signals2::connection later;
  self = signal.connect([&] {
    calls.push_back("self");
    self.disconnect();
    // This slot has not had its turn yet, so it is skipped in the running emission. The slot
    // connected next waits for the following one.
    later.disconnect();
    signal.connect([&] { calls.push_back("new"); });
    calls.push_back("self after the cut");
  });
  signal.connect([&] { calls.push_back("middle"); });
  later = signal.connect([&] { calls.push_back("later"); });
  signal();
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "self after the cut", "middle"}));
  calls.clear();
  signal();
  EXPECT_EQ(calls, (std::vector<std::string>{"middle", "new"}));
}

TEST(WidgetSignalTest, ASlotMayDestroyTheObjectThatHoldsTheSignal) {
  struct Holder {
    WidgetSignal<void()> destroyed;
  };
  auto* holder = new Holder();
  auto held = std::make_shared<int>(7);
  std::weak_ptr<int> watch = held;
  int after = 0;
  // The pointer is captured by reference so that the slot can clear the test's own variable. The
  // copy of held ties the integer's life to the slot.
  holder->destroyed.connect([&holder, held] {
    delete holder;
    holder = nullptr;
    // The running slot, and what it holds, live until it returns.
    EXPECT_EQ(*held, 7);
  });
  // More cut slots after it than called ones before it: Boost then cleans the
  // slot list up as the emission ends.
  for (int i = 0; i < 3; ++i) holder->destroyed.connect([&after] { ++after; });
  // From here on the slot's copy is the only owner, so watch expires exactly when the slot is
  // destroyed.
  held.reset();
  EXPECT_FALSE(watch.expired());
  holder->destroyed();
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(after, 0);
  EXPECT_TRUE(watch.expired());
}

TEST(WidgetSignalTest, DestroyingTheSignalReleasesItsSlotsAndDroppedConnectionsKeepThem) {
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;
  boost::signals2::connection connection;
  {
    WidgetSignal<void()> signal;
    int calls = 0;
    // Dropping the returned connection does not disconnect the slot.
    signal.connect([token] {});  // the connection object is dropped
    connection = signal.connect([&calls] { ++calls; });
    token.reset();
    signal();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(watch.expired());
  }
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(connection.connected());
  // Allowed even though the signal no longer exists.
  connection.disconnect();
}

}  // namespace
