/*
 * Reads and writes texture descriptions through a key list that RecordConverter walks, and builds
 * the descriptions of textures the program makes itself. The reader adds one check on top of the
 * generic one: after the whole record is read, a NaN alpha scale is refused.
 */
#include "lib/model/io/converter_engine.h"

#include "lib/model/io/converter_record.h"

#include <cmath>
#include <tuple>

template <>
struct Fields<engine::TextureDesc> {
  typedef engine::TextureDesc R;
  static constexpr auto kList = std::make_tuple(
      Optional("type", &R::type), Optional("fileName", &R::fileName), Optional("magFilter", &R::magFilter),
      Optional("minFilter", &R::minFilter), Optional("wrapS", &R::wrapS), Optional("wrapT", &R::wrapT),
      Optional("mipmapAlphaScale", &R::mipmapAlphaScale), Optional("compressionAllowed", &R::compressionAllowed),
      Optional("redGreen", &R::redGreen), Optional("scaleDownAllowed", &R::scaleDownAllowed));
};
template struct RecordConverter<engine::TextureDesc>;

engine::TextureDesc Converter<engine::TextureDesc>::operator()(const lua::Value& value) const {
  engine::TextureDesc desc = RecordConverter<engine::TextureDesc>::operator()(value);
  if (std::isnan(desc.mipmapAlphaScale)) {
    // The field's own read has already returned, so the throw is wrapped again to put the key on
    // the error's path.
    ReadAtKey("mipmapAlphaScale", [] {
      BOOST_THROW_EXCEPTION(ConversionException()
                            << error_infos::ErrorMessage("Number out of range (float expected): nan"));
    });
  }
  return desc;
}

engine::TextureDesc MakeCustomTextureDesc(const std::string& name) {
  engine::TextureDesc desc;
  desc.fileName = "?" + name;
  return desc;
}
