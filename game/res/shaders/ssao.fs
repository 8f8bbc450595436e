// Ambient occlusion from the SSAO pass's target.
//
// normalMap holds per pixel rgb = 0.5 * n + 0.5 (the view-space normal) and
// a = (-z - near) / (far - near) (the view depth); the clear value a = 1 means no
// surface. Around each surface point eight kernel vectors, reflected about a
// random vector from the repeating noise texture rnm and turned into the
// normal's hemisphere, reach a radius of kRadius times the view depth (so the
// darkening keeps its size on screen as the camera moves); a sample counts as
// occluded when the surface drawn there lies in front of it by more than a
// twentieth of the radius (the depth of a pixel is its centre's) and no more
// than twice the radius;
// samples that fall outside the target count as unoccluded. Output: 1
// unoccluded, 0 fully occluded.
uniform sampler2D rnm;
uniform sampler2D normalMap;
uniform vec2 tcScale;
uniform vec2 normalMapRes1;
uniform vec3 randSphereVector[8];
uniform int samples;
uniform vec2 nearFar;
uniform vec2 nearPlaneHalfSize;
in vec2 texCoord;
out vec4 fragColor;

const float kRadius = 0.04;

float ViewDepth(float stored) { return nearFar.x + stored * (nearFar.y - nearFar.x); }

void main() {
  vec4 normalDepth = texture(normalMap, texCoord);
  if (normalDepth.a >= 1.0) {
    fragColor = vec4(1.0);
    return;
  }
  vec3 n = normalize(normalDepth.rgb * 2.0 - 1.0);
  float depth = ViewDepth(normalDepth.a);
  vec3 p = vec3((texCoord * 2.0 - 1.0) * nearPlaneHalfSize * depth / nearFar.x, -depth);
  vec3 random = normalize(texture(rnm, texCoord * tcScale).rgb * 2.0 - 1.0);

  float radius = kRadius * depth;
  float occluded = 0.0;
  int count = min(samples, 8);
  for (int i = 0; i < count; ++i) {
    vec3 offset = reflect(randSphereVector[i], random);
    if (dot(offset, n) < 0.0) offset = -offset;
    vec3 q = p + radius * offset;
    vec2 at = q.xy * nearFar.x / (-q.z) / nearPlaneHalfSize * 0.5 + 0.5;
    if (any(lessThan(at, 0.5 * normalMapRes1)) || any(greaterThan(at, 1.0 - 0.5 * normalMapRes1))) continue;
    float surface = ViewDepth(texture(normalMap, at).a);
    float inFront = -q.z - surface;
    if (inFront > 0.05 * radius && inFront < 2.0 * radius) occluded += 1.0;
  }
  fragColor = vec4(vec3(1.0 - occluded / float(max(count, 1))), 1.0);
}
