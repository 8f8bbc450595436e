#pragma once
// FamilyTechnique<F, P, V>: the member for render pass P and variant V of the
// technique family F. Every technique of the table is one: a family is a traits
// class, and its header names the members (PhysicalTechnique<P, V> and the
// others are aliases of this template).
//
// The traits F derive from FamilyTraits, which gives the defaults in brackets,
// or from VariantTableTraits, which also gives Variants and TypeOf from a table
// of variants, and hold, all static:
//   using Variants = std::integer_sequence<int, ...>: the variants V;
//   InTable(int v): whether the technique table registers the variant (all);
//   TypeOf(int v): the material type the variant draws;
//   Has(RenderPass pass, int v): whether (pass, v) is a member;
//   template <P, V> kSpec: the member's program and vertex attributes, which
//     read together exactly the mesh attributes of the type table's row
//     (checked when a member is compiled);
//   template <P, V> kInstAttrs: the member's instance attributes (the model
//     matrix only);
//   template <P, V> kBlend: blending from Begin to End (none);
//   kPrimitiveMode (GL_TRIANGLES);
//   kPaletteUniform: where a family drawn one instance at a time puts the
//     instance's matrices (none: the family is drawn instanced).
// The family's code is FamilyBindings<F>, which its .cpp file defines
// (familymembers.h): the material binding and unbinding of each member and, where
// the family has its own, Begin's uniforms. That file also instantiates every
// member. IsMaterialRendered is the polygon-offset rule of the passes
// (IsDrawnInPass). Materials are read by key at every binding: a missing key is
// the material's assertion.

#include "lib/model/modelinstance.h"
#include "lib/renderer/model/technique/meshtechnique.h"

#include <iterator>
#include <utility>
#include <vector>

// A variant of a family whose optional binding steps are the optional
// properties of its type (the type table): the type and its main-pass program.
struct FamilyVariant {
  MaterialType type;
  const char* mainProgram;
};

// The instance slots of the four colour-blend layers of the skinned physically
// based types, in layer order: 0, 3, 4, 5.
extern const std::vector<int> CblendColorSlots;

// The instance attributes a member declares beside "instAttrColor", which every
// COLOR member has (4 floats of slot 0, no default), in GetInstAttr order. The
// optional ones take the instance's slot or else the default that
// SetDefaultInstAttrs gives from the material.
struct InstAttrColumns {
  bool modelMatrix;   // "instAttrModel", 4 x 4, first: instanced drawing
  bool cblendColor;   // "instAttrCblendColor", 3 floats: slot 0, or the first colour of "color_blend"
  bool age;           // "instAttrAge": slot 1, or the age of "dirt_rust"
  bool logoLayer;     // "instAttrLogoLayer": slot 2, or layer 1
  bool cblendColors;  // "instAttrCblendColors", 3 floats at 4 locations: the slots of CblendColorSlots, or the
                      // colours of "color_blend"
};

// Blending from Begin to End: none; on with the standing function
// (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); on with premultiplied colours
// (GL_ONE, GL_ONE_MINUS_SRC_ALPHA), the standing function put back at End.
enum class Blend { NONE, STANDING, PREMULTIPLIED };

struct FamilyTraits {
  static constexpr bool InTable(int) { return true; }
  template <RenderPass P, int V>
  static constexpr InstAttrColumns kInstAttrs{true, false, false, false, false};
  template <RenderPass P, int V>
  static constexpr Blend kBlend = Blend::NONE;
  static constexpr GLenum kPrimitiveMode = GL_TRIANGLES;
  static constexpr const char* kPaletteUniform = nullptr;
};

// The traits of a family over a table of variants, a row per variant with the
// material type it draws: the variants are the rows.
template <const auto& Table>
struct VariantTableTraits : FamilyTraits {
  static constexpr int kNumVariants = static_cast<int>(std::size(Table));
  using Variants = std::make_integer_sequence<int, kNumVariants>;
  static constexpr MaterialType TypeOf(int v) { return Table[v].type; }
  static constexpr bool IsRow(int v) { return v >= 0 && v < kNumVariants; }
};

template <class F, RenderPass P, int V>
class FamilyTechnique : public MeshTechnique {
  static_assert(F::Has(P, V), "a member of the family");

 public:
  // Fetches the program (the first request compiles it) and looks up its
  // instance attributes. The texture manager is kept, not owned.
  explicit FamilyTechnique(TextureManager* textureManager);

  static const char* GetProgramName();
  static const std::vector<const char*>& GetVertexAttrNames();

  bool IsSingleInstanceBindNeeded() const override;
  void BindMaterial(const engine::RenderHelper& rh, const Material* material) override;
  void Begin(const engine::RenderHelper& rh) override;
  bool IsMaterialRendered(const Material* material) override;
  // Uploads the count matrices (at most kMaxSkinningJoints) to the palette
  // uniform as they lie; nothing for an instanced family.
  void BindInstance(const CMat4f* transfs, int count, const float* attr, const int* attrPos,
                    int attrCount) const override;
  GLenum GetPrimitiveMode() override;
  void End(const engine::RenderHelper& rh) override;
  void UnbindMaterial(const engine::RenderHelper& rh, const Material* material) override;
  void SetDefaultInstAttrs(const Material* material) override;
  // Asserts one matrix per instance (instanced families) and one cursor per
  // instance attribute; writes the matrix at cursor 0 and each instance
  // attribute's floats at its cursor.
  void InstAttrGetAttrs(const CMat4f* transfs, int count, const float* attr, const int* attrPos, int attrCount,
                        const std::vector<float*>& dstBufs) override;

  // Positions of the instance attributes in GetInstAttr order; -1 when the
  // member has none.
  int GetCblendColorIdx() const { return m_cblendColorIdx; }
  int GetAgeIdx() const { return m_ageIdx; }
  int GetLogoLayerIdx() const { return m_logoLayerIdx; }
  int GetCblendColorsIdx() const { return m_cblendColorsIdx; }
  int GetColorIdx() const { return m_colorIdx; }

 private:
  int m_cblendColorIdx = -1;
  int m_ageIdx = -1;
  int m_logoLayerIdx = -1;
  int m_cblendColorsIdx = -1;
  int m_colorIdx = -1;
  // The location of the palette uniform, found by the latest Begin.
  int m_jointsLoc = -1;
  // The defaults of the material last given to SetDefaultInstAttrs.
  ModelInstance m_defaultInstance;
};
