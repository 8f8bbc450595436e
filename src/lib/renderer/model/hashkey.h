#pragma once
// The hashes of the renderer's keys of several fields (the draw key, the vertex
// array key): from seed 0, each field's hash in field order combined as
//     seed ^= h + 0x9e3779b9 + (seed << 6) + (seed >> 2);
// the hash of a field is 64-bit FNV-1a over its little-endian bytes, folded as
// h ^ (h >> 32). The results are the same on every platform.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace render_util {

// FNV-1a over the sizeof(T) bytes of an integer or pointer, lowest byte first.
template <class T>
std::uint64_t HashField(T value) {
  static_assert(std::is_integral<T>::value || std::is_pointer<T>::value, "an integer or a pointer");
  typedef typename std::conditional<std::is_pointer<T>::value, std::uintptr_t, T>::type Bits;
  typedef typename std::make_unsigned<Bits>::type Unsigned;
  Unsigned bits;
  if constexpr (std::is_pointer<T>::value) {
    bits = reinterpret_cast<std::uintptr_t>(value);
  } else {
    bits = static_cast<Unsigned>(value);
  }
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
    h ^= static_cast<std::uint64_t>((bits >> (8 * i)) & 0xff);
    h *= 0x100000001b3ull;
  }
  return h ^ (h >> 32);
}

inline void HashCombine(std::uint64_t& seed, std::uint64_t h) { seed ^= h + 0x9e3779b9 + (seed << 6) + (seed >> 2); }

// The hash of two fields, first a, then b.
template <class A, class B>
std::size_t HashFields(A a, B b) {
  std::uint64_t seed = 0;
  HashCombine(seed, HashField(a));
  HashCombine(seed, HashField(b));
  return static_cast<std::size_t>(seed);
}

}  // namespace render_util
