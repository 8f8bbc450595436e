#pragma once
// The one seam through which the system shows modal dialogs.
//
// Every dialog (error boxes, the invalid UTF-8 warning, ...) is described as a
// MessageBoxRequest and handed to the current presenter. The default presenter
// shows an SDL message box without parent window; tests install their own so
// that nothing ever blocks on a modal box.

#include <functional>
#include <string>
#include <vector>

namespace message_box {

enum Kind { KIND_ERROR = 0, KIND_WARNING = 1, KIND_INFORMATION = 2 };

struct Button {
  int id = 0;
  std::string text;
  bool returnKeyDefault = false;
  bool escapeKeyDefault = false;
};

struct Request {
  int kind = KIND_ERROR;  // any other value: a box without icon
  std::string title;
  std::string text;
  std::vector<Button> buttons;  // empty: a simple box with one OK button
};

struct Answer {
  int result = -1;    // the window system's result code, 0 when the box was shown
  int buttonId = -1;  // the pressed button's id, -1 when none
};

using Presenter = std::function<Answer(const Request&)>;

// Shows request through the current presenter.
Answer Show(const Request& request);

// Replaces the presenter and returns the previous one; an empty presenter
// restores the SDL one.
Presenter SetPresenter(Presenter presenter);

}  // namespace message_box
