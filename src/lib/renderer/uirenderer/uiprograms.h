#pragma once
// The names of the UI's shader programs and of their inputs, shared by the UI
// renderer and the text renderer. Each name has one address (programs cache
// locations by the name's address).
//
// "stdCol": attrPosition, attrColor per vertex; projView, alphaScale.
// "stdTexCol": attrPosition, attrTexCoord per vertex, attrColor constant;
//   projView, textureMatrix (the texture on unit 0).
// "one_mask_alpha": as "stdTexCol", with the sampler mask and alphaScale.

namespace UI::programs {

inline constexpr char kColor[] = "stdCol";
inline constexpr char kTexture[] = "stdTexCol";
inline constexpr char kMask[] = "one_mask_alpha";

inline constexpr char kAttrPosition[] = "attrPosition";
inline constexpr char kAttrColor[] = "attrColor";
inline constexpr char kAttrTexCoord[] = "attrTexCoord";

inline constexpr char kProjView[] = "projView";
inline constexpr char kTextureMatrix[] = "textureMatrix";
inline constexpr char kMaskSampler[] = "mask";
inline constexpr char kAlphaScale[] = "alphaScale";

}  // namespace UI::programs
