#pragma once
// UI::ImageView and UI::LayeredImageView: components that show texture files.
//
// ImageView shows one image: stretched over its content rectangle, or with fit
// filling it and cropped to keep the image's aspect ratio (centred), or with tile
// repeated at its natural pixel size from the rectangle's top-left corner. Its
// pixels are multiplied by the style's colour; an image of one byte per pixel is
// a mask whose byte is the alpha of that colour, so icons take the colour of the
// text around them. An image of more bytes per pixel carries the style class
// "color-image", so style rules can tell colour images from masks.
//
// LayeredImageView draws up to three layers over each other, layer 2 first and
// layer 0 on top, tinted with the style's tertiary, secondary and main colour.
// A layer holds one image, shown in every state, or one per state: normal,
// hovered (the view itself), active (the view or an ancestor). A layer whose x
// slices start with -1 is stretched whole; otherwise it is drawn as a nine-patch
// cut at its slices.
//
// Both take their textures from the core's texture manager, which must be set,
// and hold one reference per image shown until they let it go (SetImage,
// SetImages, destruction). They use the texture record they got when they took
// the reference, for sizes and drawing.

#include "lib/renderer/tex_util.h"
#include "lib/ui/component.h"
#include "lib/ui/style/stylesheet.h"

#include <array>
#include <string>
#include <vector>

namespace UI {

// Two corners of texture coordinates, the whole image unless set.
struct ImageTexCoords {
  CVec2f low{0.0f, 0.0f};
  CVec2f high{1.0f, 1.0f};
};
// The corners of the texture an image view draws over a rectangle of rectSize:
// the given corners; with fit the middle of the longer side's coordinates, so the
// image covers the rectangle undistorted; with tile u from the lower corner's to
// width / texture width and v from 1 - height / texture height to 1 (one texel
// per pixel from the top-left corner, whatever the UI scale). Single precision.
ImageTexCoords ComputeImageTexCoords(const CVec2i& textureSize, const CVec2i& rectSize, bool fit, bool tile,
                                     const ImageTexCoords& corners = ImageTexCoords());
// The texture over rect, its first stored row (the image's bottom) at the
// rectangle's bottom, tinted by the colour: a one-byte texture as a mask of it,
// any other multiplied by it. The image views and the check box draw so.
void DrawImage(UIRenderer* renderer, const Texture& texture, const CRect& r, const CVec4f& colour,
               const ImageTexCoords& tc = ImageTexCoords());

class ImageView : public CComponent {
 public:
  // file: a texture name as the texture manager takes it ("ui/icons/save.tga").
  // With fit or tile the view expands both ways and its size comes from its
  // parent's layout; otherwise it prefers the image's size. repeat samples the
  // texture with repeating wrap.
  ImageView(std::string file, bool fit, bool tile, bool repeat);
  ~ImageView() override;

  // Swaps the texture reference; the size hint, the style classes and the
  // expansion stay as they were made.
  void SetImage(const std::string& file);
  const std::string& GetImage() const { return m_file; }
  const Texture& GetTexture() const { return m_texture; }
  // The part of the image shown, as texture coordinates of its lower and upper
  // corners; (0, 0) and (1, 1) unless set. Fit and tile set the coordinates
  // they compute over these.
  void SetTexCoords(const CVec2f& low, const CVec2f& high) { m_texCoords = ImageTexCoords{low, high}; }

  void DoRender(UIRenderer* renderer) override;

 private:
  engine::TextureDesc MakeDesc() const;

  std::string m_file;
  bool m_repeat;
  Texture m_texture;
  bool m_fit;
  bool m_tile;
  ImageTexCoords m_texCoords;
};

class LayeredImageView : public CComponent {
 public:
  using ImageList = std::vector<std::string>;
  using Slices = std::array<int, 4>;

  // No layer cut.
  LayeredImageView(const ImageList& layer0, const ImageList& layer1, const ImageList& layer2);
  // The same slices for every layer.
  LayeredImageView(const ImageList& layer0, const ImageList& layer1, const ImageList& layer2, const Slices& x,
                   const Slices& y);
  // Slices per layer; both lists hold three entries (an assertion).
  LayeredImageView(const ImageList& layer0, const ImageList& layer1, const ImageList& layer2,
                   const std::vector<Slices>& x, const std::vector<Slices>& y);
  ~LayeredImageView() override;

  // New images for a layer (0 to 2), as many as it has; the slices, the size hint
  // and the style classes stay. Nothing when the names are the same.
  void SetImages(const ImageList& images, int layer);
  const Texture& GetTexture(int layer, int index) const;

  void DoRender(UIRenderer* renderer) override;

 private:
  void Init(const std::vector<const ImageList*>& layers, const std::vector<Slices>& horizontal,
            const std::vector<Slices>& vertical);
  void ReleaseLayer(int layer);
  void AcquireLayer(int layer);

  std::vector<std::vector<NinePatch>> m_layers;
  std::vector<std::vector<Texture>> m_textures;
};

}  // namespace UI
