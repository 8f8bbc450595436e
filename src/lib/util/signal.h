#pragma once
// Signal<void(Args...)> and Connection: a small synchronous signal, light enough
// for headers that every UI file includes.
//
// Connect appends a slot and returns its connection. Emitting calls the slots in
// connection order with the same arguments; a slot connected while the signal
// emits is first called by the next emission. Connection::Disconnect cuts its slot:
// it is not called again, also not later in an emission that is running. Dropping
// a connection object leaves its slot connected for the signal's life.
//
// A slot may disconnect itself or any other slot, connect slots, emit the signal
// again or destroy the object that holds the signal while it is being called: the
// running slot stays alive until it returns, and an emission whose signal was
// destroyed ends after the running slot. Destroying a signal releases every slot
// (and what the slots hold) at once, apart from one that is running at the time,
// which is released when it returns. An exception from a slot leaves the emission.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace signal_detail {

struct StateBase {
  virtual ~StateBase() = default;
  // Erases the cut slots; only while no emission runs.
  virtual void EraseDisconnected() = 0;
  int emitting = 0;
  bool hasDisconnected = false;  // a slot was cut during an emission
};

struct SlotBase {
  bool connected = true;
  std::weak_ptr<StateBase> state;
};

}  // namespace signal_detail

class Connection {
 public:
  Connection() = default;

  // Nothing when already cut, or when the signal is gone.
  void Disconnect() {
    const std::shared_ptr<signal_detail::SlotBase> slot = m_slot.lock();
    if (!slot || !slot->connected) return;
    slot->connected = false;
    const std::shared_ptr<signal_detail::StateBase> state = slot->state.lock();
    if (!state) return;
    if (state->emitting == 0) {
      state->EraseDisconnected();
    } else {
      state->hasDisconnected = true;
    }
  }

  bool IsConnected() const {
    const std::shared_ptr<signal_detail::SlotBase> slot = m_slot.lock();
    return slot && slot->connected;
  }

 private:
  template <class Signature>
  friend class Signal;
  explicit Connection(std::weak_ptr<signal_detail::SlotBase> slot) : m_slot(std::move(slot)) {}

  std::weak_ptr<signal_detail::SlotBase> m_slot;
};

template <class Signature>
class Signal;

template <class... Args>
class Signal<void(Args...)> {
 public:
  using Slot = std::function<void(Args...)>;

  Signal() = default;
  ~Signal() {
    if (m_state) m_state->slots.clear();
  }
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  Connection Connect(Slot slot) {
    if (!m_state) m_state = std::make_shared<State>();
    auto entry = std::make_shared<Entry>();
    entry->function = std::move(slot);
    entry->state = m_state;
    m_state->slots.push_back(entry);
    return Connection(entry);
  }

  void operator()(Args... args) const {
    if (!m_state) return;
    // Held here, so that a slot may destroy the signal.
    const std::shared_ptr<State> state = m_state;
    EmitScope scope(*state);
    const std::size_t count = state->slots.size();
    for (std::size_t i = 0; i < count && i < state->slots.size(); ++i) {
      const std::shared_ptr<Entry> entry = state->slots[i];
      if (entry->connected) entry->function(args...);
    }
  }

  int NumSlots() const {
    if (!m_state) return 0;
    int n = 0;
    for (const auto& entry : m_state->slots) n += entry->connected ? 1 : 0;
    return n;
  }

 private:
  struct Entry : signal_detail::SlotBase {
    Slot function;
  };
  struct State : signal_detail::StateBase {
    void EraseDisconnected() override {
      slots.erase(std::remove_if(slots.begin(), slots.end(), [](const auto& entry) { return !entry->connected; }),
                  slots.end());
      hasDisconnected = false;
    }
    std::vector<std::shared_ptr<Entry>> slots;
  };
  class EmitScope {
   public:
    explicit EmitScope(State& state) : m_state(state) { ++m_state.emitting; }
    ~EmitScope() {
      if (--m_state.emitting == 0 && m_state.hasDisconnected) m_state.EraseDisconnected();
    }
    EmitScope(const EmitScope&) = delete;
    EmitScope& operator=(const EmitScope&) = delete;

   private:
    State& m_state;
  };

  std::shared_ptr<State> m_state;  // made by the first Connect
};
