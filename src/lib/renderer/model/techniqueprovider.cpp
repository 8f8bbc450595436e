#include "lib/renderer/model/techniqueprovider.h"

#include "lib/core/assert.h"

TechniqueProvider::TechniqueProvider(int numMaterialTypes, int numPasses)
    : m_techniques(static_cast<std::size_t>(numMaterialTypes) * static_cast<std::size_t>(numPasses), nullptr),
      m_numMaterialTypes(numMaterialTypes) {}

TechniqueProvider::~TechniqueProvider() {
  for (ITechnique* technique : m_techniques) delete technique;
}

void TechniqueProvider::Add(MaterialType type, RenderPass pass, std::unique_ptr<ITechnique> technique) {
  const std::size_t idx = static_cast<std::size_t>(pass) * static_cast<std::size_t>(m_numMaterialTypes) +
                          static_cast<std::size_t>(type);
  VANDRELLE_ASSERT(m_techniques[idx] == nullptr);
  m_techniques[idx] = technique.release();
}

ITechnique* const* TechniqueProvider::Get(RenderPass pass) const {
  return m_techniques.data() + static_cast<std::size_t>(pass) * static_cast<std::size_t>(m_numMaterialTypes);
}
