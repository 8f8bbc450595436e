// The geometry stage of the billboard programs: the pictures of one billboard
// around its point (GL_POINTS in, two quads at most out), facing the camera, in
// DEPTH the light.
//
// The billboard's uniforms (the techniques' names): billboards[i] with
// texCoords[7] (u0, v0, u1, v1 of the seven side views, an atlas's cells),
// dimFadeIn (width, height, the angles from the upright axis at which the view
// from above starts and ends fading in, radians), coordsOH (x0, y0, x1, y1 of
// the view from above around the point, metres along the model's x and y) and
// heightOH (its height over the point); fadeOutDists[i].fadeOutDist; and
// alphaScales[i].alphaScale (billboard.fs).
//
// - The side view: an upright quad on the foot, dimension wide and high, turned
//   about the upright axis to face the viewer. Its cell is the one of the seven
//   whose direction (cell k at k / 7 of a turn from the model's x axis) lies
//   nearest the viewer's direction around the tree.
// - The view from above: a level quad at heightOH, with the atlas cell after
//   the seventh (right of it, as wide and high).
// - With a the angle between the upright axis and the viewer's direction, the
//   view from above fades in from 0 at the start angle to 1 at the end angle and
//   the side view out by as much.
// - Both fade out with the distance of the foot from the eye like the meshes.
// Each quad winds counter-clockwise towards the viewer.

layout(points) in;
layout(triangle_strip, max_vertices = 8) out;

#define MAX_BILLBOARDS 16
struct Billboard {
  vec4 texCoords[7];
  vec4 dimFadeIn;
  vec4 coordsOH;
  float heightOH;
};
uniform Billboard billboards[MAX_BILLBOARDS];
struct FadeOutRange {
  vec2 fadeOutDist;
};
uniform FadeOutRange fadeOutDists[MAX_BILLBOARDS];
uniform mat4 projView;

#if defined(DEPTH)
uniform vec3 lightDir;
uniform vec3 camPos;
out float clipZ;
#else
uniform mat4 viewInverse;
#endif

in vec3 foot[];
in vec3 up[];
in vec3 axisX[];
in vec3 axisY[];
flat in int index[];
#if defined(COLOR)
flat in vec4 pointColor[];
flat out vec4 color;
#endif

out vec2 texCoord;
out vec3 worldPos;
// The frame of the picture: its normal towards the viewer, its u direction.
out vec3 frameNormal;
out vec3 frameTangent;
out vec3 uprightAxis;
flat out int billboard;
// The side and overhead fade and the fade-out, for the alpha.
flat out float weight;

const float kPi = 3.14159265;

void Corner(vec3 p, vec2 uv, vec3 n, vec3 t, float w) {
  worldPos = p;
  texCoord = uv;
  frameNormal = n;
  frameTangent = t;
  uprightAxis = up[0];
  billboard = index[0];
  weight = w;
#if defined(COLOR)
  color = pointColor[0];
#endif
  vec4 clip = projView * vec4(p, 1.0);
#if defined(DEPTH)
  clipZ = clip.z;
  clip.z *= clip.w;
#endif
  gl_Position = clip;
  EmitVertex();
}

void main() {
  int i = clamp(index[0], 0, MAX_BILLBOARDS - 1);
  Billboard b = billboards[i];
  float scale = length(up[0]);
  vec3 upright = up[0] / max(scale, 1e-6);
#if defined(DEPTH)
  vec3 toViewer = normalize(lightDir);
  vec3 eye = camPos;
#else
  vec3 eye = viewInverse[3].xyz;
  vec3 toViewer = normalize(eye - foot[0]);
#endif
  vec2 fade = fadeOutDists[i].fadeOutDist;
  float d = distance(eye, foot[0]);
  float fadeOut = d < fade.x ? clamp((fade.x - d) * fade.y, 0.0, 1.0) : 0.0;
  if (fadeOut <= 0.0) return;

  float a = acos(clamp(dot(toViewer, upright), -1.0, 1.0));
  float start = b.dimFadeIn.z;
  float end = b.dimFadeIn.w;
  float above = start != end ? clamp((start - a) / (start - end), 0.0, 1.0) : (a <= end ? 1.0 : 0.0);

  // The side view, turned to the viewer about the upright axis.
  vec3 level = toViewer - upright * dot(toViewer, upright);
  vec3 facing = dot(level, level) > 1e-8 ? normalize(level) : normalize(axisY[0]) * -1.0;
  vec3 right = cross(upright, facing);
  if (above < 1.0) {
    float turn = atan(dot(facing, normalize(axisY[0])), dot(facing, normalize(axisX[0])));
    int cell = int(floor(fract(turn / (2.0 * kPi)) * 7.0 + 0.5)) % 7;
    vec4 uv = b.texCoords[cell];
    vec3 halfWidth = right * (0.5 * b.dimFadeIn.x * scale);
    vec3 height = upright * (b.dimFadeIn.y * scale);
    float w = (1.0 - above) * fadeOut;
    Corner(foot[0] - halfWidth, uv.xy, facing, right, w);
    Corner(foot[0] + halfWidth, uv.zy, facing, right, w);
    Corner(foot[0] - halfWidth + height, uv.xw, facing, right, w);
    Corner(foot[0] + halfWidth + height, uv.zw, facing, right, w);
    EndPrimitive();
  }
  if (above > 0.0) {
    // The cell after the seventh.
    vec4 last = b.texCoords[6];
    vec4 uv = vec4(last.z, last.y, 2.0 * last.z - last.x, last.w);
    vec3 centre = foot[0] + upright * (b.heightOH * scale);
    vec3 x = axisX[0];
    vec3 y = axisY[0];
    // Counter-clockwise towards the viewer, from above or from below.
    if (dot(cross(x, y), toViewer) < 0.0) y = -y;
    vec4 c = b.coordsOH;
    vec3 n = normalize(cross(x, y));
    float w = above * fadeOut;
    Corner(centre + x * c.x + y * c.y, uv.xy, n, normalize(x), w);
    Corner(centre + x * c.z + y * c.y, uv.zy, n, normalize(x), w);
    Corner(centre + x * c.x + y * c.w, uv.xw, n, normalize(x), w);
    Corner(centre + x * c.z + y * c.w, uv.zw, n, normalize(x), w);
    EndPrimitive();
  }
}
