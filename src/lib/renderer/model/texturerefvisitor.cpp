/*
 * Builds a walk over a model's textures that adds or removes a manager reference for each texture
 * reported.
 */
#include "lib/renderer/model/texturerefvisitor.h"

#include "lib/renderer/texturemanager.h"

namespace render_util {

GenModelTextureVisitor CreateTextureRefVisitor(const ModelData* modelData, TextureManager* textureManager, bool addRef,
                                               std::vector<engine::TextureDesc>* list) {
  // The pointers are captured by value since the visitor outlives this call; manager and list must
  // outlive the walk.
  return GenModelTextureVisitor(modelData, [textureManager, addRef, list](const engine::TextureDesc& td) {
    if (addRef) {
      textureManager->AddRef(td);
    } else {
      textureManager->RemoveRef(td);
    }
    if (list != nullptr) list->push_back(td);
  });
}

}  // namespace render_util
