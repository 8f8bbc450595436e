// The vertex stage of the mesh programs, one template for every mesh family and
// pass; the program's defines (program_table.txt) choose what it is.
//
// A pass, exactly one: MAIN, DEPTH, SSAO, COLOR, or CBLEND without MAIN (the
// colour-blend mask). In MAIN a family: PBR (the physically based opaque
// materials), CLASSIC (the matCoeff shading of lighting.fs: with ENV the
// reflective materials, with ALPHA the transparent ones, with SKINNED the
// skinned ones), UNLIT (the emissive materials). The features of a variant:
//   NRML_MAP  the tangent "attrTangent" (xyz, handedness w; three floats and
//             handedness 1 with LEAF)
//   UV1_AO    the second texture coordinate "attrTexCoord1" (occlusion on it)
//   CBLEND    the instance's colour-blend colour "instAttrCblendColor" (MAIN)
//   DIRT      the instance's age "instAttrAge"
//   LOGO      the instance's logo layer "instAttrLogoLayer", on "attrTexCoord1"
//   DETAIL    the detail map's texture coordinate "attrTexCoordDetail"
//   ALPHA     in DEPTH and SSAO: "attrTexCoord" for the cut-out alpha
//   SKINNED   no "instAttrModel": the vertex follows the joints of the
//             instance's palette "joints" by "attrInfluence" (any pass)
//   LEAF      leaf cards (MAIN, DEPTH): every corner carries the card's centre
//             with its ambient light in w ("attrPosAmbient", four floats) and its
//             offset in view space ("attrOffset"), placed with "proj" and "view"
//             (the light's camera in DEPTH), so that the card faces the camera
//
// The tool requires every attribute that a technique names to be active, so a
// program declares exactly the attributes of its technique and uses each one.
// Instance attributes: "instAttrModel" (the model matrix, column-major) in every
// program but the skinned ones. The position is "attrPosAmbient" in MAIN but
// SKINNED, "attrPosition" otherwise (location 0 either way).
//
// To add a family or feature: give it a define, declare its attributes and
// outputs under it, and fill them in main() beside the others.

#if defined(CBLEND) && !defined(MAIN)
#define CBLEND_PASS 1
#endif

#if defined(LEAF)
in vec4 attrPosAmbient;
in vec3 attrOffset;
uniform mat4 proj;
uniform mat4 view;
#define POSITION attrPosAmbient.xyz
#elif defined(MAIN) && !defined(SKINNED)
in vec3 attrPosAmbient;
#define POSITION attrPosAmbient
#else
in vec3 attrPosition;
#define POSITION attrPosition
#endif
#if defined(SKINNED)
// Each vertex follows two joints of the palette: attrInfluence = (joint a,
// weight a, joint b, weight b), the joints rounded and clamped to 0 to 39. The
// blended matrix stands for the model matrix in the code below.
in vec4 attrInfluence;
uniform mat4 joints[40];
mat4 SkinMatrix() {
  int a = clamp(int(attrInfluence.x + 0.5), 0, 39);
  int b = clamp(int(attrInfluence.z + 0.5), 0, 39);
  return joints[a] * attrInfluence.y + joints[b] * attrInfluence.w;
}
#define instAttrModel SkinMatrix()
#else
in mat4 instAttrModel;
#endif

#if defined(MAIN)
uniform mat4 projView;
in vec3 attrNormal;
in vec2 attrTexCoord;
out vec3 worldPos;
out vec3 worldNormal;
out vec2 texCoord;
#if defined(NRML_MAP) && defined(LEAF)
in vec3 attrTangent;
out vec4 worldTangent;
#elif defined(NRML_MAP)
in vec4 attrTangent;
out vec4 worldTangent;
#endif
#if defined(LEAF)
out float ambientLight;
#endif
#if defined(UV1_AO) || defined(LOGO)
in vec2 attrTexCoord1;
out vec2 texCoord1;
#endif
#if defined(CBLEND)
in vec3 instAttrCblendColor;
flat out vec3 cblendColor;
#endif
#if defined(DIRT)
in float instAttrAge;
flat out float age;
#endif
#if defined(LOGO)
in float instAttrLogoLayer;
flat out float logoLayer;
#endif

