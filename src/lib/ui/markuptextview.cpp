/*
 * Turns a string into wrapped lines plus clickable ranges and hands both to a TextView. Markup is
 * parsed first, empty links get their text next, and only then is the text wrapped, because line
 * breaks depend on the final text. Link positions, which count bytes in the whole plain text, are
 * then translated into positions within single lines. Text that fails to parse takes a shorter
 * path that wraps it as it stands.
 */
#include "lib/ui/markuptextview.h"

#include "lib/core/assert.h"
#include "lib/renderer/uirenderer/texturefont.h"
#include "lib/ui/core.h"
#include "lib/ui/textview.h"
#include "lib/ui/ui_util.h"
#include "lib/util/lang_util.h"
#include "lib/util/markup.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

// The view of a new marked-up or wrapped text: empty, styled for its font.
TextView* MakeStyledView(const std::string& styleClass) {
  auto* view = new TextView("");
  if (!styleClass.empty()) view->AddStyleClass(styleClass);
  // The callers measure with the view's font straight after this, so the style has to be resolved
  // before the view is returned.
  view->UpdateStyle();
  return view;
}

// Every link gets a text: an empty one takes the link-text function's answer,
// inserted into the plain text, and moves the later links by its length.
void FillEmptyLinks(MarkupText& markup, const LinkTextFunction& linkTextFn) {
  for (std::size_t i = 0; i < markup.links.size(); ++i) {
    MarkupLink& link = markup.links[i];
    if (link.length >= 1) continue;
    VANDRELLE_ASSERT(linkTextFn);
    const std::string name = linkTextFn(link.target);
    VANDRELLE_ASSERT(!name.empty());
    link.length = static_cast<int>(name.size());
    markup.text.insert(static_cast<std::size_t>(link.start), name);
    // Links are expected in text order. With links at 3 (empty) and 5, inserting a three-byte name
    // at 3 moves the second link to 8.
    for (std::size_t j = i + 1; j < markup.links.size(); ++j) markup.links[j].start += link.length;
  }
}

}  // namespace

std::vector<std::string> WrapTextLines(const std::string& text, TextureFont* font, int width,
                                       std::vector<int>* trimmed) {
  const int w = width == -1 ? -1 : ScaleToPixels(static_cast<float>(width) * CCore::GetCurrent()->GetUiScale());
  // Rounding up keeps a segment with a fractional advance from counting as narrower than it is.
  const auto measure = [font](const std::string& t) { return static_cast<int>(std::ceil(font->Advance(t))); };
  std::vector<int> local;
  return lang_util::Wrap(text, w, measure, trimmed != nullptr ? *trimmed : local, lang_util::GetLocale());
}

void SetTextViewMarkup(TextView* view, const std::string& markup, int width, LinkFunction linkFn,
                       const LinkTextFunction& linkTextFn) {
  MarkupText parsed;
  if (!ParseMarkup(markup, &parsed)) {
    // This path returns before any click handler is connected, so linkFn is never called for such
    // a text.
    view->SetTextLines(WrapTextLines(markup, GetFont(view), width, nullptr), {});
    return;
  }
  FillEmptyLinks(parsed, linkTextFn);

  std::vector<int> trimmed;
  const std::vector<std::string> lines = WrapTextLines(parsed.text, GetFont(view), width, &trimmed);
  // The byte offset in the plain text at which each line begins, counting the bytes dropped at
  // breaks. "hello world" broken at the space gives 0 and 6: five bytes of text and one trimmed.
  std::vector<int> lineFrom(lines.size());
  for (std::size_t i = 1; i < lines.size(); ++i) {
    lineFrom[i] = lineFrom[i - 1] + static_cast<int>(lines[i - 1].size()) + trimmed[i - 1];
  }

  TextView::Links links(lines.size());
  std::vector<std::string> linkTargets;
  for (const MarkupLink& link : parsed.links) {
    VANDRELLE_ASSERT(link.start >= 0);
    VANDRELLE_ASSERT(link.length > 0);
    const int end = link.start + link.length;
    // The line before the first one that begins after link.start holds the link's first byte. The
    // end uses lower_bound instead, so a link that stops exactly where a line begins does not
    // reach into that line. With lines at 0 and 6, a link at 3 of length 5 covers both and becomes
    // the pieces (3, 2) and (0, 2).
    const auto it0 = std::upper_bound(lineFrom.begin(), lineFrom.end(), link.start);
    const auto it1 = std::lower_bound(lineFrom.begin(), lineFrom.end(), end);
    VANDRELLE_ASSERT(it0 != lineFrom.begin());
    VANDRELLE_ASSERT(it1 != lineFrom.begin());
    const auto l0 = static_cast<std::size_t>(it0 - lineFrom.begin() - 1);
    const auto l1 = static_cast<std::size_t>(it1 - lineFrom.begin() - 1);
    for (std::size_t l = l0; l <= l1; ++l) {
      const int size = static_cast<int>(lines[l].size());
      // Cut to the line's text: white space that a break dropped is no piece.
      const int start = std::clamp(l == l0 ? link.start - lineFrom[l] : 0, 0, size);
      const int stop = std::clamp(l == l1 ? end - lineFrom[l] : size, 0, size);
      if (stop <= start) continue;
      links[l].emplace_back(start, stop - start);
      // One target is stored per piece, so a link across two lines appears twice; skipped pieces
      // add neither a range nor a target, which keeps the two in step.
      linkTargets.push_back(link.target);
    }
  }

  view->SetTextLines(lines, links);
  // The handler outlives this call, so it takes the function and the targets into its own storage.
  view->ConnectLinkClicked([linkFn = std::move(linkFn), linkTargets = std::move(linkTargets)](int idx) {
    VANDRELLE_ASSERT(idx >= 0 && idx < static_cast<int>(linkTargets.size()));
    linkFn(linkTargets[static_cast<std::size_t>(idx)]);
  });
}

CComponent* CreateMarkupTextView(const std::string& markup, int width, LinkFunction linkFn,
                                 const LinkTextFunction& linkTextFn, std::string styleClass) {
  TextView* view = MakeStyledView(styleClass);
  SetTextViewMarkup(view, markup, width, std::move(linkFn), linkTextFn);
  return view;
}

CComponent* CreateWrappedTextView(const std::string& text, int width, std::string styleClass) {
  TextView* view = MakeStyledView(styleClass);
  view->SetTextLines(WrapTextLines(text, GetFont(view), width, nullptr), {});
  return view;
}

}  // namespace UI
