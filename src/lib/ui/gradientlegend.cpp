/*
 * Sizes and draws a colour scale. The constructor measures the labels to set a size hint, and
 * DoRender then packs the content origin, font and line colour into a Bar for the horizontal or
 * the vertical routine. Both routines draw in the same order: a triangle strip for the colours,
 * the frame, the ticks, then the labels. Strip, ticks and labels take their positions from the
 * same lambdas, so they stay lined up; a change of spacing belongs there.
 */
#include "lib/ui/gradientlegend.h"

#include "lib/core/assert.h"
#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/ui_util.h"

#include <algorithm>

namespace UI {

namespace {

CVec4f Average(const CVec4f& a, const CVec4f& b) { return 0.5f * (a + b); }

void AddVertex(UIRenderer* renderer, const CVec2i& position, const CVec4f& colour) {
  renderer->Vertex(position);
  renderer->Color(colour);
}

// The points in one colour (the frame and the ticks).
void DrawLines(UIRenderer* renderer, const CVec4f& colour, UIRenderer::PrimitiveMode mode,
               const std::vector<CVec2i>& points) {
  renderer->BeginPrimitives();
  for (const CVec2i& point : points) AddVertex(renderer, point, colour);
  renderer->DrawPrimitives(mode);
}

}  // namespace

GradientLegend::GradientLegend(const std::vector<CVec4f>& colors, const std::vector<std::string>& labels,
                               bool horizontal, bool stepped, CVec2i barSize)
    : CComponent("GradientLegend", ""),
      m_colors(colors),
      m_labels(labels),
      m_horizontal(horizontal),
      m_stepped(stepped),
      m_barSize(barSize) {
  // The drawing loops run over the colour count and index the labels with it, so the two lists
  // must be equally long.
  VANDRELLE_ASSERT(m_colors.size() == m_labels.size());
  // The columns are the bar's length over the number of colours less one.
  VANDRELLE_ASSERT(m_colors.size() >= 2);
  UpdateStyle();
  TextureFont* font = GetFont(this);
  const int lh = GetFontHeight(font);
  if (m_horizontal) {
    // The end labels are centred on the bar's ends and stick out by up to half their width, hence
    // the margin on both sides. A 200 by 10 bar with end labels 30 and 41 wide and a 14 pixel font
    // gets 200 + 2 * 20 by 10 + 14 + 6, which is 240 by 30. Inner labels are not counted.
    SetScaledSizeHint(CVec2i(m_barSize.x + 2 * GetHalfLabelWidth(font), m_barSize.y + lh + 6));
  } else {
    int widest = 0;
    for (const std::string& label : m_labels) widest = std::max(widest, GetTextWidth(label, font));
    // The labels share one left edge here, so the widest sets the width. The extra line of height
    // is half a line above and half below, for the labels centred on the bar's ends.
    SetScaledSizeHint(CVec2i(widest + m_barSize.x + 6, lh + m_barSize.y));
  }
}

GradientLegend::~GradientLegend() = default;

int GradientLegend::GetHalfLabelWidth(TextureFont* font) const {
  return std::max(GetTextWidth(m_labels.front(), font) / 2, GetTextWidth(m_labels.back(), font) / 2);
}

void GradientLegend::DoRender(UIRenderer* renderer) {
  const CRect& content = GetContentRect();
  const Bar bar{renderer,    GetFont(this), GetStyle().tertiaryColor,         content.x, content.y,
                m_barSize.x, m_barSize.y,   static_cast<int>(m_colors.size())};
  if (m_horizontal) {
    RenderHorizontal(bar);
  } else {
    RenderVertical(bar);
  }
  // Both routines leave the line width at 2.
  renderer->SetLineWidth(1.0f);
}

void GradientLegend::RenderHorizontal(const Bar& b) {
  const int half = GetHalfLabelWidth(b.font);
  const float s = static_cast<float>(b.w) / static_cast<float>(b.n - 1);
  // Multiplying first and truncating last keeps rounding from adding up. With w = 100 and n = 9, s
  // is 12.5 and the columns fall at 0, 12, 25, 37 and so on to 100, all moved right by half.
  const auto column = [&](int i) { return static_cast<int>(static_cast<float>(i) * s) + half; };

  b.renderer->BeginPrimitives();
  if (!m_stepped) {
    for (int i = 0; i < b.n; ++i) {
      AddVertex(b.renderer, CVec2i(b.cx + column(i), b.cy + b.h), m_colors[i]);
      AddVertex(b.renderer, CVec2i(b.cx + column(i), b.cy), m_colors[i]);
    }
  } else {
    // n colours give n - 1 bands. An inner column is emitted twice, once in the colour of the band
    // it ends and once in that of the band it starts; the triangles between the two copies have no
    // width, so the colour changes sharply.
    for (int i = 0; i + 1 < b.n; ++i) {
      const CVec4f k = Average(m_colors[i], m_colors[i + 1]);
      for (const int x : {b.cx + column(i), b.cx + column(i + 1)}) {
        AddVertex(b.renderer, CVec2i(x, b.cy + b.h), k);
        AddVertex(b.renderer, CVec2i(x, b.cy), k);
      }
    }
  }
  b.renderer->DrawPrimitives(UIRenderer::TRIANGLE_STRIP);
  b.renderer->SetLineWidth(2.0f);

  const int left = b.cx + half;
  DrawLines(b.renderer, b.lineColour, UIRenderer::LINE_LOOP,
            {CVec2i(left, b.cy), CVec2i(left + b.w, b.cy), CVec2i(left + b.w, b.cy + b.h), CVec2i(left, b.cy + b.h)});
  std::vector<CVec2i> ticks;
  for (int i = 0; i < b.n; ++i) {
    if (m_labels[i].empty()) continue;
    ticks.emplace_back(b.cx + column(i), b.cy + b.h);
    ticks.emplace_back(b.cx + column(i), b.cy + b.h + 2);
  }
  DrawLines(b.renderer, b.lineColour, UIRenderer::LINES, ticks);

  for (int i = 0; i < b.n; ++i) {
    // Unlike the vertices, the text position leaves out b.cx and b.cy, because it is passed
    // relative to this component. The margin inside column(i) keeps the first label from starting
    // left of 0.
    DrawComponentText(b.renderer, m_labels[i], column(i) - GetTextWidth(m_labels[i], b.font) / 2, b.h + 6, this);
  }
}

void GradientLegend::RenderVertical(const Bar& b) {
  // Half a line of text: the bar starts this far down so that the top label can be centred on row
  // 0.
  const int e = GetFontHeight(b.font) / 2;
  const float s = static_cast<float>(b.h) / static_cast<float>(b.n - 1);
  // Rows counted from the top; row i shows colour and label n - 1 - i.
  const auto offset = [&](int i) { return static_cast<int>(static_cast<float>(i) * s); };
  const auto row = [&](int i) { return b.cy + offset(i) + e; };
  // With n = 5, row 0 takes entry 4 and row 4 takes entry 0.
  const auto colour = [&](int i) { return m_colors[static_cast<std::size_t>(b.n - 1 - i)]; };
  const auto label = [&](int i) { return m_labels[static_cast<std::size_t>(b.n - 1 - i)]; };

  b.renderer->BeginPrimitives();
  if (!m_stepped) {
    for (int i = 0; i < b.n; ++i) {
      AddVertex(b.renderer, CVec2i(b.cx, row(i)), colour(i));
      AddVertex(b.renderer, CVec2i(b.cx + b.w, row(i)), colour(i));
    }
  } else {
    for (int i = 0; i + 1 < b.n; ++i) {
      const CVec4f k = Average(colour(i), colour(i + 1));
      // Inner rows are emitted twice, as the columns are in the horizontal form, to keep the bands
      // flat.
      for (const int y : {row(i), row(i + 1)}) {
        AddVertex(b.renderer, CVec2i(b.cx, y), k);
        AddVertex(b.renderer, CVec2i(b.cx + b.w, y), k);
      }
    }
  }
  b.renderer->DrawPrimitives(UIRenderer::TRIANGLE_STRIP);
  b.renderer->SetLineWidth(2.0f);

  const int top = b.cy + e;
  DrawLines(b.renderer, b.lineColour, UIRenderer::LINE_LOOP,
            {CVec2i(b.cx, top), CVec2i(b.cx + b.w, top), CVec2i(b.cx + b.w, top + b.h), CVec2i(b.cx, top + b.h)});
  std::vector<CVec2i> ticks;
  for (int i = 0; i < b.n; ++i) {
    if (label(i).empty()) continue;
    ticks.emplace_back(b.cx + b.w, row(i));
    ticks.emplace_back(b.cx + b.w + 2, row(i));
  }
  DrawLines(b.renderer, b.lineColour, UIRenderer::LINES, ticks);

  // The text's top is at offset(i), without e, which puts its middle at offset(i) + e, the height
  // of the tick.
  for (int i = 0; i < b.n; ++i) DrawComponentText(b.renderer, label(i), b.w + 6, offset(i), this);
}

}  // namespace UI
