// The fragment stage of the editor's room ("noTexture"): one colour ("color", a
// display value) lit by the classic shading of lighting.fs with "matCoeff"
// (ambient, diffuse, specular, exponent), shadowed, with SSAO and fog like the
// models around it.

vec3 DecodeColor(vec3 c);
vec3 ShadeClassic(vec3 albedo, vec4 coeff, vec3 n, vec3 worldPos);
vec4 EncodeOutput(vec3 radiance, vec3 worldPos, float alpha);

uniform vec4 matCoeff;
uniform vec3 color;
in vec3 worldPos;
in vec3 worldNormal;
out vec4 fragColor;

void main() {
  fragColor = EncodeOutput(ShadeClassic(DecodeColor(color), matCoeff, normalize(worldNormal), worldPos), worldPos, 1.0);
}
