/*
 * Walks the nodes of one model instance, gathers their frames and bones, and turns them into three
 * draws: points, bone lines and axis crosses. Render makes a new visitor on every call, so nothing
 * carries over between frames, and the walk has to finish before Draw reads the gathered lists.
 * The three draws share one program, whose uniforms are set once before them.
 */
#include "renderer/skeletonrenderer.h"

#include "renderer/programscope.h"
#include "lib/renderer/model/lodselection.h"
#include "game/engine/program.h"
#include "game/engine/programmanager.h"
#include "lib/model/group.h"
#include "lib/model/modelvisitor.h"
#include "lib/gl/gl.h"
#include "lib/gl/vertexbufferobject.h"

#include <optional>

namespace {

const CVec3f kRed(1, 0, 0);
const CVec3f kGreen(0, 1, 0);
const CVec3f kBlue(0, 0, 1);
// The length of an axis of a cross, in the node's own units.
const float kAxisLength = 0.5f;

// Matrices are stored column by column: column 3 is m[12] to m[15], the node's origin, and columns
// 0 to 2 are its axes.
CVec4f Column(const CMat4f& m, int i) { return CVec4f(m.m[i * 4], m.m[i * 4 + 1], m.m[i * 4 + 2], m.m[i * 4 + 3]); }

// Sets the point size and puts back the one it found.
class PointSizeScope {
 public:
  explicit PointSizeScope(float size) {
    glGetFloatv(GL_POINT_SIZE, &m_saved);
    glPointSize(size);
  }
  ~PointSizeScope() { glPointSize(m_saved); }
  PointSizeScope(const PointSizeScope&) = delete;
  PointSizeScope& operator=(const PointSizeScope&) = delete;

 private:
  GLfloat m_saved = 1.0f;
};

// One draw of positions coloured per vertex, or, without colours, all white.
void DrawVertices(engine::Program& program, GLenum mode, const std::vector<CVec4f>& positions,
                  const std::vector<CVec3f>* colors) {
  ProgramScope scope(program);
  GL::VertexBufferObject<CVec4f> positionBuffer;
  positionBuffer.BufferData(positions, GL_STATIC_DRAW);
  scope.Attribute(program.GetAttribLocation("attrPosition"), positionBuffer);
  const GLint color = program.GetAttribLocation("attrColor");
  // Declared outside the branch so that the buffer, when there is one, still exists at the draw
  // call; colors must then be as long as positions.
  std::optional<GL::VertexBufferObject<CVec3f>> colorBuffer;
  if (colors != nullptr) {
    colorBuffer.emplace();
    colorBuffer->BufferData(*colors, GL_STATIC_DRAW);
    scope.Attribute(color, *colorBuffer);
  } else {
    // Without an attribute array every vertex takes this one constant value.
    glVertexAttrib3f(static_cast<GLuint>(color), 1.0f, 1.0f, 1.0f);
  }
  glDrawArrays(mode, 0, static_cast<GLsizei>(positions.size()));
}

}  // namespace

bool SkeletonRenderVisitor::VisitGroup(const Group* group, int matConfig, const CMat4f& transf) {
  (void)matConfig;
  m_frames.push_back({transf, kRed});
  const CVec4f origin = Column(transf, 3);
  // The child's transform is relative to the group. Multiplying only its origin column gives the
  // same point as column 3 of the full product, without a whole matrix product.
  for (const Child& child : group->children) m_bones.push_back({origin, transf * Column(child.transf, 3)});
  return true;
}

bool SkeletonRenderVisitor::VisitMesh(int meshId, int matConfig, const CMat4f& transf) {
  (void)meshId;
  (void)matConfig;
  m_frames.push_back({transf, kGreen});
  return true;
}

// joints must hold at least one matrix, since front() reads the first unconditionally.
void SkeletonRenderVisitor::VisitSkinnedMesh(int meshId, int matConfig, const std::vector<CMat4f>& joints) {
  (void)meshId;
  (void)matConfig;
  // A walk reports a skin after its skinned group, whose joint comes first.
  m_frames.push_back({joints.front(), kBlue});
}

void SkeletonRenderVisitor::Draw(const engine::View& camera) const {
  engine::Program& program = *engine::ProgramManager::GetInstance().GetProgram("stdCol");
  {
    // glUniform calls act on the program in use, hence the scope. The values stay with the program
    // after it ends, so the later draws still see them.
    const ProgramScope scope(program);
    glUniformMatrix4fv(program.GetUniformLocation("projView"), 1, GL_FALSE, camera.viewProj.m);
    // Opaque: the colour program scales its alpha.
    glUniform1f(program.GetUniformLocation("alphaScale"), 1.0f);
  }

  std::vector<CVec4f> positions;
  std::vector<CVec3f> colors;
  for (const SkeletonFrame& frame : m_frames) {
    positions.push_back(Column(frame.transf, 3));
    colors.push_back(frame.color);
  }
  {
    // The inner block ends the larger point size before the lines are drawn.
    const PointSizeScope pointSize(8.0f);
    DrawVertices(program, GL_POINTS, positions, &colors);
  }

  // colors keeps its old content here: the bone draw passes none and comes out white.
  positions.clear();
  for (const SkeletonBone& bone : m_bones) {
    positions.push_back(bone.from);
    positions.push_back(bone.to);
  }
  DrawVertices(program, GL_LINES, positions, nullptr);

  positions.clear();
  colors.clear();
  const CVec3f axisColors[3] = {kRed, kGreen, kBlue};
  for (const SkeletonFrame& frame : m_frames) {
    const CVec4f origin = Column(frame.transf, 3);
    for (int axis = 0; axis < 3; ++axis) {
      positions.push_back(origin);
      // For an affine transform an axis column has w = 0, so the sum keeps the origin's w. The
      // node's scale shows: a scale of 2 draws an axis 1 unit long.
      positions.push_back(origin + kAxisLength * Column(frame.transf, axis));
      colors.push_back(axisColors[axis]);
      colors.push_back(axisColors[axis]);
    }
  }
  DrawVertices(program, GL_LINES, positions, &colors);
}

void SkeletonRenderer::Render(const engine::View& camera) const {
  if (instance == nullptr) return;
  SkeletonRenderVisitor visitor;
  ModelVisitor modelVisitor(modelData, &visitor);
  // Filled by the walk because the call asks for it; not read afterwards.
  std::vector<int> lods;
  render_util::VisitModelInstance(0, modelData, *instance, &camera, modelVisitor, lods);
  visitor.Draw(camera);
}
