#pragma once
// How the editor's windows report an error the user must see: "<title>: <what>"
// on standard error and an error box through the dialog seam (message_box).

#include <string>

namespace UI {

void ReportError(const std::string& title, const std::string& what);

}  // namespace UI
