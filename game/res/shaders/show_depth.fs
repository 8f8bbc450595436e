// A depth texture (compare mode off) in grey.
uniform sampler2D depthTex;
in vec2 texCoord;
out vec4 fragColor;

void main() { fragColor = vec4(vec3(texture(depthTex, texCoord).r), 1.0); }
