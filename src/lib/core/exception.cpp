#include "lib/core/exception.h"

#include <boost/core/demangle.hpp>
#include <boost/exception/diagnostic_information.hpp>

#include <sstream>
#include <typeinfo>

namespace {
std::vector<ExceptionPrinter>& Printers() {
  static std::vector<ExceptionPrinter> printers;
  return printers;
}
}  // namespace

void AppendKeyPath(boost::exception& e, const std::string& key) {
  GetOrAddErrorInfo<error_infos::KeyPath>(e)->push_back(key);
}

std::string DescribeException(const std::exception& e) {
  return "Exception type: " + boost::core::demangle(typeid(e).name()) + "\n" + "What: " + e.what() + "\n";
}

std::string DescribeBoostException(const boost::exception& e) {
  std::ostringstream out;
  out << "Exception type: " << boost::core::demangle(typeid(e).name()) << "\n";
  for (const ExceptionPrinter& printer : Printers()) printer(e, out);
  return out.str();
}

std::string DescribeUnknownException() { return "unknown exception\n"; }

void RegisterExceptionPrinter(ExceptionPrinter printer) { Printers().push_back(std::move(printer)); }

std::string CurrentExceptionDiagnosticText() { return boost::current_exception_diagnostic_information(true); }
