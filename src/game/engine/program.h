#pragma once
// engine::Program: a linked shader program with caches of its attribute and
// uniform locations.
//
// The caches are keyed by the address of the name, not its text: callers pass
// string literals (or strings that live as long as the program), and GL is asked
// once per name pointer; the same text at two addresses is two entries with one
// location. A uniform the program lacks is -1 (GL ignores uploads to it); an
// attribute it lacks is an assertion failure unless it is asked for as optional.

#include "lib/gl/shader.h"

#include "lib/util/address_map.h"

#include <cstdint>

namespace engine {

class Program {
 public:
  explicit Program(GL::ProgramPtr program);

  GLint GetUniformLocation(const char* name) {
    const GLint* location = m_uniforms.Find(name);
    return location != nullptr ? *location : GetAndStoreUniformLocation(name);
  }
  // The location of arrayName + "[" + index + "]." + member.
  GLint GetUniformLocation(const char* arrayName, int index, const char* member) {
    const UniformArrayKey key{member, index, arrayName};
    const GLint* location = m_arrayUniforms.Find(key);
    return location != nullptr ? *location : GetAndStoreUniformLocation(key);
  }
  GLint GetAttribLocation(const char* name, bool optional = false) {
    const GLint* location = m_attributes.Find(name);
    return location != nullptr ? *location : GetAndStoreAttribLocation(name, optional);
  }

  // The GL name, for glUseProgram.
  GLuint GetId() const { return *m_program; }
  // Forgets every location (after a relink).
  void ClearCaches();

  struct UniformArrayKey {
    const char* member = nullptr;
    int index = 0;
    const char* arrayName = nullptr;
    bool operator==(const UniformArrayKey& other) const {
      return member == other.member && index == other.index && arrayName == other.arrayName;
    }
  };

 private:
  // The three fields folded into 64 bits.
  struct UniformArrayKeyBits {
    std::uint64_t operator()(const UniformArrayKey& key) const {
      const PointerBits bits;
      return bits(key.member) ^ (bits(key.arrayName) << 17) ^ static_cast<std::uint64_t>(key.index) * 0x100000001b3;
    }
  };

  GLint GetAndStoreUniformLocation(const char* name);
  GLint GetAndStoreUniformLocation(const UniformArrayKey& key);
  GLint GetAndStoreAttribLocation(const char* name, bool optional);

  GL::ProgramPtr m_program;
  AddressMap<const char*, GLint, PointerBits> m_uniforms;
  AddressMap<UniformArrayKey, GLint, UniformArrayKeyBits> m_arrayUniforms;
  AddressMap<const char*, GLint, PointerBits> m_attributes;
};

}  // namespace engine
