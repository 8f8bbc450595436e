/*
 * Checks the exception helpers built on Boost's error tags. ReadAtKey runs a reader and, when a
 * ConversionException passes through, appends its key to the KeyPath tag, so nested calls collect
 * a path from the inside out. The describing functions then turn the type, the tags and that path
 * into text, which these tests compare with exact or partial strings.
 */
#include "lib/core/exception.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using error_infos::KeyPath;

// Raises the error two levels deep when called under another key: "inner" is appended first, then
// the caller's key as the exception travels outward.
void ReadInner() {
  ReadAtKey("inner", [] { BOOST_THROW_EXCEPTION(ConversionException() << error_infos::ErrorMessage("bad")); });
}

TEST(ExceptionTest, KeyPathHoldsInnermostKeyFirst) {
  try {
    ReadAtKey("outer", [] { ReadInner(); });
    FAIL() << "no exception";
  } catch (const ConversionException& e) {
    ASSERT_NE(boost::get_error_info<KeyPath>(e), nullptr);
    EXPECT_EQ(*boost::get_error_info<KeyPath>(e), (std::vector<std::string>{"inner", "outer"}));
    EXPECT_EQ(*boost::get_error_info<error_infos::ErrorMessage>(e), "bad");
  }
}

TEST(ExceptionTest, ReadAtKeyLeavesOtherErrorsAlone) {
  EXPECT_THROW(ReadAtKey("k", [] { throw std::runtime_error("x"); }), std::runtime_error);
}

TEST(ExceptionTest, GetOrAddErrorInfoAttachesAnEmptyPathOnce) {
  ConfigException e;
  std::vector<std::string>* path = GetOrAddErrorInfo<KeyPath>(e);
  ASSERT_NE(path, nullptr);
  EXPECT_TRUE(path->empty());
  path->push_back("a");
  // The same pointer comes back, so the entry pushed above is kept and not replaced by a fresh
  // empty path.
  EXPECT_EQ(GetOrAddErrorInfo<KeyPath>(e), path);
  EXPECT_EQ(boost::get_error_info<KeyPath>(e)->size(), 1u);
}

TEST(ExceptionTest, CopiesShareTheirTags) {
  ConfigException original;
  original << error_infos::ErrorMessage("m");
  ConfigException copy = original;
  copy << error_infos::io::FileName("f.lua");
  // The file name was added to the copy only, yet the original has it: copies of a
  // boost::exception refer to one shared tag store.
  ASSERT_NE(boost::get_error_info<error_infos::io::FileName>(original), nullptr);
  EXPECT_EQ(*boost::get_error_info<error_infos::io::FileName>(original), "f.lua");
}

TEST(ExceptionTest, AttachingATagAgainReplacesIt) {
  ConfigException e;
  e << error_infos::ErrorMessage("one") << error_infos::ErrorMessage("two");
  EXPECT_EQ(*boost::get_error_info<error_infos::ErrorMessage>(e), "two");
}

TEST(ExceptionTest, Descriptions) {
  EXPECT_EQ(DescribeUnknownException(), "unknown exception\n");
  EXPECT_EQ(DescribeException(std::runtime_error("boom")), "Exception type: std::runtime_error\nWhat: boom\n");
  ConfigException e;
  e << error_infos::ErrorMessage("hidden");
  // The message tag is left out of this description; only the type is named.
  EXPECT_EQ(DescribeBoostException(e), "Exception type: ConfigException\n");
}

TEST(ExceptionTest, ErrorAtKeyPathReadsOutermostKeyFirst) {
  try {
    ReadAtKey("outer", [] { ReadInner(); });
  } catch (const ConversionException& e) {
    // The stored order inner, outer is reversed for reading.
    EXPECT_EQ(DescribeErrorAtKeyPath(e), "outer.inner: bad");
  }
  ConversionException onlyMessage;
  onlyMessage << error_infos::ErrorMessage("bad");
  EXPECT_EQ(DescribeErrorAtKeyPath(onlyMessage), "bad");
  ConversionException onlyPath;
  AppendKeyPath(onlyPath, "k");
  // Without a message tag the text after the path falls back to what().
  EXPECT_EQ(DescribeErrorAtKeyPath(onlyPath), std::string("k: ") + onlyPath.what());
}

TEST(ExceptionTest, DescriptionNamesTheRaisedTypeNotItsThrowWrapper) {
  try {
    BOOST_THROW_EXCEPTION(ConfigException() << error_infos::ErrorMessage("m"));
  } catch (const boost::exception& e) {
    // BOOST_THROW_EXCEPTION throws a type derived from the given one, so the plain dynamic type
    // name would show the wrapper.
    EXPECT_EQ(DescribeBoostException(e), "Exception type: ConfigException\n");
  }
  try {
    BOOST_THROW_EXCEPTION(io::OpenException());
  } catch (const std::exception& e) {
    // 34 is the length of the expected line: 16 for "Exception type: ", 17 for the type name and 1
    // for the line break.
    EXPECT_EQ(DescribeException(e).substr(0, 34), "Exception type: io::OpenException\n");
  }
}

TEST(ExceptionTest, DiagnosticTextShowsLocationTypeAndTags) {
  try {
    BOOST_THROW_EXCEPTION(io::OpenException() << error_infos::io::FileName("res/x.lua"));
  } catch (...) {
    // Works on the exception being handled, so it has to be called inside the handler.
    std::string text = CurrentExceptionDiagnosticText();
    EXPECT_NE(text.find("exception_test.cpp"), std::string::npos) << text;
    EXPECT_NE(text.find("Dynamic exception type: "), std::string::npos) << text;
    EXPECT_NE(text.find("io::OpenException"), std::string::npos) << text;
    EXPECT_NE(text.find("res/x.lua"), std::string::npos) << text;
  }
}

}  // namespace
