// The vertex stage of the editor's room ("noTexture"): world positions, drawn
// as they are, and one normal for the whole draw (a constant attribute).

in vec3 attrPosAmbient;
in vec3 attrNormal;
uniform mat4 projView;
out vec3 worldPos;
out vec3 worldNormal;

void main() {
  worldPos = attrPosAmbient;
  worldNormal = attrNormal;
  gl_Position = projView * vec4(attrPosAmbient, 1.0);
}
