#pragma once
// What a reader of the converter vocabulary raised: the exception's kind, message
// and key path, for comparing in one expectation.

#include "lib/core/exception.h"
#include "lib/lua/error_handling.h"
#include "lib/model/io/converter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace conversion_failure {

struct Failure {
  std::string kind;  // "none", "ConversionException", "ConfigException", "LuaException"
  std::string message;
  std::vector<std::string> keyPath;
};

inline Failure Capture(const std::function<void()>& run) {
  auto describe = [](const char* kind, const Exception& e) {
    Failure f{kind, "", {}};
    if (auto* m = boost::get_error_info<error_infos::ErrorMessage>(e)) f.message = *m;
    if (auto* p = boost::get_error_info<error_infos::KeyPath>(e)) f.keyPath = *p;
    return f;
  };
  try {
    run();
  } catch (const ConversionException& e) {
    return describe("ConversionException", e);
  } catch (const ConfigException& e) {
    return describe("ConfigException", e);
  } catch (const lua::LuaException& e) {
    return describe("LuaException", e);
  }
  return Failure{"none", "", {}};
}

inline void ExpectFailure(const Failure& f, const std::string& kind, const std::string& message,
                          const std::vector<std::string>& keyPath = {}) {
  EXPECT_EQ(f.kind, kind);
  EXPECT_EQ(f.message, message);
  EXPECT_EQ(f.keyPath, keyPath);
}

// Sets the template mode for one scope.
class TemplateMode {
 public:
  TemplateMode() { s_templateMode = true; }
  ~TemplateMode() { s_templateMode = false; }
  TemplateMode(const TemplateMode&) = delete;
  TemplateMode& operator=(const TemplateMode&) = delete;
};

}  // namespace conversion_failure
