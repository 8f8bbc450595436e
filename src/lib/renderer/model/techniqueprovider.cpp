/*
 * Keeps the techniques in one flat array of owning raw pointers, filled through Add and read a
 * pass at a time through Get. The array gets its full size in the constructor and never grows,
 * which keeps the row pointers valid.
 */
#include "lib/renderer/model/techniqueprovider.h"

#include "lib/core/assert.h"

TechniqueProvider::TechniqueProvider(int numMaterialTypes, int numPasses)
    : m_techniques(static_cast<std::size_t>(numMaterialTypes) * static_cast<std::size_t>(numPasses), nullptr),
      m_numMaterialTypes(numMaterialTypes) {}

void DeleteTechniques(ITechnique* const* begin, ITechnique* const* end) {
  for (ITechnique* const* technique = begin; technique != end; ++technique) delete *technique;
}

TechniqueProvider::~TechniqueProvider() {
  DeleteTechniques(m_techniques.data(), m_techniques.data() + m_techniques.size());
}

void TechniqueProvider::Add(MaterialType type, RenderPass pass, std::unique_ptr<ITechnique> technique) {
  // With 33 material types, pass 2 and type 5 give 2 * 33 + 5 = 71.
  const std::size_t idx =
      static_cast<std::size_t>(pass) * static_cast<std::size_t>(m_numMaterialTypes) + static_cast<std::size_t>(type);
  // Overwriting a filled entry would lose the only pointer to its technique.
  VANDRELLE_ASSERT(m_techniques[idx] == nullptr);
  m_techniques[idx] = technique.release();
}

ITechnique* const* TechniqueProvider::Get(RenderPass pass) const {
  return m_techniques.data() + static_cast<std::size_t>(pass) * static_cast<std::size_t>(m_numMaterialTypes);
}
