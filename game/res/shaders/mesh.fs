// The fragment stage of the mesh programs; the defines are those of mesh.vs.
// MAIN programs link lighting.fs, whose functions are declared below and whose
// header documents the shading, the output encoding and the fade-out.
//
// What each pass writes:
//   MAIN    the display colour of EncodeOutput, alpha 1 (opaque families) or
//           the material alpha (ALPHA); with PBR PREMUL the colour times its
//           alpha (premultiplied, drawn with GL_ONE, GL_ONE_MINUS_SRC_ALPHA)
//   DEPTH   depth only: 0.5 * clip z + 0.5
//   SSAO    rgb 0.5 * the view-space normal + 0.5, a (-view z - near) / (far - near)
//   COLOR   "instAttrColor" as it is
//   CBLEND  (m, m, m, m), m the mask's red ("cblendTex", unit 0)
// "flipNormal" 1 turns a normal that faces away from the eye round (two-sided
// materials, mirrored instances).
//
// Material conventions of PBR (uniform and sampler names are the techniques'):
//   albedoTex rgb, the albedo (a colour map); metalGlossAoTex r metalness, g
//   gloss, b occlusion; GLOSS_ONLY: albedoGlossTex rgb albedo, a gloss,
//   metalness 0, no occlusion map.
//   CBLEND: the mask (cblendTex r, or cblendDirtRustTex r with DIRT) blends the
//   albedo towards the instance colour times mix(1, albedo, cblendScale);
//   a colour of (-1, -1, -1) is none.
//   LOGO: logoTex (a 2D array) at texCoord1 and layer instAttrLogoLayer, over
//   the albedo by its alpha.
//   OP2: two texture operations on the albedo, opTex1 then opTex2
//   (opSettings = (op, mode), opScale, opOpacity).
//   DIRT: cblendDirtRustTex g dirt and b rust; each amount is
//   mask * opacity * clamp(age * scale, 0, 1). Dirt and rust lay their colour
//   (the map times dirtColor / rustColor) and their normal map over the
//   surface, as rough dielectrics.
//   NRML_MAP: normalTex (red-green) times normalScale.
//   UV1_AO: aoTex r at texCoord1 multiplies the occlusion.
//   ALPHA: the albedo map carries the opacity in alpha, a = map a * alphaScale
//   * fade: albedoOpacityTex with PREMUL (no threshold), else albedoAlphaTex
//   with the cut-out of CLASSIC ALPHA; the fade-out goes into a instead of the
//   dither. DEPTH and SSAO read the map as colorAlphaTex, as CLASSIC ALPHA.
//
// Material conventions of CLASSIC (ShadeClassic of lighting.fs with matCoeff):
//   the colour map's rgb is the albedo (a colour map): colorReflectTex (ENV),
//   colorAlphaTex (ALPHA) or colorTex (SKINNED).
//   ENV: the environment cube map envTex (RGBA8 with an exponent byte, as the
//   light's), looked up along the reflection of the eye, replaces the shaded
//   colour by colorReflectTex a: L = mix(shaded, env, a).
//   ALPHA: the material's alpha a = colorAlphaTex a * alphaScale * fade; a
//   fragment with a below alphaThreshold is cut out (0 under alpha to coverage
//   and blending), in DEPTH and SSAO too; MAIN writes a as its alpha, and the
//   fade-out goes into a instead of the dither.
//   DETAIL: detailTex at texCoordDetail multiplies the colour map's rgb.
//   NRML_MAP: normalTex (red-green), scale 1.
//   OP: one texture operation on the albedo, opTex (opSettings, opScale,
//   opOpacity).
//   SKINNED: no fade-out (the skinned materials have no range).
//   LEAF (leaf cards, ALPHA NRML_MAP): the corner's ambient light from
//   "attrPosAmbient" w scales the ambient coefficient; no two-sidedness.
// UNLIT: L = emissiveTex rgb (a colour map) * lightScale (the material's), no
// light, shadow or SSAO; fade-out by the dither; alpha 1.

#if defined(CBLEND) && !defined(MAIN)
#define CBLEND_PASS 1
#endif

