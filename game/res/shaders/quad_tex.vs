// A textured rectangle: position under projView and its own texture coordinate.
in vec2 attrPosition;
in vec2 attrTexCoord;
uniform mat4 projView;
out vec2 texCoord;

void main() {
  texCoord = attrTexCoord;
  gl_Position = projView * vec4(attrPosition, 0.0, 1.0);
}
