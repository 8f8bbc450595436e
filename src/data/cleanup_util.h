#pragma once
// Maintenance commands over the game's own resource folders (the working
// directory, without mods). Each builds its own model data, prints its findings on
// standard output and releases everything when it ends. Nothing in the tool calls
// them; a developer build may.
//
// Listings are recursive, sorted by name, and leave out hidden files (a name
// element beginning with "."). A Lua error while the models load is reported as
// "\n*** ERROR ***\n\n" with the error's diagnostic text and ends the command at
// once; other errors leave the command.

namespace cleanup_util {

// Prints the animation, group, material, mesh and texture files that no model of
// the game folder uses (materials in "street/" and "track/" count as used;
// textures only under "models/", "streets/", "tracks/" and "trees/" are reported).
// Removes nothing.
void DeleteUnreferencedFiles();

// Loads the tree models ("tree/*.mdl") and gives every material they use the basic
// coefficients of a tree: the first two scaled by 0.48 (0.4 for billboards), the
// third 0 and the fourth 1; every such material is written, so a second run
// scales again. Every material is checked before any file is written (one of the
// types TRANSPARENT, TRANSPARENT_DETAIL, LEAF_CARD and BILLBOARD, with the
// property "props", named below "tree/"); when one fails, the command reports it
// and writes nothing. The files replace the old ones all together
// (io::FileTransaction, journal "tree/.save-journal" in the material folder); a
// run that was stopped is finished or undone by the next run before it reads.
void ModifyTreeMaterials();

// Prints every TGA and HDR texture (outside "ui/") whose width or height is not a
// multiple of 4, and every other file as having an unknown extension.
void CheckTextureSizes();

}  // namespace cleanup_util
