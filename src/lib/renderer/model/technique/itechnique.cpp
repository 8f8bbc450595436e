/*
 * Supplies the do-nothing defaults of the optional hooks, so a technique without instance
 * attributes or single-instance drawing need not override them.
 */
#include "lib/renderer/model/technique/itechnique.h"

ITechnique::~ITechnique() = default;

VertexAttr ITechnique::GetInstAttr(int) const { return VertexAttr(); }

void ITechnique::BindInstance(const CMat4f*, int, const float*, const int*, int) const {}

void ITechnique::SetDefaultInstAttrs(const Material*) {}

void ITechnique::InstAttrGetAttrs(const CMat4f*, int, const float*, const int*, int, const std::vector<float*>&) {}
