// The fragment stage of the editor's room ("noTexture"): one colour ("color", a
// display value) lit by the sun and the sky of lighting.fs with "matCoeff"
// (ambient a, diffuse k, specular s, exponent e), shadowed, with SSAO and fog
// like the models around it:
//   L = (albedo (a sky(n) + k sun (n.l)) + s sun (n.h)^e) lightScale
// with the sun's terms only where n.l > 0 and SSAO scaling the sky.

vec3 DecodeColor(vec3 c);
vec3 DecodeEnv(vec4 e);
float CoarsestLevel(samplerCube map);
vec3 EyePosition();
float SunShadow(vec3 worldPos, float nl);
float SsaoOcclusion();
vec4 EncodeOutput(vec3 radiance, vec3 worldPos, float alpha);

uniform vec3 lightDir;
uniform samplerCube lightTex0;
uniform samplerCube lightTex1;
uniform float lightScale;
uniform vec4 matCoeff;
uniform vec3 color;
in vec3 worldPos;
in vec3 worldNormal;
out vec4 fragColor;

void main() {
  vec3 n = normalize(worldNormal);
  vec3 albedo = DecodeColor(color);
  vec3 l = normalize(lightDir);
  float nl = dot(n, l);
  vec3 radiance = albedo * matCoeff.x * DecodeEnv(textureLod(lightTex0, n, CoarsestLevel(lightTex0))) * SsaoOcclusion();
  if (nl > 0.0) {
    vec3 sun = DecodeEnv(textureLod(lightTex1, l, CoarsestLevel(lightTex1))) * SunShadow(worldPos, nl);
    float nh = max(dot(n, normalize(l + normalize(EyePosition() - worldPos))), 0.0);
    radiance += sun * (albedo * matCoeff.y * nl + matCoeff.z * pow(nh, matCoeff.w));
  }
  fragColor = EncodeOutput(radiance * lightScale, worldPos, 1.0);
}
