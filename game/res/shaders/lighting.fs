#version 150 core
// The shared lighting of the model programs' main pass: a library linked with
// every MAIN mesh program (program_table.txt), compiled once for all of them,
// and with the cut-out DEPTH and SSAO programs for FadeAt alone. It reads the
// render helper's main-pass uniforms and nothing of a material.
//
// Colours. Colour maps (albedo, colour, emissive, logo, dirt, rust) and the
// colours of materials and instances are display values: DecodeColor turns them
// into linear ones (power 2.2). Data maps (metalness, gloss, occlusion,
// normals, masks, operation maps) are linear as they are.
//
// Physically based shading (ShadePhysical), with n the unit normal, v towards
// the eye, l = lightDir towards the sun, h = normalize(l + v):
//   metalness m, gloss g, roughness r = 1 - g, alpha = max(r * r, 0.045)
//   F0 = mix(0.04, albedo, m); F = F0 + (1 - F0) (1 - v.h)^5 (Schlick)
//   D = alpha^2 / (pi ((n.h)^2 (alpha^2 - 1) + 1)^2) (GGX)
//   G = G1(n.l) G1(n.v), G1(x) = x / (x (1 - k) + k), k = alpha / 2 (Smith-Schlick)
//   f = (1 - F)(1 - m) albedo / pi + D G F / (4 (n.l)(n.v))
// - The sun: its colour is lightTex1 at its coarsest level in direction l,
//   times the shadow lookup. The colour is what a white matte surface facing
//   the sun reflects, as in the classic families: L = pi f sun (n.l).
// - The sky, lightTex0: diffuse from its coarsest level around n; specular from
//   the level r * (the coarsest) around the reflection of v, weighted by the
//   split-sum directional albedo E = F0 A + B (an analytic fit of the
//   integrated BRDF): L = (1 - E)(1 - m) albedo sky(n) + E sky(reflection).
//   Occlusion (the material's and SSAO) scales the sky only.
// - Both times lightScale (1 / the scene's light scale).
// Checks: a white dielectric (m 0, g 0) in shadow under a uniform sky of
// radiance L gives L (the diffuse weight is 1 - E); a metal reflects the sky
// tinted by its albedo (F0 = albedo); more gloss narrows the sun's highlight.
//
// Classic shading (ShadeClassic), for the families whose materials give
// matCoeff = (ambient, diffuse, specular, exponent) (reflective, transparent,
// skinned, leaf cards, billboards), with sun and sky as above:
//   L = albedo (ambient sky(n) + diffuse sun (n.l)) + specular sun (n.h)^exponent
// the sun's terms only where n.l > 0, SSAO scaling the sky, both times
// lightScale. A white surface of coefficients (0, 1, 0, e) facing the sun thus
// shows the sun's colour, as the physically based matte one does.
//
// Environment maps are RGBA8 with an exponent byte:
//   L = rgb * 255 / 256 * 2^((a * 255 - 128) / 4).
// Shadow: lightMat may be projective in x and y; z is not divided (the depth
// pass writes clip z unprojected): (p.xy / p.w, p.z) * 0.5 + 0.5, compared with
// a slope-dependent bias; outside the map counts as lit.
// SSAO: none when viewport.x < 0; else ssaoTex.r at
// gl_FragCoord.xy * viewport.xy + viewport.zw.
//
// Output (EncodeOutput), for an 8-bit target that the HDR post-process reads
// back: T(exposure L) with T(x) = (x / (1 + x))^(1 / 2.2), mixed towards
// fogColor by fogDensity * clamp((d - fogDist.x) / fogDist.y, 0, 1), d the eye
// distance.
//
// Fade-out: with (x, y) = fadeOutDist (the end and 1 / the length of the fade),
// f = d < x ? clamp((x - d) y, 0, 1) : 0; y is infinite when the fade has no
// length, which the guard keeps from the multiplication at d = x. Opaque
// programs discard where f is below a 4 x 4 ordered dither (Dither4x4).
//
// Normal maps hold x and y in red and green: xy = (2 rg - 1) * scale,
// z = sqrt(1 - |xy|^2); blue is never read. The bitangent is
// cross(n, t) * handedness.
//
// Texture operations (ApplyOperation), op 1 multiply, 2 overlay, 3 linear burn,
// mixed in by opacity * the map's alpha; coordinates (OperationCoord) from mode 0
// the texture coordinate, 1 the world x and y, 2 the world plane that faces the
// normal most, each times the operation's scale.

