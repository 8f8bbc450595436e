#pragma once
// AddressMap: a hash map for the lookups of hot paths whose keys are addresses,
// or small records of addresses and numbers (the location caches of a shader
// program, looked up for every uniform of every draw).
//
// Open addressing in a power-of-two table with linear probing, grown to twice its
// size at half load; a lookup is one multiplication and, mostly, one probe. Keys
// compare with ==; KeyBits(key) gives 64 bits of the key, which a Fibonacci
// multiplication spreads over the table. Insert takes a key that is not there
// yet. Entries are never removed one by one, only all at once (Clear).

#include "lib/core/assert.h"

#include <cstddef>
#include <cstdint>
#include <vector>

template <class Key, class Value, class KeyBits>
class AddressMap {
 public:
  // The value of key, or null.
  const Value* Find(const Key& key) const {
    if (m_slots.empty()) return nullptr;
    for (std::size_t i = Home(key);; i = (i + 1) & (m_slots.size() - 1)) {
      const Slot& slot = m_slots[i];
      if (!slot.used) return nullptr;
      if (slot.key == key) return &slot.value;
    }
  }

  void Insert(const Key& key, const Value& value) {
    VANDRELLE_ASSERT(Find(key) == nullptr);
    if (2 * (m_count + 1) > m_slots.size()) Grow();
    Place(Slot{key, value, true});
    ++m_count;
  }

  void Clear() {
    m_slots.clear();
    m_count = 0;
  }

  std::size_t Size() const { return m_count; }

 private:
  struct Slot {
    Key key;
    Value value;
    bool used;
  };

  std::size_t Home(const Key& key) const {
    return static_cast<std::size_t>((KeyBits()(key) * UINT64_C(0x9E3779B97F4A7C15)) >> m_shift);
  }

  void Place(const Slot& entry) {
    std::size_t i = Home(entry.key);
    while (m_slots[i].used) i = (i + 1) & (m_slots.size() - 1);
    m_slots[i] = entry;
  }

  void Grow() {
    std::vector<Slot> old;
    old.swap(m_slots);
    const std::size_t size = old.empty() ? 16 : 2 * old.size();
    m_slots.assign(size, Slot{Key(), Value(), false});
    m_shift = 64;
    for (std::size_t s = size; s > 1; s /= 2) --m_shift;
    for (const Slot& slot : old) {
      if (slot.used) Place(slot);
    }
  }

  std::vector<Slot> m_slots;
  std::size_t m_count = 0;
  int m_shift = 64;
};

// KeyBits for keys that are pointers.
struct PointerBits {
  template <class T>
  std::uint64_t operator()(const T* pointer) const {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
  }
};