out vec4 fragColor;
uniform int flipNormal;

#if defined(MAIN)
vec3 DecodeColor(vec3 c);
vec3 EyePosition();
vec3 FaceEye(vec3 n, vec3 worldPos);
vec3 PerturbNormal(vec3 n, vec4 tangent, vec4 texel, float scale);
float FadeFactor(vec3 worldPos, vec2 fadeOutDist);
float Dither4x4();
vec2 OperationCoord(int mode, vec2 uv, vec3 worldPos, vec3 n, vec2 scale);
vec3 ApplyOperation(vec3 base, vec4 t, int op, float opacity);
vec3 ShadePhysical(vec3 albedo, float metal, float gloss, float occlusion, vec3 n, vec3 worldPos);
vec4 EncodeOutput(vec3 radiance, vec3 worldPos, float alpha);

uniform vec2 fadeOutDist;
in vec3 worldPos;
in vec3 worldNormal;
in vec2 texCoord;
#endif

#if defined(ALPHA)
uniform sampler2D colorAlphaTex;
uniform float alphaScale;
uniform float alphaThreshold;
#if !defined(MAIN)
float FadeAt(float d, vec2 fadeOutDist);
uniform vec2 fadeOutDist;
in vec2 texCoord;
#endif

// The material's alpha of a colour-map alpha and a fade-out factor; a fragment
// below the threshold is cut out.
float MaterialAlpha(float mapAlpha, float fade) {
  float a = mapAlpha * alphaScale * fade;
  if (a < alphaThreshold) discard;
  return a;
}
#endif

#if defined(MAIN) && defined(PBR)
#if defined(GLOSS_ONLY)
uniform sampler2D albedoGlossTex;
#else
#if defined(ALPHA) && defined(PREMUL)
uniform sampler2D albedoOpacityTex;
#define ALBEDO_MAP albedoOpacityTex
#elif defined(ALPHA)
uniform sampler2D albedoAlphaTex;
#define ALBEDO_MAP albedoAlphaTex
#else
uniform sampler2D albedoTex;
#define ALBEDO_MAP albedoTex
#endif
uniform sampler2D metalGlossAoTex;
#endif
#if defined(NRML_MAP)
uniform sampler2D normalTex;
uniform float normalScale;
in vec4 worldTangent;
#endif
#if defined(UV1_AO) || defined(LOGO)
in vec2 texCoord1;
#endif
#if defined(UV1_AO)
uniform sampler2D aoTex;
#endif
#if defined(CBLEND)
uniform float cblendScale;
flat in vec3 cblendColor;
#if defined(DIRT)
uniform sampler2D cblendDirtRustTex;
#else
uniform sampler2D cblendTex;
#endif
#endif
#if defined(DIRT)
uniform sampler2D dirtTex;
uniform sampler2D dirtNormalTex;
uniform sampler2D rustTex;
uniform sampler2D rustNormalTex;
uniform vec3 dirtColor;
uniform vec3 rustColor;
uniform float dirtScale;
uniform float rustScale;
uniform float dirtOpacity;
uniform float rustOpacity;
flat in float age;
#endif
#if defined(LOGO)
uniform sampler2DArray logoTex;
flat in float logoLayer;
#endif
#if defined(OP2)
uniform sampler2D opTex1;
uniform sampler2D opTex2;
uniform ivec2 opSettings1;
uniform ivec2 opSettings2;
uniform vec2 opScale1;
uniform vec2 opScale2;
uniform float opOpacity1;
uniform float opOpacity2;

vec3 Operate(vec3 albedo, sampler2D map, ivec2 settings, vec2 scale, float opacity, vec3 n) {
  if (settings.x == 0) return albedo;
  vec4 t = texture(map, OperationCoord(settings.y, texCoord, worldPos, n, scale));
  return ApplyOperation(albedo, t, settings.x, opacity);
}
#endif

