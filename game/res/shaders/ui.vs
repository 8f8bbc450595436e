// The vertex stage of the UI programs. Positions are UI pixels mapped by projView
// (a 2-float array reads z = 0); the colour is per vertex, or one constant value
// while its array is disabled. TEXTURED adds the texture coordinate, mapped by
// textureMatrix.
in vec3 attrPosition;
in vec4 attrColor;
uniform mat4 projView;
out vec4 color;

#ifdef TEXTURED
in vec2 attrTexCoord;
uniform mat4 textureMatrix;
out vec2 texCoord;
#endif

void main() {
  color = attrColor;
#ifdef TEXTURED
  texCoord = (textureMatrix * vec4(attrTexCoord, 0.0, 1.0)).xy;
#endif
  gl_Position = projView * vec4(attrPosition, 1.0);
}
