#pragma once
// TechniqueProvider: the technique table, one entry per material type and render
// pass. A null entry means that the type is not drawn in that pass.
//
// The table is filled once at start-up and owns its techniques: each is in
// exactly one entry and is deleted with the table. Get hands out the row of one
// pass as an array indexed by MaterialType, the form DynamicModelRenderer::Render
// takes; the row pointer of a pass stays the same for the table's life.

#include "lib/model/material.h"
#include "lib/renderer/model/technique/itechnique.h"

#include <memory>
#include <vector>

// Deletes every non-null technique from begin to end.
void DeleteTechniques(ITechnique* const* begin, ITechnique* const* end);

class TechniqueProvider {
 public:
  // A table of null entries; the tool's has kNumMaterialTypes x kNumRenderPasses.
  TechniqueProvider(int numMaterialTypes, int numPasses);
  // Deletes every technique of the table.
  ~TechniqueProvider();
  TechniqueProvider(const TechniqueProvider&) = delete;
  TechniqueProvider& operator=(const TechniqueProvider&) = delete;

  // Stores the technique in the entry (pass, type), which must be empty
  // (assertion); the table takes it over. Type and pass are not range-checked.
  void Add(MaterialType type, RenderPass pass, std::unique_ptr<ITechnique> technique);
  // The row of the pass: entry t is the technique of material type t.
  ITechnique* const* Get(RenderPass pass) const;

 private:
  // Pass-major: the entry of type t in pass p is p * m_numMaterialTypes + t.
  std::vector<ITechnique*> m_techniques;
  int m_numMaterialTypes;
};
