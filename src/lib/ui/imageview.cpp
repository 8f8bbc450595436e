/*
 * Draws images into a component's content rectangle: ImageView shows one texture, cropped or tiled
 * on request, and LayeredImageView stacks three layers whose image depends on the hover and active
 * state. Both take texture references when built or given new images and release them on
 * replacement or destruction. A release finds its texture through the stored file name, so it must
 * come before that name changes. Plain images go through DrawImage, sliced ones through the
 * renderer's nine-patch call.
 */
#include "lib/ui/imageview.h"

#include "lib/core/assert.h"
#include "lib/renderer/texturemanager.h"
#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/ui_util.h"

#include <algorithm>
#include <utility>

namespace UI {

namespace {

// DoRender tests the first horizontal value for -1 to draw an image whole instead of as a
// nine-patch.
const LayeredImageView::Slices kUncut{-1, -1, -1, -1};

}  // namespace

void DrawImage(UIRenderer* renderer, const Texture& texture, const CRect& r, const CVec4f& colour,
               const ImageTexCoords& tc) {
  // Screen y grows downwards, so min is the bottom left corner and max the top right; tc.low and
  // tc.high belong to those corners.
  const CVec2i min(r.x, r.y + r.height);
  const CVec2i max(r.x + r.width, r.y);
  // One byte per pixel means the texture holds no colour of its own, so it is drawn as a mask
  // filled with the given colour.
  if (texture.bytesPerPixel == 1) {
    renderer->DrawMaskedTexture(texture.id, colour, min, max, tc.low, tc.high);
  } else {
    renderer->DrawTexture(texture.id, colour, min, max, tc.low, tc.high);
  }
}

// Starts from the given corners and lets fit, then tile, replace some of them. The sizes are used
// as divisors, so they must not be zero.
ImageTexCoords ComputeImageTexCoords(const CVec2i& textureSize, const CVec2i& rectSize, bool fit, bool tile,
                                     const ImageTexCoords& corners) {
  ImageTexCoords tc = corners;
  const auto tw = static_cast<float>(textureSize.x);
  const auto th = static_cast<float>(textureSize.y);
  const auto rw = static_cast<float>(rectSize.x);
  const auto rh = static_cast<float>(rectSize.y);
  if (fit) {
    const float tA = tw / th;
    const float rA = rw / rh;
    // Crops the longer axis equally at both ends to keep the image's proportions. A 200 by 100
    // texture in a 100 by 100 rectangle has tA = 2 and rA = 1, so f = 0.25 and x runs from 0.25 to
    // 0.75. Equal proportions give f = 0 on y, which shows the full height.
    if (tA > rA) {
      const float f = (1.0f - rA / tA) * 0.5f;
      tc.low.x = f;
      tc.high.x = 1.0f - f;
    } else {
      const float f = (1.0f - tA / rA) * 0.5f;
      tc.low.y = f;
      tc.high.y = 1.0f - f;
    }
  }
  // One texel per pixel, fixed to the top edge. A 100 by 100 texture in a 300 by 150 rectangle
  // gets high.x = 3 and y from -0.5 to 1. Values outside 0 to 1 depend on the texture's wrap mode,
  // which the separate repeat flag sets. low.x keeps its earlier value.
  if (tile) {
    tc.high.x = rw / tw;
    tc.high.y = 1.0f;
    tc.low.y = 1.0f - rh / th;
  }
  return tc;
}

ImageView::ImageView(std::string file, bool fit, bool tile, bool repeat)
    : CComponent("ImageView", ""), m_file(std::move(file)), m_repeat(repeat), m_fit(fit), m_tile(tile) {
  const engine::TextureDesc desc = MakeDesc();
  GetTextures(this).AddRef(desc);
  m_texture = GetTextures(this).Get(desc);
  if (m_texture.bytesPerPixel != 1) AddStyleClass("color-image");
  // A fitted or tiled image adapts to whatever rectangle it gets, so its own size is a hint for
  // the plain form only.
  if (fit || tile) {
    SetAlignment(CVec2f(-1.0f, -1.0f));
  } else {
    SetSizeHint(CVec2i(m_texture.width, m_texture.height));
  }
}

ImageView::~ImageView() { GetTextures(this).RemoveRef(MakeDesc()); }

// The description serves to add, fetch and remove a reference, so it must come out the same each
// time for the same file; it depends on m_file and m_repeat.
engine::TextureDesc ImageView::MakeDesc() const {
  engine::TextureDesc desc = MakeUiTextureDesc(m_file);
  if (m_repeat) {
    desc.wrapS = engine::WrapMode::REPEAT;
    desc.wrapT = engine::WrapMode::REPEAT;
  }
  return desc;
}

void ImageView::SetImage(const std::string& file) {
  if (file == m_file) return;
  // Must run before m_file changes, since MakeDesc would otherwise describe the new image and the
  // old reference would stay.
  GetTextures(this).RemoveRef(MakeDesc());
  m_file = file;
  const engine::TextureDesc desc = MakeDesc();
  GetTextures(this).AddRef(desc);
  m_texture = GetTextures(this).Get(desc);
  InvalidateUpward(this);
}

void ImageView::DoRender(UIRenderer* renderer) {
  const CRect& r = GetContentRect();
  // Also keeps a zero height out of the divisions in ComputeImageTexCoords.
  if (r.width <= 0 || r.height <= 0) return;
  const ImageTexCoords tc = ComputeImageTexCoords(CVec2i(m_texture.width, m_texture.height), CVec2i(r.width, r.height),
                                                  m_fit, m_tile, m_texCoords);
  DrawImage(renderer, m_texture, r, GetStyle().color, tc);
}

LayeredImageView::LayeredImageView(const ImageList& layer0, const ImageList& layer1, const ImageList& layer2)
    : LayeredImageView(layer0, layer1, layer2, kUncut, kUncut) {}

LayeredImageView::LayeredImageView(const ImageList& layer0, const ImageList& layer1, const ImageList& layer2,
                                   const Slices& x, const Slices& y)
    : LayeredImageView(layer0, layer1, layer2, std::vector<Slices>(3, x), std::vector<Slices>(3, y)) {}

LayeredImageView::LayeredImageView(const ImageList& layer0, const ImageList& layer1, const ImageList& layer2,
                                   const std::vector<Slices>& x, const std::vector<Slices>& y)
    : CComponent("ImageView", "") {
  Init({&layer0, &layer1, &layer2}, x, y);
}

// Fills the three layers. The patches of a layer must be in place before AcquireLayer, which reads
// their image names.
void LayeredImageView::Init(const std::vector<const ImageList*>& layers, const std::vector<Slices>& horizontal,
                            const std::vector<Slices>& vertical) {
  VANDRELLE_ASSERT(horizontal.size() == 3);
  VANDRELLE_ASSERT(vertical.size() == 3);
  m_layers.resize(3);
  m_textures.resize(3);
  CVec2i largest(0, 0);
  for (int layer = 0; layer < 3; ++layer) {
    const auto k = static_cast<std::size_t>(layer);
    for (const std::string& image : *layers[k]) m_layers[k].emplace_back(image, horizontal[k], vertical[k]);
    AcquireLayer(layer);
    for (const Texture& texture : m_textures[k]) {
      // Width and height are compared separately: images of 40 by 10 and 20 by 30 give a hint of
      // 40 by 30.
      largest = CVec2i(std::max(largest.x, texture.width), std::max(largest.y, texture.height));
    }
  }
  if (!m_textures[0].empty() && m_textures[0].front().bytesPerPixel != 1) AddStyleClass("color-image");
  SetSizeHint(largest);
}

LayeredImageView::~LayeredImageView() {
  for (int layer = 0; layer < 3; ++layer) ReleaseLayer(layer);
}

// Rebuilds the texture list in patch order, so that the same index finds a patch and its texture.
void LayeredImageView::AcquireLayer(int layer) {
  std::vector<Texture>& textures = m_textures[static_cast<std::size_t>(layer)];
  textures.clear();
  for (const NinePatch& patch : m_layers[static_cast<std::size_t>(layer)]) {
    textures.push_back(AcquireUiTexture(this, patch.image));
  }
}

void LayeredImageView::ReleaseLayer(int layer) {
  for (const NinePatch& patch : m_layers[static_cast<std::size_t>(layer)]) {
    ReleaseUiTexture(this, patch.image);
  }
}

void LayeredImageView::SetImages(const ImageList& images, int layer) {
  VANDRELLE_ASSERT(layer >= 0 && layer < 3);
  std::vector<NinePatch>& patches = m_layers[static_cast<std::size_t>(layer)];
  // The count of images in a layer is fixed at construction; the comparison and the loop below
  // rely on it.
  VANDRELLE_ASSERT(images.size() == m_textures[static_cast<std::size_t>(layer)].size());
  const bool same = std::equal(images.begin(), images.end(), patches.begin(),
                               [](const std::string& image, const NinePatch& patch) { return image == patch.image; });
  // Two empty lists also count as the same, so patches.front() below has an element to read.
  if (same) return;
  ReleaseLayer(layer);
  // A copy, because the loop overwrites the first patch while still using its slices.
  const NinePatch slices = patches.front();
  for (std::size_t i = 0; i < images.size(); ++i) patches[i] = NinePatch(images[i], slices.x, slices.y);
  AcquireLayer(layer);
  InvalidateUpward(this);
}

// The reference points into the layer's list, which SetImages rebuilds, so it must not be kept
// across that call.
const Texture& LayeredImageView::GetTexture(int layer, int index) const {
  VANDRELLE_ASSERT(layer >= 0);
  VANDRELLE_ASSERT(layer < (int)m_textures.size());
  const std::vector<Texture>& textures = m_textures[static_cast<std::size_t>(layer)];
  VANDRELLE_ASSERT(index >= 0);
  VANDRELLE_ASSERT(index < (int)textures.size());
  return textures[static_cast<std::size_t>(index)];
}

void LayeredImageView::DoRender(UIRenderer* renderer) {
  const CRect& r = GetContentRect();
  // Active wins over hovered. These numbers index the layer's image list: 0 normal, 1 hovered, 2
  // active.
  const int state = HasInheritedComponentFlag(ACTIVE) ? 2 : GetComponentFlag(HOVERED) ? 1 : 0;
  const ComputedStyle& style = GetStyle();
  const CVec4f* const tints[] = {&style.color, &style.secondaryColor, &style.tertiaryColor};
  // Layer 0 is drawn last and so ends up on top.
  for (int layer = 2; layer >= 0; --layer) {
    const auto k = static_cast<std::size_t>(layer);
    const std::vector<NinePatch>& patches = m_layers[k];
    if (patches.empty()) continue;
    // A layer with too few images falls back to its first: with two images, hovering shows image
    // 1, but the active state shows image 0.
    const std::size_t image = static_cast<std::size_t>(state) < patches.size() ? static_cast<std::size_t>(state) : 0;
    const Texture& texture = m_textures[k][image];
    if (patches[image].x[0] != -1) {
      renderer->DrawNinePatch(texture, r, patches[image], *tints[k]);
    } else if (r.width > 0 && r.height > 0) {
      DrawImage(renderer, texture, r, *tints[k]);
    }
  }
}

}  // namespace UI
