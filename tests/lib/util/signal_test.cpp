/*
 * Checks a signal that calls its connected slots in turn, and the Connection by which one slot can
 * be cut. Slots log their calls as strings or counts, so order and number show in one comparison.
 * The later tests change the signal from inside a firing or end its life, and follow ownership
 * through a weak_ptr to something a slot captured.
 */
#include "lib/util/signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(SignalTest, SlotsRunInConnectionOrderWithTheArgumentsUntilCut) {
  Signal<void(int, const std::string&)> signal;
  std::vector<std::string> calls;
  signal.Connect([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
  Connection b = signal.Connect([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
  signal.Connect([&](int n, const std::string& s) { calls.push_back("c" + std::to_string(n) + s); });
  signal(1, "x");
  EXPECT_TRUE(b.IsConnected());
  b.Disconnect();
  // Cutting twice is allowed: the second call changes nothing.
  b.Disconnect();
  EXPECT_FALSE(b.IsConnected());
  signal(2, "y");
  EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1x", "c1x", "a2y", "c2y"}));
  EXPECT_EQ(signal.NumSlots(), 2);
}

TEST(SignalTest, SlotsMayCutThemselvesAndOthersAndConnectWhileTheSignalFires) {
  Signal<void()> signal;
  std::vector<std::string> calls;
  Connection self;
  Connection later;
  self = signal.Connect([&] {
    calls.push_back("self");
    self.Disconnect();
    later.Disconnect();
    // A slot connected during a firing waits for the next one, so "new" is missing from the first
    // log and ends the second.
    signal.Connect([&] { calls.push_back("new"); });
  });
  signal.Connect([&] { calls.push_back("middle"); });
  later = signal.Connect([&] { calls.push_back("later"); });
  signal();
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "middle"}));
  calls.clear();
  signal();
  EXPECT_EQ(calls, (std::vector<std::string>{"middle", "new"}));
}

TEST(SignalTest, ASlotMayDestroyTheObjectThatHoldsTheSignal) {
  struct Holder {
    Signal<void()> destroyed;
  };
  auto* holder = new Holder();
  auto held = std::make_shared<int>(7);
  std::weak_ptr<int> watch = held;
  int after = 0;
  // holder is captured by reference so that the slot can null the test's own pointer, held by
  // value so that the slot owns a share.
  holder->destroyed.Connect([&holder, held] {
    EXPECT_EQ(*held, 7);
    delete holder;
    holder = nullptr;
    // The running slot, and what it holds, live until it returns.
    EXPECT_EQ(*held, 7);
  });
  holder->destroyed.Connect([&after] { ++after; });
  // Now the slot's copy is the sole owner, and watch expires when the slot is destroyed.
  held.reset();
  holder->destroyed();
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(after, 0);
  EXPECT_TRUE(watch.expired());
}

TEST(SignalTest, DestroyingTheSignalReleasesItsSlotsAndDroppedConnectionsKeepThem) {
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;
  Connection connection;
  {
    Signal<void()> signal;
    int calls = 0;
    signal.Connect([token] {});  // the connection object is dropped
    connection = signal.Connect([&calls] { ++calls; });
    token.reset();
    signal();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(watch.expired());
  }
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(connection.IsConnected());
  connection.Disconnect();
}

}  // namespace
