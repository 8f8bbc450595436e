#pragma once
// The factor by which every level-of-detail distance and fade-out distance is
// stretched: bigger viewports and a higher geometry quality push detail changes
// further away. The level-of-detail selection and the fade-out bindings of the
// techniques share it.

// (height + 100) * q / 768 in single precision, q from the settings' geometry
// quality: 1 gives 0.75, 2 gives 1.0, 3 gives 2.5, any other value 0.5. The width
// is not used. A viewport 668 pixels high at quality 2 gives exactly 1.
float CalcLodDistanceScale(int width, int height);
