/*
 * Shows an error as text on standard error and as an error box, and builds that text from a caught
 * exception.
 */
#include "ui/errorreport.h"

#include "lib/core/exception.h"
#include "lib/util/message_box.h"

#include <iostream>

namespace UI {

void ReportError(const std::string& title, const std::string& what) {
  std::cerr << title << ": " << what << std::endl;
  message_box::Request request;
  request.kind = message_box::KIND_ERROR;
  request.title = title;
  request.text = what;
  message_box::Show(request);
}

std::string DescribeError(const std::exception& e) {
  const auto* own = dynamic_cast<const Exception*>(&e);
  // An exception outside the Exception family carries no error infos to look up, so its what() is
  // the whole text.
  if (own == nullptr) return e.what();
  const std::string* file = boost::get_error_info<error_infos::io::FileName>(*own);
  return (file != nullptr ? *file + ": " : std::string()) + DescribeErrorAtKeyPath(*own);
}

}  // namespace UI