void main() {
#if defined(ALPHA)
  vec4 albedoAlpha = texture(ALBEDO_MAP, texCoord);
#if defined(PREMUL)
  float alpha = albedoAlpha.a * alphaScale * FadeFactor(worldPos, fadeOutDist);
#else
  float alpha = MaterialAlpha(albedoAlpha.a, FadeFactor(worldPos, fadeOutDist));
#endif
#else
  if (FadeFactor(worldPos, fadeOutDist) < Dither4x4()) discard;
#endif
  vec3 n = normalize(worldNormal);
  if (flipNormal != 0) n = FaceEye(n, worldPos);

#if defined(GLOSS_ONLY)
  vec4 albedoGloss = texture(albedoGlossTex, texCoord);
  vec3 albedo = DecodeColor(albedoGloss.rgb);
  float metal = 0.0;
  float gloss = albedoGloss.a;
  float occlusion = 1.0;
#else
#if defined(ALPHA)
  vec3 albedo = DecodeColor(albedoAlpha.rgb);
#else
  vec3 albedo = DecodeColor(texture(ALBEDO_MAP, texCoord).rgb);
#endif
  vec3 metalGlossAo = texture(metalGlossAoTex, texCoord).rgb;
  float metal = metalGlossAo.r;
  float gloss = metalGlossAo.g;
  float occlusion = metalGlossAo.b;
#endif

#if defined(CBLEND)
#if defined(DIRT)
  vec3 masks = texture(cblendDirtRustTex, texCoord).rgb;
  float mask = masks.r;
#else
  float mask = texture(cblendTex, texCoord).r;
#endif
  if (cblendColor.r >= 0.0) albedo = mix(albedo, DecodeColor(cblendColor) * mix(vec3(1.0), albedo, cblendScale), mask);
#endif

#if defined(LOGO)
  vec4 logo = texture(logoTex, vec3(texCoord1, logoLayer));
  albedo = mix(albedo, DecodeColor(logo.rgb), logo.a);
#endif

#if defined(OP2)
  albedo = Operate(albedo, opTex1, opSettings1, opScale1, opOpacity1, n);
  albedo = Operate(albedo, opTex2, opSettings2, opScale2, opOpacity2, n);
#endif

#if defined(NRML_MAP)
  vec4 normalTexel = texture(normalTex, texCoord);
  float scale = normalScale;
#endif
#if defined(DIRT)
  float dirt = masks.g * dirtOpacity * clamp(age * dirtScale, 0.0, 1.0);
  float rust = masks.b * rustOpacity * clamp(age * rustScale, 0.0, 1.0);
  albedo = mix(albedo, DecodeColor(texture(dirtTex, texCoord).rgb * dirtColor), dirt);
  albedo = mix(albedo, DecodeColor(texture(rustTex, texCoord).rgb * rustColor), rust);
  metal = mix(metal, 0.0, max(dirt, rust));
  gloss = mix(gloss, 0.0, max(dirt, rust));
  normalTexel = mix(normalTexel, texture(dirtNormalTex, texCoord), dirt);
  normalTexel = mix(normalTexel, texture(rustNormalTex, texCoord), rust);
#endif
#if defined(NRML_MAP)
  n = PerturbNormal(n, worldTangent, normalTexel, scale);
#endif

#if defined(UV1_AO)
  occlusion *= texture(aoTex, texCoord1).r;
#endif

#if defined(ALPHA) && defined(PREMUL)
  fragColor = EncodeOutput(ShadePhysical(albedo, metal, gloss, occlusion, n, worldPos), worldPos, 1.0) *
              vec4(vec3(alpha), alpha);
#elif defined(ALPHA)
  fragColor = EncodeOutput(ShadePhysical(albedo, metal, gloss, occlusion, n, worldPos), worldPos, alpha);
#else
  fragColor = EncodeOutput(ShadePhysical(albedo, metal, gloss, occlusion, n, worldPos), worldPos, 1.0);
#endif
}

