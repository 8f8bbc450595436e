// The vertex stage of the billboard programs (trees seen from afar): one point
// per billboard, which billboard.gs turns into its pictures. The defines: the
// pass, one of MAIN, DEPTH and COLOR; MULTI when the material has a list of
// billboards, which the point's index ("attrPositionIdx" w) picks from (the
// single form uses element 0).
//
// The point is the tree's foot; its normal ("attrNormal") is the tree's upright
// axis, which the instance matrix turns and scales with the rest of the tree.

in vec4 attrPositionIdx;
in vec3 attrNormal;
in mat4 instAttrModel;
#if defined(COLOR)
in vec4 instAttrColor;
flat out vec4 pointColor;
#endif

out vec3 foot;
out vec3 up;
// The model's x and y axes in the world: the picture from above spans them.
out vec3 axisX;
out vec3 axisY;
flat out int index;

void main() {
  mat3 model = mat3(instAttrModel);
  foot = (instAttrModel * vec4(attrPositionIdx.xyz, 1.0)).xyz;
  up = model * attrNormal;
  axisX = model[0];
  axisY = model[1];
#if defined(MULTI)
  index = int(attrPositionIdx.w + 0.5);
#else
  index = 0;
#endif
#if defined(COLOR)
  pointColor = instAttrColor;
#endif
  gl_Position = vec4(foot, 1.0);
}
