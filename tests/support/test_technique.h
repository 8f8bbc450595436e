#pragma once
// A technique of the tests' own and its programs, for the model renderer's tests
// and benchmarks (no test framework needed).

#include "lib/model/material.h"
#include "lib/model/modeldata.h"
#include "lib/renderer/model/technique/itechnique.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace test_support {

// A program of the test program list: its name and its two sources, each
// "#version 150 core" and the rest.
struct TestProgram {
  std::string name;
  std::string vertexSource;
  std::string fragmentSource;
};

// The programs of TestTechnique:
// - "testFlat": "attrPosition" (vec3), "instAttrModel" (mat4), "instAttrColor"
//   (vec4), uniform "projView" (the render helper's camera); draws the instance
//   colour;
// - "testNormal": the same and "attrNormal" (vec3); draws |normal| times the
//   instance colour.
const std::vector<TestProgram>& TestTechniquePrograms();

// Writes each program's two files and the program list listName that names
// them into folder (which must exist, ending in "/"); the program manager reads
// them with Init(folder, folder + listName), also beside another list there.
void WriteProgramList(const std::string& folder, const std::vector<TestProgram>& programs,
                      const std::string& listName = "shaders.txt");

// A technique of the tests: an instanced flat colour over the program's vertex
// attributes, with the instance attributes "instAttrModel" (the instance's
// first matrix) and "instAttrColor" (slot 0's three floats with alpha 1; the
// material's default colour, white unless set, for an unset slot). Instanced
// drawing asserts one matrix per instance, as the technique families do.
// Optionally every ITechnique call it gets is logged as "<name>.<operation>",
// with the material's repository name or the count in brackets. Begin sets the
// camera's uniforms (engine::RenderHelper::SetCameraUniforms).
class TestTechnique : public ITechnique {
 public:
  struct MeshAttr {
    int id;            // the mesh's vertex attribute id
    int size;          // floats per vertex
    const char* name;  // the program's attribute (static storage)
  };
  struct Options {
    const char* program = "testFlat";
    std::vector<MeshAttr> vertexAttrs = {{0, 3, "attrPosition"}};
    bool singleInstance = false;
    GLenum primitive = GL_TRIANGLES;
    std::string name = "T";
    std::vector<std::string>* log = nullptr;
    // Names the materials in the log.
    const ModelData* modelData = nullptr;
  };

  TestTechnique();
  explicit TestTechnique(const Options& options);

  int GetNumVertexAttrs() const override;
  int GetVertexAttrId(int i) const override;
  int GetVertexAttrSize(int i) const override;
  int GetVertexAttrArrSize(int i) const override;
  int GetVertexAttrLocation(int i) const override;
  int GetNumInstAttrs() const override;
  VertexAttr GetInstAttr(int i) const override;
  bool IsSingleInstanceBindNeeded() const override;
  void BindMaterial(const engine::RenderHelper& rh, const Material* material) override;
  void Begin(const engine::RenderHelper& rh) override;
  bool IsMaterialRendered(const Material* material) override;
  void BindInstance(const CMat4f* transfs, int count, const float* attr, const int* attrPos,
                    int attrCount) const override;
  GLenum GetPrimitiveMode() override;
  void End(const engine::RenderHelper& rh) override;
  void UnbindMaterial(const engine::RenderHelper& rh, const Material* material) override;
  void SetDefaultInstAttrs(const Material* material) override;
  void InstAttrGetAttrs(const CMat4f* transfs, int count, const float* attr, const int* attrPos, int attrCount,
                        const std::vector<float*>& dstBufs) override;

  // IsMaterialRendered; null renders every material.
  std::function<bool(const Material*)> isRendered;
  // The default colour of the instances of a material.
  std::map<const Material*, CVec4f> materialColors;

 private:
  void Log(const std::string& operation, const Material* material) const;
  void Log(const std::string& operation, int count) const;

  Options m_options;
  std::vector<VertexAttr> m_vertexAttrs;
  CVec4f m_defaultColor = CVec4f(1.0f, 1.0f, 1.0f, 1.0f);
};

}  // namespace test_support