#elif defined(MAIN) && defined(CLASSIC)
vec3 ShadeClassic(vec3 albedo, vec4 coeff, vec3 n, vec3 worldPos);
uniform vec4 matCoeff;
#if defined(ENV)
vec3 DecodeEnv(vec4 e);
uniform sampler2D colorReflectTex;
uniform samplerCube envTex;
#define COLOR_MAP colorReflectTex
#elif defined(ALPHA)
#define COLOR_MAP colorAlphaTex
#else
uniform sampler2D colorTex;
#define COLOR_MAP colorTex
#endif
#if defined(NRML_MAP)
uniform sampler2D normalTex;
in vec4 worldTangent;
#endif
#if defined(DETAIL)
uniform sampler2D detailTex;
in vec2 texCoordDetail;
#endif
#if defined(OP)
uniform sampler2D opTex;
uniform ivec2 opSettings;
uniform vec2 opScale;
uniform float opOpacity;
#endif
#if defined(LEAF)
in float ambientLight;
#endif

void main() {
#if defined(SKINNED)
  float fade = 1.0;
#else
  float fade = FadeFactor(worldPos, fadeOutDist);
#endif
#if !defined(ALPHA)
  if (fade < Dither4x4()) discard;
#endif
  vec3 n = normalize(worldNormal);
#if !defined(LEAF)
  if (flipNormal != 0) n = FaceEye(n, worldPos);
#endif

  vec4 color = texture(COLOR_MAP, texCoord);
#if defined(ALPHA)
  float alpha = MaterialAlpha(color.a, fade);
#else
  float alpha = 1.0;
#endif
#if defined(DETAIL)
  color.rgb *= texture(detailTex, texCoordDetail).rgb;
#endif
  vec3 albedo = DecodeColor(color.rgb);
#if defined(OP)
  if (opSettings.x != 0) {
    vec4 t = texture(opTex, OperationCoord(opSettings.y, texCoord, worldPos, n, opScale));
    albedo = ApplyOperation(albedo, t, opSettings.x, opOpacity);
  }
#endif
#if defined(NRML_MAP)
  n = PerturbNormal(n, worldTangent, texture(normalTex, texCoord), 1.0);
#endif

  vec4 coeff = matCoeff;
#if defined(LEAF)
  coeff.x *= ambientLight;
#endif
  vec3 radiance = ShadeClassic(albedo, coeff, n, worldPos);
#if defined(ENV)
  vec3 eye = normalize(EyePosition() - worldPos);
  radiance = mix(radiance, DecodeEnv(texture(envTex, reflect(-eye, n))), color.a);
#endif
  fragColor = EncodeOutput(radiance, worldPos, alpha);
}

#elif defined(MAIN) && defined(UNLIT)
uniform sampler2D emissiveTex;
uniform float lightScale;

void main() {
  if (FadeFactor(worldPos, fadeOutDist) < Dither4x4()) discard;
  fragColor = EncodeOutput(DecodeColor(texture(emissiveTex, texCoord).rgb) * lightScale, worldPos, 1.0);
}

#elif defined(DEPTH)
in float clipZ;
#if defined(ALPHA)
uniform vec3 camPos;
in vec3 worldPos;
#endif

void main() {
#if defined(ALPHA)
  MaterialAlpha(texture(colorAlphaTex, texCoord).a, FadeAt(distance(worldPos, camPos), fadeOutDist));
#endif
  gl_FragDepth = 0.5 * clipZ + 0.5;
}

#elif defined(SSAO)
uniform vec2 nearFar;
in vec3 viewPos;
in vec3 viewNormal;

void main() {
#if defined(ALPHA)
  MaterialAlpha(texture(colorAlphaTex, texCoord).a, FadeAt(length(viewPos), fadeOutDist));
#endif
  vec3 n = normalize(viewNormal);
  if (flipNormal != 0 && dot(n, viewPos) > 0.0) n = -n;
  fragColor = vec4(0.5 * n + 0.5, (-viewPos.z - nearFar.x) * nearFar.y);
}

#elif defined(COLOR)
flat in vec4 color;

void main() { fragColor = color; }

#elif defined(CBLEND_PASS)
uniform sampler2D cblendTex;
in vec2 texCoord;

void main() { fragColor = vec4(texture(cblendTex, texCoord).r); }

#endif
