#pragma once
// The default Lua values that the metadata and materials editors insert: per
// metadata key the value of a new record and its element template, the named
// groups of records for typical vehicles, and a default table per material type.
//
// All three are built afresh by whoever creates an editor and handed to it; the
// maps order their keys byte-wise, which is the order of the editors' menus. The
// metadata kinds must be registered before (serialization_util metadata registry).

#include "lib/lua/value.h"

#include <map>
#include <string>
#include <utility>

namespace UI {

// Metadata key to (default value, template value). The template value is written
// in template mode: every empty container holds one default element, which the
// metadata table copies when it adds an element. For a record without containers
// the two are equal.
using MetadataKey2Value = std::map<std::string, std::pair<lua::Value, lua::Value>>;
// Template name to the records it adds.
using MetadataTemplates = std::map<std::string, MetadataKey2Value>;
// Material type name to a material table ("type", "order" = -1, "params").
using MaterialTemplates = std::map<std::string, lua::Value>;

// The 21 kinds the metadata editor can add; "terrainAlignmentProvider",
// "category" and "cameraConfig" are left out.
MetadataKey2Value MakeMetadataKey2Value();
// "Aircraft", "Rail vehicle", "Road vehicle" and "Test".
MetadataTemplates MakeMetadataTemplates();
// The types that the type table offers as templates (30: none for
// PHYSICAL_NRML_MAP_UV1_AO, PHYSICAL_GLOSS_ONLY and BILLBOARD_MULTI). An empty
// texture becomes a placeholder: "unknown_normal.tga" for a property ending in
// "_normal", "unknown_metal_gloss_ao.tga" for one ending in "_metal_gloss_ao",
// else "unknown_texture.tga", sampled linear, mipmapped and clamped.
MaterialTemplates MakeMaterialTemplates();

// The "params" of a transport vehicle's load indicator of the type (its Lua name),
// written in template mode; nil for NONE and for a name that is no type.
lua::Value MakeLoadIndicatorParams(const std::string& type);

}  // namespace UI
