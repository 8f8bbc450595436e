#pragma once
// The interface of an import plug-in: a shared library in "plugins/" that reads a
// model file of another format into the model data. The editor looks plug-ins up
// by name in the map it is given ("fbx" for its import command).

#include <string>

struct ModelData;

class IImportPlugin {
 public:
  virtual ~IImportPlugin() = default;

  // Reads the file at path and adds the model it describes, with all its parts, to
  // modelData, the model as the first of the empty model repository. Returns "" on
  // success, else the error text; on failure the editor removes what was added.
  virtual std::string Import(const std::string& path, ModelData& modelData) = 0;
};
