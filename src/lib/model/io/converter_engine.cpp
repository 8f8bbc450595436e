#include "lib/model/io/converter_engine.h"

engine::TextureDesc Converter<engine::TextureDesc>::operator()(const lua::Value& value) const {
  const lua::Table& table = AsTable(value);
  engine::TextureDesc desc;
  GetOptional(desc.type, table, "type");
  GetOptional(desc.fileName, table, "fileName");
  GetOptional(desc.magFilter, table, "magFilter");
  GetOptional(desc.minFilter, table, "minFilter");
  GetOptional(desc.wrapS, table, "wrapS");
  GetOptional(desc.wrapT, table, "wrapT");
  GetOptional(desc.mipmapAlphaScale, table, "mipmapAlphaScale");
  GetOptional(desc.compressionAllowed, table, "compressionAllowed");
  GetOptional(desc.redGreen, table, "redGreen");
  GetOptional(desc.scaleDownAllowed, table, "scaleDownAllowed");
  return desc;
}

lua::Value Converter<engine::TextureDesc>::operator()(const engine::TextureDesc& desc) const {
  lua::Table table;
  table.Put("type", Write(desc.type));
  table.Put("fileName", Write(desc.fileName));
  table.Put("magFilter", Write(desc.magFilter));
  table.Put("minFilter", Write(desc.minFilter));
  table.Put("wrapS", Write(desc.wrapS));
  table.Put("wrapT", Write(desc.wrapT));
  table.Put("mipmapAlphaScale", Write(desc.mipmapAlphaScale));
  table.Put("compressionAllowed", Write(desc.compressionAllowed));
  table.Put("redGreen", Write(desc.redGreen));
  table.Put("scaleDownAllowed", Write(desc.scaleDownAllowed));
  return table;
}

engine::TextureDesc MakeCustomTextureDesc(const std::string& name) {
  engine::TextureDesc desc;
  desc.fileName = "?" + name;
  return desc;
}
