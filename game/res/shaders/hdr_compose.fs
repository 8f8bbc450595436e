// The frame with its bloom added, encoded for display again; the frame's alpha
// stays (screenshots keep it).
uniform sampler2D texFramebuf;
uniform sampler2D texBlurred;
in vec2 texCoord;
out vec4 fragColor;

vec3 DecodeHdr(vec3 display);
vec3 EncodeHdr(vec3 radiance);

// The bloom holds sixteenths of the bright pass's radiance.
const float kBloom = 16.0 * 0.3;

void main() {
  vec4 frame = texture(texFramebuf, texCoord);
  vec3 bloom = kBloom * texture(texBlurred, texCoord).rgb;
  fragColor = vec4(EncodeHdr(DecodeHdr(frame.rgb) + bloom), frame.a);
}
