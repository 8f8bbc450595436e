#version 150 core
// The colour encoding of the main pass (shared by the post-process programs).
//
// A main-pass program writes display colour for an 8-bit target: with x the
// exposed radiance (exposure times light), T(x) = (x / (1 + x))^(1 / 2.2). The
// post-process reads the frame back through the inverse of T, works on exposed
// radiance and writes T again, so a frame without bloom comes out as it went in.
// Full white decodes to a large finite value (1e5).

vec3 DecodeHdr(vec3 display) {
  vec3 y = min(pow(display, vec3(2.2)), vec3(0.99999));
  return y / (1.0 - y);
}

vec3 EncodeHdr(vec3 radiance) { return pow(radiance / (1.0 + radiance), vec3(1.0 / 2.2)); }

float Luminance(vec3 radiance) { return dot(radiance, vec3(0.2126, 0.7152, 0.0722)); }
