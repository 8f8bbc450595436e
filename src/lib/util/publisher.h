#pragma once
// PublisherImpl<Subscriber>: a list of subscriber pointers that a publisher
// notifies through ForEachSubscriber, in the order they subscribed.
//
// The publisher does not own its subscribers. A subscriber may unsubscribe, and
// others may subscribe or unsubscribe, while a notification walks the list: one
// that unsubscribes is passed over for the rest of the walk and erased when the
// outermost walk ends; one that subscribes during a walk is first notified by the
// next walk. Subscribing twice and unsubscribing a pointer that is not subscribed
// are assertion failures.

#include "lib/core/assert.h"

#include <algorithm>
#include <cstddef>
#include <vector>

template <class Subscriber>
class PublisherImpl {
 public:
  void Subscribe(Subscriber* subscriber) {
    VANDRELLE_ASSERT(subscriber != nullptr);
    VANDRELLE_ASSERT(!IsSubscribed(subscriber));
    m_subscribers.push_back(subscriber);
  }

  void Unsubscribe(Subscriber* subscriber) {
    VANDRELLE_ASSERT(IsSubscribed(subscriber));
    if (m_walking > 0) {
      m_removed.push_back(subscriber);
      return;
    }
    m_subscribers.erase(std::find(m_subscribers.begin(), m_subscribers.end(), subscriber));
  }

  // Subscribed and not unsubscribed during the current walk.
  bool IsSubscribed(const Subscriber* subscriber) const {
    return std::find(m_subscribers.begin(), m_subscribers.end(), subscriber) != m_subscribers.end() &&
           std::find(m_removed.begin(), m_removed.end(), subscriber) == m_removed.end();
  }

  // Calls fn(subscriber) on every subscriber that is not unsubscribed before its turn.
  template <class Fn>
  void ForEachSubscriber(Fn&& fn) {
    WalkScope scope(*this);
    const std::size_t count = m_subscribers.size();
    for (std::size_t i = 0; i < count; ++i) {
      Subscriber* subscriber = m_subscribers[i];
      if (std::find(m_removed.begin(), m_removed.end(), subscriber) == m_removed.end()) fn(subscriber);
    }
  }

  int NumSubscribers() const { return static_cast<int>(m_subscribers.size() - m_removed.size()); }

 private:
  std::vector<Subscriber*> m_subscribers;
  // Counts nested walks; the outermost one erases the subscribers removed meanwhile,
  // also when a notification throws.
  class WalkScope {
   public:
    explicit WalkScope(PublisherImpl& publisher) : m_publisher(publisher) { ++m_publisher.m_walking; }
    ~WalkScope() {
      if (--m_publisher.m_walking > 0) return;
      for (Subscriber* removed : m_publisher.m_removed) {
        const auto it = std::find(m_publisher.m_subscribers.begin(), m_publisher.m_subscribers.end(), removed);
        VANDRELLE_ASSERT(it != m_publisher.m_subscribers.end());
        m_publisher.m_subscribers.erase(it);
      }
      m_publisher.m_removed.clear();
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

   private:
    PublisherImpl& m_publisher;
  };

  int m_walking = 0;
  std::vector<Subscriber*> m_removed;
};
