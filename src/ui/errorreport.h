#pragma once
// How the editor's windows report an error the user must see: "<title>: <what>"
// on standard error and an error box through the dialog seam (message_box).

#include <exception>
#include <string>

namespace UI {

void ReportError(const std::string& title, const std::string& what);

// What a caught error says to the user: for the system's own errors the file
// they name, the key path and the message ("<file>: <key path>: <message>"),
// for others what().
std::string DescribeError(const std::exception& e);

}  // namespace UI
