// A full-screen pass: the unit quad under projView, its position doubling as
// the texture coordinate.
in vec2 attrPosition;
uniform mat4 projView;
out vec2 texCoord;

void main() {
  texCoord = attrPosition;
  gl_Position = projView * vec4(attrPosition, 0.0, 1.0);
}
