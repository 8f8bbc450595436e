// Writes the seed corpus of the PNG fuzz target into the folder given: one small
// image of every colour type and bit depth that PNG allows, so that the fuzzer
// starts past the signature and the header checks.

#include <lodepng.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: png_seeds <folder>\n");
    return 2;
  }
  struct Kind {
    LodePNGColorType type;
    const char* name;
    std::vector<unsigned> depths;
  };
  const Kind kinds[] = {{LCT_GREY, "grey", {1, 2, 4, 8, 16}},
                        {LCT_RGB, "rgb", {8, 16}},
                        {LCT_PALETTE, "palette", {1, 2, 4, 8}},
                        {LCT_GREY_ALPHA, "grey_alpha", {8, 16}},
                        {LCT_RGBA, "rgba", {8, 16}}};
  const unsigned width = 5;
  const unsigned height = 3;
  for (const Kind& kind : kinds) {
    for (unsigned depth : kind.depths) {
      lodepng::State state;
      state.encoder.auto_convert = 0;
      for (LodePNGColorMode* mode : {&state.info_raw, &state.info_png.color}) {
        mode->colortype = kind.type;
        mode->bitdepth = depth;
        if (kind.type == LCT_PALETTE) {
          for (unsigned i = 0; i < (1u << depth) && i < 4; ++i) {
            lodepng_palette_add(mode, static_cast<unsigned char>(60 * i), 200, static_cast<unsigned char>(255 - 60 * i),
                                static_cast<unsigned char>(255 - 20 * i));
          }
        }
      }
      // Rows are padded to whole bytes; each pixel value stays below the palette size.
      const size_t rowBytes = (width * lodepng_get_bpp(&state.info_raw) + 7) / 8;
      std::vector<unsigned char> pixels(rowBytes * height);
      for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = kind.type == LCT_PALETTE ? (depth == 8 ? i % 4
                                                           : (depth == 1   ? 0x5A
                                                              : depth == 2 ? 0x1B
                                                                           : 0x12))
                                             : 37 * i + 11;
      }
      std::vector<unsigned char> png;
      const unsigned error = lodepng::encode(png, pixels, width, height, state);
      if (error != 0) {
        std::fprintf(stderr, "png_seeds: %s %u: %s\n", kind.name, depth, lodepng_error_text(error));
        return 1;
      }
      const std::string path = std::string(argv[1]) + "/" + kind.name + "_" + std::to_string(depth) + ".png";
      if (lodepng::save_file(png, path) != 0) {
        std::fprintf(stderr, "png_seeds: cannot write %s\n", path.c_str());
        return 1;
      }
    }
  }
  return 0;
}
