#pragma once
// The walk that takes or gives back a texture-manager reference for every
// texture a model uses, run when a model opens (add) and when it closes
// (release). Both walks report the same textures (GenModelTextureVisitor), so the
// references balance.

#include "lib/renderer/model/genmodeltexturevisitor.h"
#include "lib/renderer/texturedesc.h"

#include <vector>

class TextureManager;
struct ModelData;

namespace render_util {

// A texture walk over the model data whose callback calls TextureManager::AddRef
// (addRef) or TextureManager::RemoveRef for each texture it is given and, when
// list is not null, appends the description to it. Nothing is owned; releasing a
// texture that was never referenced is the manager's assertion.
GenModelTextureVisitor CreateTextureRefVisitor(const ModelData* modelData, TextureManager* textureManager, bool addRef,
                                               std::vector<engine::TextureDesc>* list);

}  // namespace render_util
