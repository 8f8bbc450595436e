// The vertical half of the separable blur; ofs is one texel's height.
uniform sampler2D tex;
uniform float ofs;
in vec2 texCoord;
out vec4 fragColor;

vec4 Blur(sampler2D tex, vec2 texCoord, vec2 step);

void main() { fragColor = Blur(tex, texCoord, vec2(0.0, ofs)); }
