/*
 * Draws a fixed floor and box with one small program per render pass, so that tests can look at
 * what the passes publish. The constructor builds the three programs and one static vertex buffer;
 * each pass method then binds its program, lets the RenderHelper fill in the uniforms and hands
 * over to the shared Draw. The depth, SSAO and main shaders must agree with each other on how
 * depth is stored, since the main pass samples the results of the other two. A GL context has to
 * be current from construction to destruction, and Draw uses whatever vertex array object the
 * caller has bound.
 */
#include "test_scene.h"

namespace render_pass_test {

namespace {

// The depth pass of a possibly projective light matrix: clip z is orthographic,
// so it goes to the rasteriser undivided and into the depth buffer as it is.
const char* const kDepthVertex =
    "#version 150 core\n"
    "in vec3 attrPosition;\n"
    "uniform mat4 projView;\n"
    "out float clipZ;\n"
    "void main() {\n"
    "  vec4 p = projView * vec4(attrPosition, 1.0);\n"
    "  clipZ = p.z;\n"
    "  gl_Position = vec4(p.xy, p.z * p.w, p.w);\n"
    "}\n";
// Takes clip z from -1..1 to the depth buffer's 0..1, so z = 0.2 is stored as 0.6. The value comes
// through a varying, which is interpolated with perspective correction and therefore stays linear
// across a triangle even where w varies.
const char* const kDepthFragment =
    "#version 150 core\n"
    "in float clipZ;\n"
    "void main() { gl_FragDepth = 0.5 * clipZ + 0.5; }\n";

// The SSAO pass: view normal and linear depth.
const char* const kSsaoVertex =
    "#version 150 core\n"
    "in vec3 attrPosition;\n"
    "in vec3 attrNormal;\n"
    "uniform mat4 proj;\n"
    "uniform mat4 view;\n"
    "out vec3 normal;\n"
    "out float depth;\n"
    "void main() {\n"
    "  vec4 v = view * vec4(attrPosition, 1.0);\n"
    "  normal = mat3(view) * attrNormal;\n"
    "  depth = -v.z;\n"
    "  gl_Position = proj * v;\n"
    "}\n";
// The normal is moved from -1..1 to 0..1 to fit a normalised colour format. Here nearFar holds
// (near, 1 / (far - near)), so with 1 and 200 a depth of 100.5 gives 99.5 / 199 = 0.5.
const char* const kSsaoFragment =
    "#version 150 core\n"
    "uniform vec2 nearFar;\n"
    "in vec3 normal;\n"
    "in float depth;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = vec4(0.5 * normalize(normal) + 0.5, (depth - nearFar.x) * nearFar.y); }\n";

// The main pass: diffuse light from the sky and the sun cube maps, the sun
// shadowed through the light matrix, the sky occluded by SSAO, exposure, the
// display encoding and fog.
const char* const kMainVertex =
    "#version 150 core\n"
    "in vec3 attrPosition;\n"
    "in vec3 attrNormal;\n"
    "uniform mat4 projView;\n"
    "uniform mat4 lightMat;\n"
    "out vec3 worldPos;\n"
    "out vec3 normal;\n"
    "out vec4 lightPos;\n"
    "void main() {\n"
    "  worldPos = attrPosition;\n"
    "  normal = attrNormal;\n"
    "  lightPos = lightMat * vec4(attrPosition, 1.0);\n"
    "  gl_Position = projView * vec4(attrPosition, 1.0);\n"
    "}\n";
// Env decodes a colour whose alpha is a shared exponent in quarter steps: a stored 128 means
// factor 1 and 132 means 2. Level 20 is beyond the chain, so GL clamps it to the smallest level.
// Only lightPos.xy is divided by w, matching the depth pass, and the 0.005 bias keeps surfaces
// from shadowing themselves. A negative viewport.x means no SSAO, so the occlusion factor is 1.
// The curve x / (1 + x) keeps colours below 1: x = 1 gives 0.5, or about 0.73 after the display
// encoding. Fog starts at fogDist.x and reaches its full density fogDist.y further on.
const char* const kMainFragment =
    "#version 150 core\n"
    "uniform mat4 viewInverse;\n"
    "uniform vec3 lightDir;\n"
    "uniform samplerCube lightTex0;\n"
    "uniform samplerCube lightTex1;\n"
    "uniform float lightScale;\n"
    "uniform sampler2DShadow depthTex;\n"
    "uniform sampler2D ssaoTex;\n"
    "uniform vec4 viewport;\n"
    "uniform float exposure;\n"
    "uniform vec3 fogColor;\n"
    "uniform float fogDensity;\n"
    "uniform vec2 fogDist;\n"
    "in vec3 worldPos;\n"
    "in vec3 normal;\n"
    "in vec4 lightPos;\n"
    "out vec4 fragColor;\n"
    "vec3 Env(samplerCube map, vec3 dir) {\n"
    "  vec4 e = textureLod(map, dir, 20.0);\n"
    "  return e.rgb * 255.0 / 256.0 * exp2((e.a * 255.0 - 128.0) / 4.0);\n"
    "}\n"
    "void main() {\n"
    "  vec3 n = normalize(normal);\n"
    "  vec3 s = vec3(lightPos.xy / lightPos.w, lightPos.z) * 0.5 + 0.5;\n"
    "  float shadow = texture(depthTex, vec3(s.xy, s.z - 0.005));\n"
    "  float ao = viewport.x < 0.0 ? 1.0 : texture(ssaoTex, gl_FragCoord.xy * viewport.xy + viewport.zw).r;\n"
    "  vec3 albedo = n.z > 0.9 ? vec3(0.6) : vec3(0.8, 0.45, 0.2);\n"
    "  vec3 light = Env(lightTex0, n) * ao + Env(lightTex1, lightDir) * shadow * max(dot(n, lightDir), 0.0);\n"
    "  vec3 x = exposure * lightScale * albedo * light;\n"
    "  vec3 c = pow(x / (1.0 + x), vec3(1.0 / 2.2));\n"
    "  float d = length(worldPos - viewInverse[3].xyz);\n"
    "  fragColor = vec4(mix(c, fogColor, fogDensity * clamp((d - fogDist.x) / fogDist.y, 0.0, 1.0)), 1.0);\n"
    "}\n";

// Interleaved layout; Draw depends on the normal following directly after the position.
struct Vertex {
  CVec3f position;
  CVec3f normal;
};

// Two triangles of the quad a, b, c, d (counter-clockwise seen from outside).
void AddQuad(std::vector<Vertex>& v, const CVec3f& a, const CVec3f& b, const CVec3f& c, const CVec3f& d,
             const CVec3f& n) {
  // The triangles a, b, c and a, c, d share the diagonal and keep the winding, which back-face
  // culling in the passes depends on.
  for (const CVec3f& p : {a, b, c, a, c, d}) v.push_back(Vertex{p, n});
}

}  // namespace

TestScene::TestScene()
    : m_depth(std::make_unique<engine::Program>(test_support::BuildProgram(kDepthVertex, kDepthFragment))),
      m_ssao(std::make_unique<engine::Program>(test_support::BuildProgram(kSsaoVertex, kSsaoFragment))),
      m_main(std::make_unique<engine::Program>(test_support::BuildProgram(kMainVertex, kMainFragment))) {
  std::vector<Vertex> v;
  // The floor must come first, because the box's vertex count is the total less the floor's 6.
  AddQuad(v, CVec3f(-20, -20, 0), CVec3f(20, -20, 0), CVec3f(20, 20, 0), CVec3f(-20, 20, 0), CVec3f(0, 0, 1));
  m_floorVertices = static_cast<int>(v.size());
  const float h = 8.0f;
  const float r = 4.0f;
  // The top and four sides, 30 vertices in all. The underside is left out, as it lies on the floor
  // and cannot be seen. With r as half the width, the box measures 8 units each way.
  AddQuad(v, CVec3f(-r, -r, h), CVec3f(r, -r, h), CVec3f(r, r, h), CVec3f(-r, r, h), CVec3f(0, 0, 1));
  AddQuad(v, CVec3f(-r, -r, 0), CVec3f(r, -r, 0), CVec3f(r, -r, h), CVec3f(-r, -r, h), CVec3f(0, -1, 0));
  AddQuad(v, CVec3f(r, -r, 0), CVec3f(r, r, 0), CVec3f(r, r, h), CVec3f(r, -r, h), CVec3f(1, 0, 0));
  AddQuad(v, CVec3f(r, r, 0), CVec3f(-r, r, 0), CVec3f(-r, r, h), CVec3f(r, r, h), CVec3f(0, 1, 0));
  AddQuad(v, CVec3f(-r, r, 0), CVec3f(-r, -r, 0), CVec3f(-r, -r, h), CVec3f(-r, r, h), CVec3f(-1, 0, 0));
  m_boxVertices = static_cast<int>(v.size()) - m_floorVertices;
  glGenBuffers(1, &m_vertices);
  glBindBuffer(GL_ARRAY_BUFFER, m_vertices);
  // GL copies the data here, so the local vector may go away afterwards.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

TestScene::~TestScene() { glDeleteBuffers(1, &m_vertices); }

void TestScene::DrawDepthPass(const engine::RenderHelper& helper) {
  // The program has to be current before the helper sets uniforms, because glUniform writes to the
  // current program. The other two passes keep the same order.
  glUseProgram(m_depth->GetId());
  helper.SetDepthPassUniforms(*m_depth);
  // The depth shader has no attrNormal, so no normals are asked for.
  Draw(*m_depth, false);
}

void TestScene::DrawSsaoPass(const engine::RenderHelper& helper) {
  glUseProgram(m_ssao->GetId());
  helper.SetSsaoPassUniforms(*m_ssao);
  Draw(*m_ssao, true);
}

void TestScene::DrawMainPass(const engine::RenderHelper& helper) {
  glUseProgram(m_main->GetId());
  helper.SetUniforms(*m_main);
  Draw(*m_main, true);
}

void TestScene::Draw(engine::Program& program, bool withNormals) {
  // The program must have an active attrPosition: a missing attribute is reported as -1, which the
  // cast would turn into a huge index.
  const GLuint position = static_cast<GLuint>(program.GetAttribLocation("attrPosition"));
  glBindBuffer(GL_ARRAY_BUFFER, m_vertices);
  glEnableVertexAttribArray(position);
  // The pointer call records the buffer bound at that moment, so m_vertices has to be bound before
  // it.
  glVertexAttribPointer(position, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  GLuint normal = 0;
  if (withNormals) {
    normal = static_cast<GLuint>(program.GetAttribLocation("attrNormal"));
    glEnableVertexAttribArray(normal);
    glVertexAttribPointer(normal, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(sizeof(CVec3f)));
  }
  glDrawArrays(GL_TRIANGLES, 0, m_floorVertices + m_boxVertices);
  // The enabled arrays belong to the bound vertex array object. Programs may place their
  // attributes at different locations, so none is left on for the next draw.
  glDisableVertexAttribArray(position);
  if (withNormals) glDisableVertexAttribArray(normal);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glUseProgram(0);
}

CCamera TestScene::MakeCamera(int width, int height) {
  // From this position the camera sees the box's top and its -x and -y sides, looking at a point 2
  // units above the floor.
  return CCamera(width, height, DegToRad(45.0f), 1.0f, 200.0f, CVec3f(-30, -30, 25), CVec3f(0, 0, 2), CVec3f(0, 0, 1));
}

// A unit vector pointing towards the light, as the main shader's dot(n, lightDir) needs: the floor
// gets 0.766. The +x and +y sides are lit, so the box's shadow falls towards the camera's side.
CVec3f TestScene::LightDir() { return CVec3f(0.3213938f, 0.5566704f, 0.7660444f); }

}  // namespace render_pass_test
