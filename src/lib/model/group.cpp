/*
 * Builds a child, asserting that a mesh child has no skin.
 */
#include "lib/model/group.h"

#include "lib/core/assert.h"

Child::Child(Type type_, int id_, const CMat4f& transf_, int skinId_)
    : type(type_), id(id_), transf(transf_), skinId(skinId_) {
  VANDRELLE_ASSERT(type == Type::GROUP || skinId < 0);
}
