// One bin of the luminance histogram: only samples whose exposed luminance lies
// in [range.x, range.y) pass (an occlusion query counts them; colour writes are
// masked).
uniform sampler2D texFramebuf;
uniform vec2 range;
in vec2 texCoord;
out vec4 fragColor;

vec3 DecodeHdr(vec3 display);
float Luminance(vec3 radiance);

void main() {
  float luminance = Luminance(DecodeHdr(texture(texFramebuf, texCoord).rgb));
  if (luminance < range.x || luminance >= range.y) discard;
  fragColor = vec4(1.0);
}
