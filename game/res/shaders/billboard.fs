// The fragment stage of the billboard programs; the defines and uniforms are
// those of billboard.gs. MAIN links lighting.fs.
//
// Alpha: a = colorAlphaTex's alpha * alphaScales[i].alphaScale * the quad's
// weight (its fade-in and the fade-out); a fragment with a below alphaThreshold
// is discarded (0 under alpha to coverage and blending).
// What each pass writes: MAIN the display colour (EncodeOutput) with alpha a,
// shaded classically (matCoeff) with a normal halfway between the picture's
// (normalTex in the quad's frame) and the tree's upright axis, so that a
// billboard is lit like a rounded crown; DEPTH the depth (0.5 * clip z + 0.5);
// COLOR "instAttrColor" as it is.

#define MAX_BILLBOARDS 16
struct AlphaScale {
  float alphaScale;
};
uniform AlphaScale alphaScales[MAX_BILLBOARDS];
uniform float alphaThreshold;
uniform sampler2D colorAlphaTex;

in vec2 texCoord;
in vec3 worldPos;
in vec3 frameNormal;
in vec3 frameTangent;
in vec3 uprightAxis;
flat in int billboard;
flat in float weight;

#if defined(MAIN)
vec3 DecodeColor(vec3 c);
vec3 PerturbNormal(vec3 n, vec4 tangent, vec4 texel, float scale);
vec3 ShadeClassic(vec3 albedo, vec4 matCoeff, vec3 n, vec3 worldPos);
vec4 EncodeOutput(vec3 radiance, vec3 worldPos, float alpha);
uniform vec4 matCoeff;
uniform sampler2D normalTex;
out vec4 fragColor;
#elif defined(DEPTH)
in float clipZ;
#elif defined(COLOR)
flat in vec4 color;
out vec4 fragColor;
#endif

void main() {
  vec4 colorAlpha = texture(colorAlphaTex, texCoord);
  float alpha = colorAlpha.a * alphaScales[clamp(billboard, 0, MAX_BILLBOARDS - 1)].alphaScale * weight;
  if (alpha < alphaThreshold) discard;
#if defined(MAIN)
  vec3 n = PerturbNormal(normalize(frameNormal), vec4(frameTangent, 1.0), texture(normalTex, texCoord), 1.0);
  n = normalize(n + normalize(uprightAxis));
  fragColor = EncodeOutput(ShadeClassic(DecodeColor(colorAlpha.rgb), matCoeff, n, worldPos), worldPos, alpha);
#elif defined(DEPTH)
  gl_FragDepth = 0.5 * clipZ + 0.5;
#elif defined(COLOR)
  fragColor = color;
#endif
}
