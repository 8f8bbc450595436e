/*
 * Puts the global operator new and delete over malloc and free, keeping a running total of the
 * bytes held and refusing blocks beyond a limit. The replaced forms end in Allocate or Release,
 * which share the atomics s_held, s_peak and s_ceiling. AllocationCeiling sets the limit and the
 * baseline that Peak subtracts.
 */
#include "allocation_ceiling.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

std::atomic<std::size_t> s_held{0};
std::atomic<std::size_t> s_peak{0};
std::atomic<std::size_t> s_ceiling{std::numeric_limits<std::size_t>::max()};

void* Allocate(std::size_t size) {
  for (;;) {
    // Subtracting avoids the overflow that held plus size could have, and the first test keeps the
    // difference from wrapping. With a ceiling of 1000 and 900 held, a block of 200 fails because
    // 900 exceeds 800.
    if (size > s_ceiling.load() || s_held.load() > s_ceiling.load() - size) throw std::bad_alloc();
    void* block = std::malloc(size != 0 ? size : 1);
    if (block != nullptr) {
      const std::size_t held = s_held += malloc_usable_size(block);
      std::size_t peak = s_peak.load();
      // A failed exchange reloads peak, so the loop also ends when another thread has stored a
      // higher one.
      while (held > peak && !s_peak.compare_exchange_weak(peak, held)) {
      }
      return block;
    }
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void* AllocateOrNull(std::size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void Release(void* block) noexcept {
  if (block == nullptr) return;
  // The size must be read while the block is still allocated.
  s_held -= malloc_usable_size(block);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }

namespace test_support {

AllocationCeiling::AllocationCeiling(std::size_t bytesMore) : m_base(s_held.load()) {
  s_peak = m_base;
  s_ceiling = m_base + bytesMore;
}

AllocationCeiling::~AllocationCeiling() { s_ceiling = std::numeric_limits<std::size_t>::max(); }

std::size_t AllocationCeiling::Peak() const { return s_peak.load() - m_base; }

void AllocationCeiling::ResetPeak() {
  // Only the baseline moves; s_ceiling stays where the constructor put it.
  m_base = s_held.load();
  s_peak = m_base;
}

}  // namespace test_support
