#include "ui/errorreport.h"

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

}  // namespace UI
