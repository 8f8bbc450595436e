// Ambient occlusion from the SSAO pass's target.
//
// normalMap holds per pixel rgb = 0.5 * n + 0.5 (the view-space normal) and
// a = (-z - near) / (far - near) (the view depth); the clear value a = 1 means no
// surface. Around each surface point eight kernel vectors, reflected about a
// random vector from the repeating noise texture rnm and turned into the
// normal's hemisphere, reach kRadius units; a sample counts as occluded when the
// surface drawn there lies in front of it, by no more than twice the radius.
// Output: 1 unoccluded, 0 fully occluded.
uniform sampler2D rnm;
uniform sampler2D normalMap;
uniform vec2 tcScale;
uniform vec3 randSphereVector[8];
uniform int samples;
uniform vec2 nearFar;
uniform vec2 nearPlaneHalfSize;
in vec2 texCoord;
out vec4 fragColor;

const float kRadius = 0.6;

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

  float occluded = 0.0;
  int count = min(samples, 8);
  for (int i = 0; i < count; ++i) {
    vec3 offset = reflect(randSphereVector[i], random);
    if (dot(offset, n) < 0.0) offset = -offset;
    vec3 q = p + kRadius * offset;
    vec2 at = q.xy * nearFar.x / (-q.z) / nearPlaneHalfSize * 0.5 + 0.5;
    float surface = ViewDepth(texture(normalMap, at).a);
    float inFront = -q.z - surface;
    if (inFront > 0.02 * kRadius && inFront < 2.0 * kRadius) occluded += 1.0;
  }
  fragColor = vec4(vec3(1.0 - occluded / float(max(count, 1))), 1.0);
}
