// The four blurred bloom levels added into one image, finest level heaviest,
// still in the bright pass's sixteenths.
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform sampler2D tex3;
in vec2 texCoord;
out vec4 fragColor;

void main() {
  vec3 sum = 0.4 * texture(tex0, texCoord).rgb + 0.3 * texture(tex1, texCoord).rgb +
             0.2 * texture(tex2, texCoord).rgb + 0.1 * texture(tex3, texCoord).rgb;
  fragColor = vec4(sum, 1.0);
}
