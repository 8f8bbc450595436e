#pragma once
// A material: one of the 33 material types, its named and typed properties and a
// draw-order key.
//
// Materials are made only by mat_lib::CreateMaterial, which gives each type its
// complete default property set; a material file then overwrites values by name
// and never adds or removes a property, nor changes the kind held under a name. The
// renderer's techniques look properties up by name and kind and may rely on every
// name of their type's default set being present.

#include "lib/core/assert.h"
#include "lib/core/mat.h"
#include "lib/renderer/texturedesc.h"

#include <boost/variant.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// The numeric values are fixed: the technique table is indexed by them, the renderer
// sorts draw calls by them and draws 0 to 17 as its opaque group. What else is known
// of a type is its row of the type table (materialtypes.h).
enum class MaterialType : std::int32_t {
  REFLECTIVE = 0,
  REFLECTIVE_NRML_MAP = 1,
  REFLECTIVE_OP = 2,
  REFLECTIVE_NRML_MAP_OP = 3,
  PHYSICAL = 4,
  PHYSICAL_OP = 5,
  PHYSICAL_NRML_MAP = 6,
  PHYSICAL_NRML_MAP_CBLEND = 7,
  PHYSICAL_NRML_MAP_CBLEND_DIRT = 8,
  PHYSICAL_NRML_MAP_OP = 9,
  PHYSICAL_NRML_MAP_CBLEND_OP = 10,
  PHYSICAL_NRML_MAP_UV1_AO = 11,
  PHYSICAL_NRML_MAP_OP_UV1_AO = 12,
  PHYSICAL_GLOSS_ONLY = 13,
  PHYSICAL_OP_GLOSS_ONLY = 14,
  SKINNING_TEXTURED = 15,
  SKINNING_PHYS_CBLEND4 = 16,
  SKINNING_PHYS_NRML_MAP_CBLEND4 = 17,
  PHYSICAL_ALPHA_NRML_MAP = 18,
  PHYSICAL_ALPHA_NRML_MAP_OP = 19,
  PHYS_TRANSPARENT = 20,
  PHYS_TRANSPARENT_NRML_MAP = 21,
  PHYS_TRANSPARENT_NRML_MAP_CBLEND_DIRT = 22,
  PHYSICAL_NRML_MAP_CBLEND_DIRT_LOGO = 23,
  TRANSPARENT = 24,
  TRANSPARENT_DETAIL = 25,
  TRANSPARENT_NRML_MAP = 26,
  TRANSPARENT_OP = 27,
  TRANSPARENT_NRML_MAP_OP = 28,
  EMISSIVE = 29,
  LEAF_CARD = 30,
  BILLBOARD = 31,
  BILLBOARD_MULTI = 32,
};

// Number of material types; per-type arrays are sized with it.
constexpr int kNumMaterialTypes = 33;

// The property records. Field names other than `td` are also the keys of their Lua form.
namespace prop {

// Four material coefficients of the reflective, transparent, textured skinning,
// leaf-card and billboard types.
struct BasicProps {
  CVec4f coeffs = CVec4f(1.0f, 1.0f, 0.25f, 20.0f);
};

struct TwoSidedNess {
  bool twoSided = false;
  bool flipNormal = false;
};

struct LightScale {
  float lightScale = 1.0f;
};

struct AlphaScale {
  float alphaScale = 1.0f;
};

struct NormalScale {
  float normalScale = 1.0f;
};

struct AlphaTest {
  bool preferAlphaToCoverage = true;
  float alphaThreshold = 0.5f;
  bool blend = false;
};

struct ColorBlend {
  std::vector<float> albedoScales;
  std::vector<CVec3f> colors;
};

struct DirtRust {
  CVec3f dirtColor = CVec3f(0.5f, 0.5f, 0.5f);
  CVec3f rustColor = CVec3f(0.5f, 0.5f, 0.5f);
  float dirtScale = 1.0f;
  float rustScale = 1.0f;
  float dirtOpacity = 0.5f;
  float rustOpacity = 0.5f;
  float age = 0.0f;  // not 0.5 like the opacities
};

struct FadeOutRange {
  float fadeOutStartDist = 10000.0f;
  float fadeOutEndDist = 20000.0f;
};

// A texture map. A default map names no texture (empty file name).
struct Map {
  engine::TextureDesc td;
};

struct Operation {
  enum class Op : std::int32_t { NO_OP = 0, MULTIPLICATION = 1, OVERLAY = 2, LINEAR_BURN = 3 };
  enum class Mode : std::int32_t { TEXCOORD = 0, WORLD_XY = 1, NORMAL = 2 };

  Op op = Op::NO_OP;
  Mode mode = Mode::TEXCOORD;
  CVec2f scale = CVec2f(1.0f, 1.0f);
  float opacity = 1.0f;
};

struct PolygonOffset {
  float factor = 0.0f;
  float units = 0.0f;
  bool forceDepthWrite = false;
};

struct Billboard {
  CVec2f dimension = CVec2f(50.0f, 100.0f);
  CVec4f coordsOH = CVec4f(-1.0f, -1.0f, 1.0f, 1.0f);
  float heightOH = 5.0f;
  std::array<CVec4f, 7> texCoords;      // all zeros
  float fadeInStartAngle = 1.0471976f;  // pi/3
  float fadeInEndAngle = 0.7853982f;    // pi/4
};

}  // namespace prop

class Material {
 public:
  // The index of a kind in this list is its variant index; the vector kinds hold the
  // per-billboard values of BILLBOARD_MULTI.
  typedef boost::variant<prop::BasicProps, prop::TwoSidedNess, prop::LightScale, prop::AlphaScale, prop::NormalScale,
                         prop::AlphaTest, prop::ColorBlend, prop::DirtRust, prop::FadeOutRange, prop::Map,
                         prop::Operation, prop::PolygonOffset, prop::Billboard, std::vector<prop::AlphaScale>,
                         std::vector<prop::FadeOutRange>, std::vector<prop::Billboard>>
      Property;
  typedef std::unordered_map<std::string, Property> PropertyMap;

  Material(MaterialType type, const PropertyMap& properties, int order);

  MaterialType GetType() const { return m_type; }
  // Draw-order key within a material type.
  int GetOrder() const { return m_order; }

  PropertyMap& GetProperties() { return m_properties; }
  const PropertyMap& GetProperties() const { return m_properties; }

  // The record of kind T under name. The name must be one of the material's
  // (assertion); a different kind under it throws boost::bad_get.
  template <class T>
  T& GetProperty(const std::string& name);
  template <class T>
  const T& GetProperty(const std::string& name) const;

  // Calls fn with the name and the writable texture description of every map
  // property, in the map's unspecified order. fn must not add or remove properties.
  void ForEachMap(const std::function<void(const std::string& name, engine::TextureDesc& td)>& fn);

 private:
  MaterialType m_type;
  PropertyMap m_properties;
  int m_order;
};

// ---------------------------------------------------------------------------

template <class T>
T& Material::GetProperty(const std::string& name) {
  auto it = m_properties.find(name);
  VANDRELLE_ASSERT(it != m_properties.end());
  return boost::get<T>(it->second);
}

template <class T>
const T& Material::GetProperty(const std::string& name) const {
  auto it = m_properties.find(name);
  VANDRELLE_ASSERT(it != m_properties.end());
  return boost::get<T>(it->second);
}
