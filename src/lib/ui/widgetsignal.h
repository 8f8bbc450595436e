#pragma once
// UI::WidgetSignal<void(Args...)>: the signal of a widget, a boost::signals2
// signal for the frame-loop thread (no mutex) whose slots are std::function
// objects, as the connectors take them. Its connections are
// boost::signals2::connection.
//
// Slots run in connection order, within the groups of Boost's signal when
// connected to one; a slot connected while the signal emits is first called by
// the next emission, and a slot cut during an emission is not called later in
// it. A dropped connection object leaves its slot connected for the signal's
// life (scoped_connection cuts it with its own end).
//
// What it adds to boost::signals2::signal: Boost's signal is made by the first
// connect, since most widget signals never get a slot and a Boost signal costs
// ten allocations; and a slot may destroy the object that holds the signal. The
// running slot then stays alive until it returns, the slots after it are not
// called, and the emission ends (Boost's own signal would go on calling them,
// and end on its freed implementation). Destroying the signal releases every
// slot, and what it holds, apart from a running one.

#include <boost/function.hpp>
#include <boost/signals2/dummy_mutex.hpp>
#include <boost/signals2/signal.hpp>

#include <functional>
#include <memory>
#include <utility>

namespace UI {

template <class Signature>
class WidgetSignal;

template <class... Args>
class WidgetSignal<void(Args...)> {
 public:
  using Slot = std::function<void(Args...)>;
  using Signal = boost::signals2::signal<void(Args...), boost::signals2::optional_last_value<void>, int, std::less<int>,
                                         Slot, boost::function<void(const boost::signals2::connection&, Args...)>,
                                         boost::signals2::dummy_mutex>;

  WidgetSignal() = default;
  ~WidgetSignal() {
    if (m_signal) m_signal->disconnect_all_slots();
  }
  WidgetSignal(const WidgetSignal&) = delete;
  WidgetSignal& operator=(const WidgetSignal&) = delete;

  // At the back of the ungrouped slots.
  boost::signals2::connection connect(Slot slot) { return Get().connect(std::move(slot)); }
  // At the back of the group's slots.
  boost::signals2::connection connect(int group, Slot slot) { return Get().connect(group, std::move(slot)); }

  void operator()(Args... args) const {
    if (!m_signal) return;
    // Held, so that the emission may outlive this object.
    const std::shared_ptr<Signal> signal = m_signal;
    (*signal)(std::forward<Args>(args)...);
  }

 private:
  Signal& Get() {
    if (!m_signal) m_signal = std::make_shared<Signal>();
    return *m_signal;
  }

  std::shared_ptr<Signal> m_signal;
};

}  // namespace UI
