#version 150 core
// A 9-tap Gaussian (sigma about 2 taps) along one direction: taps at 0, +-1 ...
// +-4 steps.

vec4 Blur(sampler2D tex, vec2 texCoord, vec2 step) {
  const float weights[5] = float[5](0.2270270270, 0.1945945946, 0.1216216216, 0.0540540541, 0.0162162162);
  vec4 sum = texture(tex, texCoord) * weights[0];
  for (int i = 1; i < 5; ++i) {
    sum += texture(tex, texCoord + float(i) * step) * weights[i];
    sum += texture(tex, texCoord - float(i) * step) * weights[i];
  }
  return sum;
}
