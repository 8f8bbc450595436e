#pragma once
// The one factory of materials: every material of the system starts as the complete
// default property set of its type, which a material file then overrides by name.

#include "lib/model/material.h"

namespace mat_lib {

// A new material (owned by the caller) with the default property set of type and the
// given draw-order key. PHYSICAL_NRML_MAP_UV1_AO and PHYSICAL_GLOSS_ONLY are made as
// their operation types (PHYSICAL_NRML_MAP_OP_UV1_AO, PHYSICAL_OP_GLOSS_ONLY) with
// the two preset texture operations. A type outside the 33 is an assertion.
Material* CreateMaterial(MaterialType type, int order);

// Sets "map_op_1"/"operation_1" to the dirt map burnt in along the normal and
// "map_op_2"/"operation_2" to the overlay; the material must hold all four.
void PresetOperations(Material& material);

}  // namespace mat_lib
