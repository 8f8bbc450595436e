/*
 * Maps key codes to caller-supplied actions and searches entries by typed prefix. Neither function
 * keeps state: the caller owns the selection and applies the result.
 */
#include "lib/ui/navigation.h"

#include "lib/util/lang_util.h"

#include <SDL_keycode.h>

namespace UI {

bool HandleNavigationKey(int key, bool vertical, bool pageable, const NavigationActions& actions) {
  if (key == (vertical ? SDLK_UP : SDLK_LEFT)) {
    actions.previous();
  } else if (key == (vertical ? SDLK_DOWN : SDLK_RIGHT)) {
    actions.next();
  } else if (key == SDLK_UP || key == SDLK_DOWN || key == SDLK_LEFT || key == SDLK_RIGHT) {
    // The other axis: consumed without effect.
  } else if (key == SDLK_PAGEUP || key == SDLK_PAGEDOWN) {
    if (pageable) actions.page(key == SDLK_PAGEDOWN);
  } else if (key == SDLK_HOME) {
    actions.first();
  } else if (key == SDLK_END) {
    actions.last();
  } else {
    return false;
  }
  return true;
}

int FindTypeAhead(int count, int selected, const std::string& typed,
                  const std::function<const std::string*(int position)>& textOf) {
  const int start = selected >= 0 ? selected + 1 : 0;
  // With a selection there is one candidate fewer, so the search stops before wrapping back onto
  // it: count 5 and selected 3 visit 4, 0, 1, 2. A count of 0 never enters the loop, so the modulo
  // cannot divide by zero.
  const int candidates = selected >= 0 ? count - 1 : count;
  for (int n = 0; n < candidates; ++n) {
    const int position = (start + n) % count;
    const std::string* text = textOf(position);
    if (text != nullptr && lang_util::StartsWith(*text, typed, lang_util::GetLocale())) return position;
  }
  return -1;
}

}  // namespace UI