#elif defined(DEPTH)
uniform mat4 projView;
// Clip z, written as the depth unprojected: the light's matrix may warp x and y.
out float clipZ;

#elif defined(SSAO)
uniform mat4 proj;
uniform mat4 view;
in vec3 attrNormal;
out vec3 viewPos;
out vec3 viewNormal;

#elif defined(COLOR)
uniform mat4 projView;
in vec4 instAttrColor;
flat out vec4 color;

#elif defined(CBLEND_PASS)
uniform mat4 projView;
in vec2 attrTexCoord;
out vec2 texCoord;

#else
#error "a mesh program names its pass"
#endif

#if defined(DETAIL)
in vec2 attrTexCoordDetail;
out vec2 texCoordDetail;
#endif
#if defined(ALPHA) && (defined(DEPTH) || defined(SSAO))
in vec2 attrTexCoord;
out vec2 texCoord;
#endif
#if defined(ALPHA) && defined(DEPTH)
// For the fade-out's distance from the eye.
out vec3 worldPos;
#endif

void main() {
  vec4 world = instAttrModel * vec4(POSITION, 1.0);
#if defined(LEAF)
  // The card's corner: its centre in view space moved by its offset; in the
  // world, the offset turned back by the view's rotation.
  vec4 cardView = view * world + vec4(attrOffset, 0.0);
  world.xyz += transpose(mat3(view)) * attrOffset;
#endif
#if defined(MAIN)
  mat3 model = mat3(instAttrModel);
  worldPos = world.xyz;
  worldNormal = model * attrNormal;
  texCoord = attrTexCoord;
#if defined(NRML_MAP) && defined(LEAF)
  worldTangent = vec4(model * attrTangent, determinant(model) < 0.0 ? -1.0 : 1.0);
#elif defined(NRML_MAP)
  // A mirroring matrix turns the texture's frame round.
  worldTangent = vec4(model * attrTangent.xyz, determinant(model) < 0.0 ? -attrTangent.w : attrTangent.w);
#endif
#if defined(LEAF)
  ambientLight = attrPosAmbient.w;
#endif
#if defined(UV1_AO) || defined(LOGO)
  texCoord1 = attrTexCoord1;
#endif
#if defined(CBLEND)
  cblendColor = instAttrCblendColor;
#endif
#if defined(DIRT)
  age = instAttrAge;
#endif
#if defined(LOGO)
  logoLayer = instAttrLogoLayer;
#endif
#if defined(LEAF)
  gl_Position = proj * cardView;
#else
  gl_Position = projView * world;
#endif
#elif defined(DEPTH)
#if defined(LEAF)
  vec4 p = proj * cardView;
#else
  vec4 p = projView * world;
#endif
  clipZ = p.z;
  gl_Position = vec4(p.xy, p.z * p.w, p.w);
#elif defined(SSAO)
  vec4 v = view * world;
  viewPos = v.xyz;
  viewNormal = mat3(view) * (mat3(instAttrModel) * attrNormal);
  gl_Position = proj * v;
#elif defined(COLOR)
  color = instAttrColor;
  gl_Position = projView * world;
#elif defined(CBLEND_PASS)
  texCoord = attrTexCoord;
  gl_Position = projView * world;
#endif
#if defined(DETAIL)
  texCoordDetail = attrTexCoordDetail;
#endif
#if defined(ALPHA) && (defined(DEPTH) || defined(SSAO))
  texCoord = attrTexCoord;
#endif
#if defined(ALPHA) && defined(DEPTH)
  worldPos = world.xyz;
#endif
}
