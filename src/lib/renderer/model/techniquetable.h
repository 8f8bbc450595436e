#pragma once
// render_util::CreateTechniqueProvider: the one technique table of the tool,
// with every technique the renderer can use (33 material types by 5 passes).
//
// It registers every member of the technique families that the families' tables
// put in the table (which material type draws in which pass with which family
// and variant). The techniques are constructed and added one at a time, type
// after type with the skinned types last: types 0 to 14, then 18 to 32, then
// 15, each in ascending pass order. Constructing a technique asks the program manager for
// its program, so this is also the order in which the programs of the list are
// first compiled. Types 16 and 17 have no technique in any pass.
//
// Call it with the GL context current and the program list read. A program that
// fails to compile or link ends the build with the program manager's exception;
// what was built so far is deleted on the way out.

#include "lib/renderer/model/techniqueprovider.h"

#include <memory>

class TextureManager;

namespace render_util {

// Every technique keeps textureManager for binding maps; it is not owned.
std::unique_ptr<TechniqueProvider> CreateTechniqueProvider(TextureManager* textureManager);

}  // namespace render_util
