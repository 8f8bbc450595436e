// The texture as it is (filtered, and mipmapped where the texture has levels).
uniform sampler2D tex;
in vec2 texCoord;
out vec4 fragColor;

void main() { fragColor = texture(tex, texCoord); }
