#include "lib/ui/component.h"

#include "lib/renderer/texturemanager.h"
#include "lib/renderer/uirenderer/uirenderer.h"

// Drawing a component: its frame image, background and borders, then its
// content and children inside its content rectangle; and the texture references
// of the style images of its current state.

namespace UI {

namespace {

const std::string& ImageName(const NinePatch* patch) {
  static const std::string s_none;
  return patch != nullptr ? patch->image : s_none;
}

}  // namespace

void CComponent::FollowImage(std::string Rare::*field, const NinePatch* image) {
  const std::string& name = ImageName(image);
  TextureManager* textures = GetTextureManager();
  if (name == RareText(field) || textures == nullptr) return;
  std::string& ref = GetRare().*field;
  if (!ref.empty()) textures->RemoveRef(MakeStyleTextureDesc(ref));
  ref = name;
  if (!ref.empty()) textures->AddRef(MakeStyleTextureDesc(ref));
}

void CComponent::Render(UIRenderer* renderer) {
  // Outside the clip nothing of it would be drawn: skipped before its style is
  // read, so that long lists cost little beyond what they show.
  if (!renderer->CheckClip(m_geometry)) return;
  Validate();
  const ComputedStyle s = GetScaledStyle();
  FollowImage(&Rare::backgroundImageRef, s.backgroundImage);
  FollowImage(&Rare::frameImageRef, s.frameImage);
  const std::string& frameImageRef = GetFrameImageRef();
  const std::string& backgroundImageRef = GetBackgroundImageRef();
  TextureManager* textures = GetTextureManager();

  renderer->PushClip();
  if (renderer->IntersectClip(m_geometry)) {
    const int top = s.borderWidths[0];
    const int right = s.borderWidths[1];
    const int bottom = s.borderWidths[2];
    const int left = s.borderWidths[3];
    const int x = m_rect.x;
    const int y = m_rect.y;
    const int w = m_rect.width;
    const int h = m_rect.height;
    const CRect inner(x + left, y + top, w - left - right, h - top - bottom);

    if (!frameImageRef.empty()) {
      const auto& e = s.frameExtents;
      const CRect frame(x - e[3], y - e[0], w + e[3] + e[1], h + e[0] + e[2]);
      renderer->SetClipEnabled(false);
      renderer->DrawNinePatch(textures->Get(MakeStyleTextureDesc(frameImageRef)), frame, *s.frameImage,
                              CVec4f(1.0f, 1.0f, 1.0f, 1.0f));
      renderer->SetClipEnabled(true);
    }
    if (!backgroundImageRef.empty()) {
      renderer->DrawNinePatch(textures->Get(MakeStyleTextureDesc(backgroundImageRef)), inner, *s.backgroundImage,
                              s.backgroundColor);
    } else if (s.backgroundColor.w == 1.0f) {
      if (top > 0 || right > 0 || bottom > 0 || left > 0) {
        renderer->FillRect(s.borderColor, CVec2i(x, y), CVec2i(x + w, y + h));
      }
      renderer->FillRect(s.backgroundColor, CVec2i(inner.x, inner.y),
                         CVec2i(inner.x + inner.width, inner.y + inner.height));
    } else {
      if (top > 0) renderer->FillRect(s.borderColor, CVec2i(x, y), CVec2i(x + w, y + top));
      if (right > 0) renderer->FillRect(s.borderColor, CVec2i(x + w - right, y + top), CVec2i(x + w, y + h - bottom));
      if (bottom > 0) renderer->FillRect(s.borderColor, CVec2i(x, y + h - bottom), CVec2i(x + w, y + h));
      if (left > 0) renderer->FillRect(s.borderColor, CVec2i(x, y + top), CVec2i(x + left, y + h - bottom));
      if (s.backgroundColor.w > 0.0f) {
        renderer->FillRect(s.backgroundColor, CVec2i(inner.x, inner.y),
                           CVec2i(inner.x + inner.width, inner.y + inner.height));
      }
    }

    renderer->PushClip();
    if (renderer->IntersectClip(m_contentRect)) {
      DoRender(renderer);
      bool drewChildren = false;
      for (std::size_t i = 0; i < m_children.size(); ++i) {
        CComponent* child = m_children[i];
        if (!child->m_visible) continue;
        child->Render(renderer);
        drewChildren = true;
      }
      // A child's clip leaves the scissor box behind; the overlay draws in this
      // component's content rectangle again.
      if (drewChildren) renderer->ApplyClip();
      DoRenderOverlay(renderer);
    }
    renderer->PopClip();
  }
  renderer->PopClip();
}

}  // namespace UI
