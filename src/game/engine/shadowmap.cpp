#include "game/engine/shadowmap.h"

#include "game/engine/passquad.h"
#include "game/engine/program.h"
#include "game/engine/programmanager.h"
#include "lib/gl/util/error_check.h"
#include "lib/gl/util/memory_util.h"
#include "lib/gl/util/state_scope.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {

namespace {

const char* const kCategory = "Shadow map";

float Dot(const CVec2f& a, const CVec2f& b) { return a.x * b.x + a.y * b.y; }
CVec2f Normalized(const CVec2f& v) { return (1.0f / std::sqrt(Dot(v, v))) * v; }
// v turned a quarter to the left.
CVec2f Perp(const CVec2f& v) { return CVec2f(-v.y, v.x); }

// The point where the line through p along direction crosses the line through
// q along otherDirection.
CVec2f Meet(const CVec2f& p, const CVec2f& direction, const CVec2f& q, const CVec2f& otherDirection) {
  return IntersectSegments(p, p + direction, q, q + otherDirection).point;
}

// The centres of the near section (points 0 to 3) and the far section (4 to 7).
template <class Point>
void SectionCentres(const Point points[8], Point* nearCentre, Point* farCentre) {
  for (int i = 0; i < 4; ++i) {
    *nearCentre = *nearCentre + 0.25f * points[i];
    *farCentre = *farCentre + 0.25f * points[i + 4];
  }
}

// The trapezoid of FitLight for region points given in world space and in light
// space: its centre line follows the region's axis as far as the light crosses it.
ShadowMap::Trapezoid FitRegion(const CVec3f& lightDir, const CVec3f world[8], const CVec3f light[8], float zNear) {
  CVec3f nearCentre;
  CVec3f farCentre;
  SectionCentres(world, &nearCentre, &farCentre);
  const CVec3f axis = farCentre - nearCentre;
  const float length = axis.Length();
  const float k = length > 0.0f ? -Dot(lightDir, axis) / length : 0.0f;
  const float focus = std::min(25.0f * std::sqrt(zNear) / length, 0.5f);
  const float sine = std::sqrt(std::max(1.0f - k * k, 0.0f));
  CVec2f q[8];
  for (int i = 0; i < 8; ++i) q[i] = CVec2f(light[i].x, light[i].y);
  return ShadowMap::FitTrapezoid(q, focus, sine);
}

// Draws the points with the bound "stdCol" program in one colour.
void DrawPoints(Program& program, const std::vector<CVec2f>& points, GLenum mode, const CVec3f& color) {
  GL::VertexBufferObject<CVec2f> buffer;
  buffer.BufferData(points, GL_STREAM_DRAW);
  const GLuint position = static_cast<GLuint>(program.GetAttribLocation("attrPosition"));
  glVertexAttrib3f(static_cast<GLuint>(program.GetAttribLocation("attrColor")), color.x, color.y, color.z);
  glBindBuffer(GL_ARRAY_BUFFER, buffer.GetId());
  glEnableVertexAttribArray(position);
  glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glDrawArrays(mode, 0, static_cast<GLsizei>(points.size()));
  glDisableVertexAttribArray(position);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace

ShadowMap::ShadowMap() {
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);
  glGenTextures(1, &m_depthTex);
  memory_util::NoteTextureCreated(m_depthTex, kCategory);
  {
    GL::TextureBindingScope texture(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_depthTex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // No anisotropic filtering: the map has no mip levels to gain from it, and
    // Mesa's llvmpipe then answers every comparison with 1 (nothing shadowed).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  }
  SetSize(64);

  GL::FramebufferScope draw(GL_DRAW_FRAMEBUFFER);
  GL::FramebufferScope read(GL_READ_FRAMEBUFFER);
  glGenFramebuffers(1, &m_framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_depthTex, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  GL::CheckFramebufferStatus(GL_FRAMEBUFFER, __FILE__, __LINE__);
}

ShadowMap::~ShadowMap() {
  glDeleteFramebuffers(1, &m_framebuffer);
  memory_util::NoteTextureDestroyed(m_depthTex);
  glDeleteTextures(1, &m_depthTex);
}

void ShadowMap::ChangeSize(int width, int height, int quality) {
  SetSize(CalcSize(width, height, quality, m_maxTextureSize));
}

void ShadowMap::SetSize(int size) {
  GL::TextureBindingScope texture(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, m_depthTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  memory_util::NoteTextureAllocd(m_depthTex, GL_TEXTURE_2D, false);
  m_size = size;
}

CCamera& ShadowMap::Prepare(CCamera& lightCamera, const LightSettings& light, const CVec3f corners[8], float zNear,
                            float zFar, bool trapezoid, const CCamera& view) {
  const LightFit fit = FitLight(light.lightDir, corners, zNear, zFar, trapezoid, view);
  m_saved.Save();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
  glViewport(0, 0, m_size, m_size);
  glDisable(GL_SCISSOR_TEST);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  m_lightMat = fit.proj * fit.view;
  lightCamera = view;
  lightCamera.SetMatrices(fit.proj, fit.view);
  return lightCamera;
}

void ShadowMap::End() {
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  m_saved.Restore();
}

void ShadowMap::SetUniforms(Program& program) const {
  glActiveTexture(GL_TEXTURE7);
  glBindTexture(GL_TEXTURE_2D, m_depthTex);
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(program.GetUniformLocation("depthTex"), 7);
  glUniformMatrix4fv(program.GetUniformLocation("lightMat"), 1, GL_FALSE, m_lightMat.m);
}

void ShadowMap::DrawDebug(const CMat4f& screenProjection, float x, float y, float width, float height,
                          const LightSettings& light, const CVec3f corners[8], float zNear, bool trapezoid) {
  // The depth itself, not a comparison, while the map is shown.
  auto setCompareMode = [this](GLint mode) {
    GL::TextureBindingScope texture(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_depthTex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, mode);
  };
  setCompareMode(GL_NONE);
  DrawTexturedRect(*ProgramManager::GetInstance().GetProgram("showDepth"), "depthTex", m_depthTex, screenProjection, x,
                   y, width, height);
  setCompareMode(GL_COMPARE_REF_TO_TEXTURE);

  // Light space to the rectangle.
  auto toRect = [&](const CVec3f& ndc) {
    return CVec2f(x + width / 2 + width / 2 * ndc.x, y + height / 2 + height / 2 * ndc.y);
  };
  Program& lineProgram = *ProgramManager::GetInstance().GetProgram("stdCol");
  glUseProgram(lineProgram.GetId());
  glUniformMatrix4fv(lineProgram.GetUniformLocation("projView"), 1, GL_FALSE, screenProjection.m);
  glUniform1f(lineProgram.GetUniformLocation("alphaScale"), 1.0f);
  static const int kEdges[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
  std::vector<CVec2f> lines;
  for (int corner : kEdges) lines.push_back(toRect(TransformPoint(m_lightMat, corners[corner])));
  DrawPoints(lineProgram, lines, GL_LINES, CVec3f(1.0f, 0.0f, 0.0f));
  if (trapezoid) {
    const CMat4f lightView = CalcLightView(light.lightDir);
    const CMat4f lightProj = m_lightMat * CMat4f::Inverse(lightView);
    CVec3f lightSpace[8];
    for (int i = 0; i < 8; ++i) lightSpace[i] = TransformPoint(lightView, corners[i]);
    const Trapezoid t = FitRegion(light.lightDir, corners, lightSpace, zNear);
    auto place = [&](const CVec2f& p) { return toRect(TransformPoint(lightProj, CVec3f(p, 0.0f))); };
    const CVec2f outline[4] = {place(t.nearNegative), place(t.nearPositive), place(t.farPositive),
                               place(t.farNegative)};
    DrawPoints(lineProgram,
               {outline[0], outline[1], outline[1], outline[2], outline[2], outline[3], outline[3], outline[0]},
               GL_LINES, CVec3f(0.0f, 1.0f, 0.0f));
    glPointSize(3.0f);
    DrawPoints(lineProgram, {place(t.apex)}, GL_POINTS, CVec3f(0.0f, 1.0f, 0.0f));
    glPointSize(1.0f);
  }
  glUseProgram(0);
}

// ---------------------------------------------------------------------------

int ShadowMap::CalcSize(int width, int height, int quality, int maxTextureSize) {
  const std::int64_t side = std::max(width, height);
  std::int64_t s = 64;
  while (s < side * 3 / 2) s *= 2;
  if (quality <= 0) {
    s /= 2;
  } else {
    for (int q = 1; q < quality && s < maxTextureSize; ++q) s *= 2;
  }
  return static_cast<int>(std::min<std::int64_t>(s, maxTextureSize));
}

float ShadowMap::CalcShadowDistance(const CVec3f& lightDir, const CVec3f& viewDir, float zNear, float zFar) {
  const float t = std::max(-Dot(lightDir, viewDir), 0.0f);
  return std::min(8.0f / (t + 0.01f) * std::max(zNear, 8.0f), zFar);
}

CMat4f ShadowMap::CalcLightView(const CVec3f& lightDir) {
  // LookAt needs an up vector that is not parallel to the viewing direction.
  const CVec3f up = std::abs(lightDir.Normalized().x) > 0.9999f ? CVec3f(0.0f, 0.0f, 1.0f) : CVec3f(-1.0f, 0.0f, 0.0f);
  return CMat4f::LookAt(CVec3f(0.0f, 0.0f, 0.0f), -lightDir, up);
}

ShadowMap::Trapezoid ShadowMap::FitTrapezoid(const CVec2f q[8], float focus, float sine) {
  CVec2f nearCentre;
  CVec2f farCentre;
  SectionCentres(q, &nearCentre, &farCentre);
  const CVec2f v = farCentre - nearCentre;

  // The far edge whose midpoint is nearest to the near centre.
  int nearest = 0;
  float nearestDistance = 0.0f;
  CVec2f midpoint;
  for (int i = 0; i < 4; ++i) {
    const CVec2f m = 0.5f * (q[4 + i] + q[4 + (i + 1) % 4]);
    const float distance = Dot(m - nearCentre, m - nearCentre);
    if (i == 0 || distance < nearestDistance) {
      nearest = i;
      nearestDistance = distance;
      midpoint = m;
    }
  }
  // The edge's normal, turned to point from the near section towards the far
  // one: seen from a light behind the far section the sections' winding is
  // mirrored, and the bare normal would make the far end the near edge.
  CVec2f edgeNormal = Perp(midpoint - q[4 + nearest]);
  if (Dot(edgeNormal, v) < 0.0f) edgeNormal = -1.0f * edgeNormal;
  const CVec2f n = Normalized(edgeNormal + sine * (v - edgeNormal));

  float lo = Dot(q[0] - nearCentre, n);
  float hi = lo;
  for (int i = 1; i < 8; ++i) {
    const float p = Dot(q[i] - nearCentre, n);
    if (p < lo) {
      lo = p;
    } else if (p > hi) {
      hi = p;
    }
  }
  const float lambda = hi - lo;
  const float delta = focus * Dot(v, n) - lo;
  // The distance of the apex behind the near line that maps the focus to 80 % of
  // the map (xi = -0.6).
  float eta = (lambda * delta - 0.6f * lambda * delta) / (lambda - 2.0f * delta + 0.6f * lambda);
  if (!(eta > 0.0f)) eta = 0.001f;
  eta /= std::max(sine * sine, 1e-6f);

  Trapezoid t;
  t.apex = nearCentre + (lo - eta) * n;
  CVec2f positive = q[0];
  CVec2f negative = q[0];
  float most = -1.0f;
  float least = 1.0f;
  for (int i = 0; i < 8; ++i) {
    const CVec2f u = Normalized(q[i] - t.apex);
    const float sigma = u.y * n.x - u.x * n.y;
    if (sigma > 0.0f && sigma > most) {
      most = sigma;
      positive = q[i];
    } else if (sigma <= 0.0f && sigma < least) {
      least = sigma;
      negative = q[i];
    }
  }
  const CVec2f across = Perp(n);
  const CVec2f nearPoint = nearCentre + lo * n;
  const CVec2f farPoint = nearCentre + hi * n;
  const CVec2f positiveSide = Normalized(positive - t.apex);
  const CVec2f negativeSide = Normalized(negative - t.apex);
  t.farNegative = Meet(negative, negativeSide, farPoint, across);
  t.farPositive = Meet(positive, positiveSide, farPoint, across);
  t.nearPositive = Meet(positive, positiveSide, nearPoint, across);
  t.nearNegative = Meet(negative, negativeSide, nearPoint, across);
  return t;
}

CMat4f ShadowMap::TrapezoidToSquare(const CVec2f& apex, const CVec2f& farNegative, const CVec2f& nearPositive,
                                    const CVec2f& nearNegative) {
  // Everything is measured from the near edge, so that an apex far away (a
  // trapezoid that is almost a rectangle) loses no precision. With e along the
  // near edge and n across it, away from the apex: h0 = the apex's distance
  // behind the near edge, depth = the far edge's distance beyond it.
  const CVec2f edge = nearPositive - nearNegative;
  const float edgeLength = std::sqrt(Dot(edge, edge));
  const CVec2f e = (1.0f / edgeLength) * edge;
  CVec2f n = Perp(e);
  if (Dot(nearNegative - apex, n) < 0.0f) n = -1.0f * n;
  const float h0 = Dot(nearNegative - apex, n);
  const float depth = Dot(farNegative - nearNegative, n);

  // w = 1 + d / h0 with d the distance beyond the near edge: 1 on the near edge,
  // 0 through the apex.
  // y = 1 + a d, so that y / w is 1 on the near edge and -1 on the far one.
  const float a = -(2.0f * h0 + depth) / (h0 * depth);
  // x = g . (p - nearNegative) - 1, so that x / w is -1 along the side through
  // nearNegative and 1 along the side through nearPositive.
  const float ge = 2.0f / edgeLength;
  const float gn = (-1.0f - ge * Dot(nearNegative - apex, e)) / h0;
  const CVec2f g = ge * e + gn * n;

  CMat4f r;
  // Rows in column-major storage: element (row i, column j) is m[j * 4 + i].
  auto setRow = [&r](int i, float x, float y, float z, float w) {
    r.m[i] = x;
    r.m[4 + i] = y;
    r.m[8 + i] = z;
    r.m[12 + i] = w;
  };
  setRow(0, g.x, g.y, 0.0f, -Dot(g, nearNegative) - 1.0f);
  setRow(1, a * n.x, a * n.y, 0.0f, 1.0f - a * Dot(nearNegative, n));
  setRow(2, 0.0f, 0.0f, 1.0f, 0.0f);
  setRow(3, n.x / h0, n.y / h0, 0.0f, 1.0f - Dot(nearNegative, n) / h0);
  return r;
}

ShadowMap::LightFit ShadowMap::FitLight(const CVec3f& lightDir, const CVec3f corners[8], float zNear, float zFar,
                                        bool trapezoid, const CCamera& view) {
  const CVec3f toLight = lightDir.Normalized();
  const CVec3f viewDir = (view.target - view.eye).Normalized();
  const float reach = CalcShadowDistance(toLight, viewDir, zNear, zFar) / zNear;
  // The near section of the frustum and its cross-section where shadows end.
  CVec3f region[8];
  for (int i = 0; i < 4; ++i) {
    region[i] = corners[i];
    region[i + 4] = view.eye + reach * (corners[i] - view.eye);
  }

  LightFit fit;
  fit.view = CalcLightView(toLight);
  CVec3f light[8];
  for (int i = 0; i < 8; ++i) light[i] = TransformPoint(fit.view, region[i]);
  CVec3f lo = light[0];
  CVec3f hi = light[0];
  for (int i = 1; i < 8; ++i) {
    for (int c = 0; c < 3; ++c) {
      if (light[i][c] < lo[c]) {
        lo[c] = light[i][c];
      } else if (light[i][c] > hi[c]) {
        hi[c] = light[i][c];
      }
    }
  }
  // Casters up to 100 units further towards the light still count.
  hi.z += 100.0f;

  if (!trapezoid) {
    fit.proj = CMat4f::Ortho(lo.x, hi.x, lo.y, hi.y, -hi.z, -lo.z);
    return fit;
  }
  const Trapezoid t = FitRegion(toLight, region, light, zNear);
  fit.proj = TrapezoidToSquare(t.apex, t.farNegative, t.nearPositive, t.nearNegative);
  // The depth row of the orthographic box.
  fit.proj.m[10] = 2.0f / (lo.z - hi.z);
  fit.proj.m[14] = -(hi.z + lo.z) / (lo.z - hi.z);
  return fit;
}

}  // namespace engine
