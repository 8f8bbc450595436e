#pragma once
// Text views filled from marked-up text, and plain wrapped text views.
//
// A marked-up text mixes plain runs with tags ([link=target]text[/link]); its
// plain text is wrapped to a width in the view's font, every link is cut into
// one piece per line it covers (the view's link ranges), and a click on any
// piece calls the link function with that link's target. A link with an empty
// text shows what the link-text function gives for its target. A text that does
// not parse is shown as plain wrapped text, tags included, without links.
//
// Widths are unscaled units: the UI scale of the current core applies. An empty
// link while the link-text function is unset, and a link text that comes back
// empty, are assertion failures (the caller's contract).

#include <functional>
#include <string>
#include <vector>

namespace UI {

class CComponent;
class TextView;
class TextureFont;

using LinkFunction = std::function<void(const std::string& target)>;
using LinkTextFunction = std::function<std::string(const std::string& target)>;

// The text wrapped to width (units; -1 is passed on unscaled) in the font, a
// segment measured by the ceiling of its advance. trimmed, when set, receives per
// line the bytes that follow it and belong to no line.
std::vector<std::string> WrapTextLines(const std::string& text, TextureFont* font, int width,
                                       std::vector<int>* trimmed);

// Fills view with the wrapped plain text of markup and its link pieces, and
// connects the view's link clicks to linkFn (for the view's lifetime).
void SetTextViewMarkup(TextView* view, const std::string& markup, int width, LinkFunction linkFn,
                       const LinkTextFunction& linkTextFn);

// A new text view with the style class (when not empty), its style resolved, then
// filled by SetTextViewMarkup.
CComponent* CreateMarkupTextView(const std::string& markup, int width, LinkFunction linkFn,
                                 const LinkTextFunction& linkTextFn, std::string styleClass);
// A new text view with the style class (when not empty) showing text wrapped to
// width, without links.
CComponent* CreateWrappedTextView(const std::string& text, int width, std::string styleClass);

}  // namespace UI
