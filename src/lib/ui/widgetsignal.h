#pragma once
// UI::WidgetSignal<void(Args...)>: the signal of a widget, a boost::signals2
// signal for the frame-loop thread (no mutex) whose slots are std::function
// objects, as the connectors take them. Its connections are
// boost::signals2::connection.
//
// Slots run in connection order; a slot connected while the signal emits is
// first called by the next emission, and a slot cut during an emission is not
// called later in it. A dropped connection object leaves its slot connected for
// the signal's life (scoped_connection cuts it with its own end).
//
// What it adds to boost::signals2::signal: a slot may destroy the object that
// holds the signal. The running slot then stays alive until it returns, the
// slots after it are not called, and the emission ends (Boost's own signal would
// go on calling them, and end on its freed implementation). Destroying the
// signal releases every slot, and what it holds, apart from a running one.

#include <boost/function.hpp>
#include <boost/signals2/dummy_mutex.hpp>
#include <boost/signals2/signal.hpp>

#include <functional>
#include <utility>

namespace UI {

template <class Signature>
class WidgetSignal;

template <class... Args>
class WidgetSignal<void(Args...)>
    : public boost::signals2::signal<void(Args...), boost::signals2::optional_last_value<void>, int, std::less<int>,
                                     std::function<void(Args...)>,
                                     boost::function<void(const boost::signals2::connection&, Args...)>,
                                     boost::signals2::dummy_mutex> {
 public:
  WidgetSignal() = default;
  ~WidgetSignal() override { this->disconnect_all_slots(); }

  void operator()(Args... args) const {
    // Held, so that the emission may outlive this signal.
    const boost::shared_ptr<void> impl = this->lock_pimpl();
    Base::operator()(std::forward<Args>(args)...);
  }

 private:
  using Base = typename WidgetSignal::signal;
};

}  // namespace UI
