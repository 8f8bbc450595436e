// The fragment stage of the UI programs:
// - plain: the vertex colour, its alpha times alphaScale;
// - TEXTURED: the texture times the colour (white shows the texture unchanged);
// - TEXTURED and MASK: the colour, its alpha times the red channel of the mask
//   texture and alphaScale (one-channel images and glyphs take the colour).
in vec4 color;
out vec4 fragColor;

#ifdef TEXTURED
in vec2 texCoord;
#endif

#if defined(MASK)
uniform sampler2D mask;
uniform float alphaScale;
void main() { fragColor = vec4(color.rgb, color.a * texture(mask, texCoord).r * alphaScale); }
#elif defined(TEXTURED)
uniform sampler2D tex;
void main() { fragColor = texture(tex, texCoord) * color; }
#else
uniform float alphaScale;
void main() { fragColor = vec4(color.rgb, color.a * alphaScale); }
#endif
