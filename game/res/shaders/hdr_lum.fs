// The bright pass of the bloom: what the frame holds above an exposed radiance
// of 1.5, stored linearly in sixteenths (so up to 16), so that the blurs average
// light as it is.
uniform sampler2D tex;
in vec2 texCoord;
out vec4 fragColor;

vec3 DecodeHdr(vec3 display);

const float kThreshold = 1.5;
const float kRange = 16.0;

void main() {
  vec3 bright = max(DecodeHdr(texture(tex, texCoord).rgb) - vec3(kThreshold), vec3(0.0));
  fragColor = vec4(min(bright / kRange, vec3(1.0)), 1.0);
}
