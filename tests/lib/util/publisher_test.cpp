/*
 * Exercises PublisherImpl with listeners that change the subscriptions while a notification pass
 * is running, and checks the assertions that guard against subscribing twice or removing a
 * stranger.
 */
#include "lib/util/publisher.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Listener {
  std::string name;
  std::function<void()> onNotify;
};

TEST(PublisherTest, NotifiesInSubscriptionOrderAndPassesOverWhatUnsubscribesMeanwhile) {
  PublisherImpl<Listener> publisher;
  std::vector<std::string> calls;
  Listener a{"a", nullptr};
  Listener b{"b", nullptr};
  Listener c{"c", nullptr};
  Listener d{"d", nullptr};
  // Runs during the pass: c is removed before its turn and must be skipped, while d joins too late
  // to be called in this pass.
  a.onNotify = [&] {
    publisher.Unsubscribe(&c);
    publisher.Subscribe(&d);
  };
  b.onNotify = [&] { publisher.Unsubscribe(&b); };
  for (Listener* listener : {&a, &b, &c}) publisher.Subscribe(listener);

  auto notify = [&](Listener* listener) {
    calls.push_back(listener->name);
    if (listener->onNotify) listener->onNotify();
  };
  publisher.ForEachSubscriber(notify);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
  // Left are a and d: b removed itself and c was removed by a.
  EXPECT_EQ(publisher.NumSubscribers(), 2);

  // Without this the second pass would try to remove c again, which is fatal.
  a.onNotify = nullptr;
  calls.clear();
  publisher.ForEachSubscriber(notify);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "d"}));
}

TEST(PublisherDeathTest, SubscribingTwiceOrUnsubscribingAStrangerIsABrokenInvariant) {
  PublisherImpl<Listener> publisher;
  Listener a{"a", nullptr};
  publisher.Subscribe(&a);
  EXPECT_DEATH((dup2(2, 1), publisher.Subscribe(&a)), "Assertion `!IsSubscribed\\(subscriber\\)' failed");
  Listener b{"b", nullptr};
  EXPECT_DEATH((dup2(2, 1), publisher.Unsubscribe(&b)), "Assertion `IsSubscribed\\(subscriber\\)' failed");
}

}  // namespace
