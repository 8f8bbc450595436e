/*
 * Passes each dialog request to one replaceable function object held for the whole process. It
 * starts out as the SDL implementation, which turns a request into SDL's structures and blocks
 * until the box is closed.
 */
#include "lib/util/message_box.h"

#include <SDL.h>

namespace message_box {
namespace {

Uint32 SdlFlags(int kind) {
  // clang-format off
  switch (kind) {
    case KIND_ERROR: return SDL_MESSAGEBOX_ERROR;
    case KIND_WARNING: return SDL_MESSAGEBOX_WARNING;
    case KIND_INFORMATION: return SDL_MESSAGEBOX_INFORMATION;
    default: return 0;
  }
  // clang-format on
}

Answer ShowWithSdl(const Request& request) {
  Answer answer;
  // The simple box reports no button, so buttonId keeps its -1.
  if (request.buttons.empty()) {
    answer.result =
        SDL_ShowSimpleMessageBox(SdlFlags(request.kind), request.title.c_str(), request.text.c_str(), nullptr);
    return answer;
  }
  std::vector<SDL_MessageBoxButtonData> buttons;
  for (const Button& b : request.buttons) {
    Uint32 flags = 0;
    if (b.returnKeyDefault) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (b.escapeKeyDefault) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    // Only the pointer to the label is stored; request owns the string and outlives the call.
    buttons.push_back(SDL_MessageBoxButtonData{flags, b.id, b.text.c_str()});
  }
  SDL_MessageBoxData data{
      SdlFlags(request.kind), nullptr, request.title.c_str(), request.text.c_str(), static_cast<int>(buttons.size()),
      buttons.data(),         nullptr};
  answer.result = SDL_ShowMessageBox(&data, &answer.buttonId);
  if (answer.result != 0) answer.buttonId = -1;
  return answer;
}

Presenter& Current() {
  static Presenter presenter = ShowWithSdl;
  return presenter;
}

}  // namespace

Answer Show(const Request& request) { return Current()(request); }

Presenter SetPresenter(Presenter presenter) {
  Presenter previous = Current();
  // An empty std::function would throw when Show calls it, hence the fallback.
  Current() = presenter ? std::move(presenter) : Presenter(ShowWithSdl);
  return previous;
}

}  // namespace message_box
