#pragma once
// A ceiling on the memory that operator new hands out, for tests of what a
// reader takes from memory when a file lies about its size.
//
// While an AllocationCeiling lives, new throws std::bad_alloc (nothrow new gives
// null) for a block that would bring the bytes held through new beyond the
// ceiling, as it would under an address-space limit. An address-space limit
// (RLIMIT_AS) cannot stand in for it: AddressSanitizer reserves terabytes of
// address space at start-up, and its own operator new aborts instead of throwing.
// Memory that the GL driver or C code takes with malloc is not counted.
//
// A program that links this library has its global operator new and delete
// replaced (over malloc and free, which the sanitizers still watch); keep it to a
// test program of its own.

#include <cstddef>

namespace test_support {

class AllocationCeiling {
 public:
  // At most bytesMore bytes more than are held now.
  explicit AllocationCeiling(std::size_t bytesMore);
  ~AllocationCeiling();
  AllocationCeiling(const AllocationCeiling&) = delete;
  AllocationCeiling& operator=(const AllocationCeiling&) = delete;

  // The most bytes held at once above what was held when the ceiling (or the
  // last ResetPeak) began.
  std::size_t Peak() const;
  void ResetPeak();

 private:
  std::size_t m_base;
};

}  // namespace test_support