uniform mat4 viewInverse;
uniform vec3 lightDir;
uniform samplerCube lightTex0;
uniform samplerCube lightTex1;
uniform float lightScale;
uniform sampler2DShadow depthTex;
uniform mat4 lightMat;
uniform sampler2D ssaoTex;
uniform vec4 viewport;
uniform float exposure;
uniform vec3 fogColor;
uniform float fogDensity;
uniform vec2 fogDist;

const float kPi = 3.14159265;

vec3 DecodeColor(vec3 c) { return pow(c, vec3(2.2)); }

vec3 EyePosition() { return viewInverse[3].xyz; }

// A normal that faces the eye: turned round when it faces away.
vec3 FaceEye(vec3 n, vec3 worldPos) { return dot(n, EyePosition() - worldPos) < 0.0 ? -n : n; }

vec3 PerturbNormal(vec3 n, vec4 tangent, vec4 texel, float scale) {
  vec2 xy = (2.0 * texel.rg - 1.0) * scale;
  vec3 t = normalize(tangent.xyz - n * dot(n, tangent.xyz));
  vec3 b = cross(n, t) * tangent.w;
  return normalize(xy.x * t + xy.y * b + sqrt(max(1.0 - dot(xy, xy), 0.0)) * n);
}

// The fade-out at eye distance d; FadeFactor measures it from the main pass's eye.
float FadeAt(float d, vec2 fadeOutDist) {
  return d < fadeOutDist.x ? clamp((fadeOutDist.x - d) * fadeOutDist.y, 0.0, 1.0) : 0.0;
}

float FadeFactor(vec3 worldPos, vec2 fadeOutDist) { return FadeAt(distance(worldPos, EyePosition()), fadeOutDist); }

float Dither4x4() {
  const float kBayer[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0, 3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0,
                                     5.0);
  ivec2 p = ivec2(gl_FragCoord.xy) & 3;
  return (kBayer[p.y * 4 + p.x] + 0.5) / 16.0;
}

vec2 OperationCoord(int mode, vec2 uv, vec3 worldPos, vec3 n, vec2 scale) {
  if (mode == 1) return worldPos.xy * scale;
  if (mode == 2) {
    vec3 a = abs(n);
    if (a.z >= a.x && a.z >= a.y) return worldPos.xy * scale;
    return (a.x >= a.y ? worldPos.yz : worldPos.xz) * scale;
  }
  return uv * scale;
}

vec3 ApplyOperation(vec3 base, vec4 t, int op, float opacity) {
  vec3 result = base;
  if (op == 1) {
    result = base * t.rgb;
  } else if (op == 2) {
    result = mix(2.0 * base * t.rgb, 1.0 - 2.0 * (1.0 - base) * (1.0 - t.rgb), step(0.5, base));
  } else if (op == 3) {
    result = max(base + t.rgb - 1.0, 0.0);
  }
  return mix(base, result, clamp(opacity * t.a, 0.0, 1.0));
}

vec3 DecodeEnv(vec4 e) { return e.rgb * (255.0 / 256.0) * exp2((e.a * 255.0 - 128.0) / 4.0); }

float CoarsestLevel(samplerCube map) { return log2(float(textureSize(map, 0).x)); }

float SunShadow(vec3 worldPos, float nl) {
  vec4 p = lightMat * vec4(worldPos, 1.0);
  if (p.w <= 0.0) return 1.0;
  vec3 s = vec3(p.xy / p.w, p.z) * 0.5 + 0.5;
  if (any(lessThan(s, vec3(0.0))) || any(greaterThan(s, vec3(1.0)))) return 1.0;
  float bias = 0.001 + 0.004 * (1.0 - clamp(nl, 0.0, 1.0));
  return texture(depthTex, vec3(s.xy, s.z - bias));
}

