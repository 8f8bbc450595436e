/*
 * Turns exceptions into text and extends the key path they carry. Descriptions start from the
 * dynamic type's readable name, and for boost exceptions the registered printers add their output
 * in order of registration. The key path is collected from the inside out and reversed only when
 * it is shown.
 */
#include "lib/core/exception.h"

#include <boost/core/demangle.hpp>
#include <boost/exception/diagnostic_information.hpp>

#include <sstream>
#include <typeinfo>

namespace {
// A local static is built on first use, so a printer can be registered even during static
// initialisation.
std::vector<ExceptionPrinter>& Printers() {
  static std::vector<ExceptionPrinter> printers;
  return printers;
}
// The readable name of an exception's dynamic type. Exceptions raised with their
// throw location arrive wrapped in boost::wrapexcept<T>; the name is T's.
std::string DynamicTypeName(const std::type_info& type) {
  const std::string wrapper = "boost::wrapexcept<";
  std::string name = boost::core::demangle(type.name());
  // For boost::wrapexcept<ConfigException> this drops the 18-character prefix and the closing
  // bracket, leaving ConfigException.
  if (name.compare(0, wrapper.size(), wrapper) == 0 && name.back() == '>') {
    name = name.substr(wrapper.size(), name.size() - wrapper.size() - 1);
  }
  return name;
}

}  // namespace

void AppendKeyPath(boost::exception& e, const std::string& key) {
  GetOrAddErrorInfo<error_infos::KeyPath>(e)->push_back(key);
}

std::string DescribeException(const std::exception& e) {
  return "Exception type: " + DynamicTypeName(typeid(e)) + "\n" + "What: " + e.what() + "\n";
}

std::string DescribeBoostException(const boost::exception& e) {
  std::ostringstream out;
  out << "Exception type: " << DynamicTypeName(typeid(e)) << "\n";
  for (const ExceptionPrinter& printer : Printers()) printer(e, out);
  return out.str();
}

std::string DescribeUnknownException() { return "unknown exception\n"; }

std::string DescribeErrorAtKeyPath(const Exception& e) {
  std::string path;
  if (const std::vector<std::string>* keys = boost::get_error_info<error_infos::KeyPath>(e)) {
    // Keys stored as magFilter, map_albedo are walked backwards into map_albedo.magFilter; the
    // first one added gets no dot.
    for (auto it = keys->rbegin(); it != keys->rend(); ++it) path += (path.empty() ? "" : ".") + *it;
  }
  const std::string* message = boost::get_error_info<error_infos::ErrorMessage>(e);
  const std::string what = message != nullptr ? *message : e.what();
  return path.empty() ? what : path + ": " + what;
}

void RegisterExceptionPrinter(ExceptionPrinter printer) { Printers().push_back(std::move(printer)); }

std::string CurrentExceptionDiagnosticText() { return boost::current_exception_diagnostic_information(true); }
