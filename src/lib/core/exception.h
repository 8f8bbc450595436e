#pragma once
// The error model of the system.
//
// Every error the system raises derives from `Exception`. The text of an error
// never lives in what(): it travels as tagged error information (a message, a
// file name, the Lua key path, a GL info log). Copies of an exception share one
// tag container, so a tag added while the error propagates is seen by every copy.
//
// Raise with the location so the exception can be copied into an exception_ptr:
//     BOOST_THROW_EXCEPTION(ConfigException() << error_infos::ErrorMessage("..."));
//
// Readers that descend into nested Lua tables append the key they were reading to
// the key path and rethrow (ReadAtKey and AppendKeyPath below), so the path holds the
// innermost key first.

#include "lib/core/assert.h"

#include <boost/exception/exception.hpp>
#include <boost/exception/error_info.hpp>
#include <boost/exception/get_error_info.hpp>
#include <boost/exception/info.hpp>
#include <boost/throw_exception.hpp>

#include <exception>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace error_infos {
struct tag_error_message;
typedef boost::error_info<tag_error_message, std::string> ErrorMessage;

struct tag_key_path_string;
typedef boost::error_info<tag_key_path_string, std::vector<std::string>> KeyPath;

namespace io {
struct tag_file_name;
typedef boost::error_info<tag_file_name, std::string> FileName;
}  // namespace io

namespace gl {
struct tag_info_log;
typedef boost::error_info<tag_info_log, std::string> InfoLog;
}  // namespace gl
}  // namespace error_infos

struct Exception : virtual std::exception, virtual boost::exception {};

// Raised by the converter vocabulary ("Wrong data type (...", "Required key not found: ...").
struct ConversionException : Exception {};
// Raised by string-to-enum converters for a text that is not in the enumeration.
struct ConfigException : Exception {};

namespace io {
struct IOException : Exception {};
// A whole file could not be opened; carries the file name.
struct OpenException : IOException {};
// A directory to list does not exist; carries the file name.
struct FileNotFoundException : IOException {};
}  // namespace io

// The value of tag ErrorInfo in e; attaches a default-constructed value first when
// e has none. The pointer stays valid for as long as e lives.
template <class ErrorInfo>
typename ErrorInfo::value_type* GetOrAddErrorInfo(boost::exception& e);

// Appends key to the key path of e (innermost key first as the error travels out).
void AppendKeyPath(boost::exception& e, const std::string& key);

// Runs read(); an Exception escaping it gets key appended to its key path and is
// rethrown as the same object.
template <class F>
decltype(auto) ReadAtKey(const std::string& key, F&& read) {
  try {
    return read();
  } catch (Exception& e) {
    AppendKeyPath(e, key);
    throw;
  }
}

// "Exception type: <type>\nWhat: <what()>\n"
std::string DescribeException(const std::exception& e);
// "Exception type: <type>\n" followed by the output of every registered printer.
std::string DescribeBoostException(const boost::exception& e);
// "unknown exception\n"
std::string DescribeUnknownException();
// The error for a user who edited the value: its key path, outermost key first and
// joined by ".", then ": " and the message (what() without one); only the message
// without a key path. "params.map_albedo.magFilter: invalid texture filter: X"
std::string DescribeErrorAtKeyPath(const Exception& e);

using ExceptionPrinter = std::function<void(const boost::exception&, std::ostream&)>;
void RegisterExceptionPrinter(ExceptionPrinter printer);

// Inside a handler: the exception library's verbose diagnostic information of the
// exception being handled (throw location, dynamic type, what(), every tag).
std::string CurrentExceptionDiagnosticText();

// ---------------------------------------------------------------------------

template <class ErrorInfo>
typename ErrorInfo::value_type* GetOrAddErrorInfo(boost::exception& e) {
  if (boost::get_error_info<ErrorInfo>(e) == nullptr) {
    e << ErrorInfo(typename ErrorInfo::value_type());
  }
  typename ErrorInfo::value_type* result = boost::get_error_info<ErrorInfo>(e);
  VANDRELLE_ASSERT(result != nullptr);
  return result;
}