float SsaoOcclusion() {
  if (viewport.x < 0.0) return 1.0;
  return texture(ssaoTex, gl_FragCoord.xy * viewport.xy + viewport.zw).r;
}

// The split-sum directional albedo as F0 * A + B: an analytic fit.
vec2 EnvBrdf(float roughness, float nv) {
  const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
  const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
  vec4 r = roughness * c0 + c1;
  float a004 = min(r.x * r.x, exp2(-9.28 * nv)) * r.x + r.y;
  return vec2(-1.04, 1.04) * a004 + r.zw;
}

vec3 ShadePhysical(vec3 albedo, float metal, float gloss, float occlusion, vec3 n, vec3 worldPos) {
  vec3 v = normalize(EyePosition() - worldPos);
  float roughness = clamp(1.0 - gloss, 0.0, 1.0);
  float alpha = max(roughness * roughness, 0.045);
  vec3 f0 = mix(vec3(0.04), albedo, metal);
  float nv = max(dot(n, v), 1e-4);

  vec3 l = normalize(lightDir);
  float nl = dot(n, l);
  vec3 sun = vec3(0.0);
  if (nl > 0.0) {
    vec3 h = normalize(l + v);
    float nh = max(dot(n, h), 0.0);
    float vh = max(dot(v, h), 0.0);
    vec3 F = f0 + (1.0 - f0) * pow(1.0 - vh, 5.0);
    float a2 = alpha * alpha;
    float q = nh * nh * (a2 - 1.0) + 1.0;
    float D = a2 / (kPi * q * q);
    float k = alpha / 2.0;
    float G = nl / (nl * (1.0 - k) + k) * (nv / (nv * (1.0 - k) + k));
    vec3 f = (1.0 - F) * (1.0 - metal) * albedo / kPi + D * G * F / (4.0 * nl * nv);
    vec3 sunColor = DecodeEnv(textureLod(lightTex1, l, CoarsestLevel(lightTex1)));
    sun = kPi * f * sunColor * nl * SunShadow(worldPos, nl);
  }

  vec2 ab = EnvBrdf(roughness, nv);
  vec3 e = f0 * ab.x + ab.y;
  float top = CoarsestLevel(lightTex0);
  vec3 skyDiffuse = DecodeEnv(textureLod(lightTex0, n, top));
  vec3 skySpecular = DecodeEnv(textureLod(lightTex0, reflect(-v, n), roughness * top));
  vec3 sky = ((1.0 - e) * (1.0 - metal) * albedo * skyDiffuse + e * skySpecular) * occlusion * SsaoOcclusion();
  return (sun + sky) * lightScale;
}

vec4 EncodeOutput(vec3 radiance, vec3 worldPos, float alpha) {
  vec3 x = max(exposure * radiance, vec3(0.0));
  vec3 c = pow(x / (1.0 + x), vec3(1.0 / 2.2));
  float d = distance(worldPos, EyePosition());
  float fog = fogDensity * clamp((d - fogDist.x) / fogDist.y, 0.0, 1.0);
  return vec4(mix(c, fogColor, fog), alpha);
}

vec3 ShadeClassic(vec3 albedo, vec4 coeff, vec3 n, vec3 worldPos) {
  vec3 sky = DecodeEnv(textureLod(lightTex0, n, CoarsestLevel(lightTex0))) * SsaoOcclusion();
  vec3 result = coeff.x * sky * albedo;
  vec3 l = normalize(lightDir);
  float nl = dot(n, l);
  if (nl > 0.0) {
    vec3 sun = DecodeEnv(textureLod(lightTex1, l, CoarsestLevel(lightTex1))) * SunShadow(worldPos, nl);
    vec3 h = normalize(l + normalize(EyePosition() - worldPos));
    result += coeff.y * sun * nl * albedo + coeff.z * sun * pow(max(dot(n, h), 1e-6), coeff.w);
  }
  return result * lightScale;
}
