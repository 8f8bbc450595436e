/*
 * Checks the start-up helpers from outside: narrow and wide paths must convert as UTF-8, and a
 * guarded body must either return normally or end the process with a report on stderr.
 */
#include "ui/startup.h"

#include "lib/core/exception.h"

#include <boost/filesystem/path.hpp>
#include <boost/throw_exception.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

TEST(StartupTest, ThePathLocaleIsUtf8WithoutALocaleInTheEnvironment) {
  // With a UTF-8 locale in the environment the conversions could pass without the installed one.
  for (const char* name : {"LANG", "LC_ALL", "LC_CTYPE", "LANGUAGE"}) unsetenv(name);
  InstallPathLocale();
  // "é" and the Greek "Ω": two-byte UTF-8 sequences of one wide character each.
  const boost::filesystem::path path(std::string("caf\xc3\xa9/\xce\xa9.mdl"));
  EXPECT_EQ(path.wstring(), std::wstring(L"caf\u00e9/\u03a9.mdl"));
  EXPECT_EQ(boost::filesystem::path(std::wstring(L"\u00e9")).string(), "\xc3\xa9");
}

TEST(StartupDeathTest, AnEscapingExceptionIsReportedWithItsDiagnosticAndAborts) {
  // This style runs the test binary anew for the child instead of only forking, which matters once
  // threads exist.
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_DEATH(
      RunGuarded([] { BOOST_THROW_EXCEPTION(ConfigException() << error_infos::ErrorMessage("no game folder")); }),
      "^\nUnhandled exception!\n\n.*ConfigException.*no game folder");
  // Without Boost information the diagnostic still names the type.
  EXPECT_DEATH(RunGuarded([] { throw 42; }), "^\nUnhandled exception!\n\nDynamic exception type: int");
}

TEST(StartupTest, ABodyThatReturnsGoesOn) {
  bool ran = false;
  RunGuarded([&ran] { ran = true; });
  EXPECT_TRUE(ran);
}

}  // namespace
