// Material files and the Lua forms of the property records.

#include "lib/model/io/serialization_util_material.h"

#include "lib/model/io/converter_engine.h"
#include "lib/model/io/serialization_util.h"
#include "lib/model/io/serialization_util_detail.h"
#include "lib/model/mat_lib.h"
#include "lib/model/model_util.h"

#include <boost/variant/apply_visitor.hpp>
#include <boost/variant/get.hpp>
#include <boost/variant/static_visitor.hpp>

#include <memory>
#include <tuple>

namespace {

using serialization_util::detail::Fail;

// One key of a property record's table.
template <class R, class M>
struct Field {
  const char* key;
  M R::*member;
};

template <class R, class M>
constexpr Field<R, M> F(const char* key, M R::*member) {
  return {key, member};
}

// Form<R>::kFields: the keys of record R in reading order.
template <class R>
struct Form;

template <>
struct Form<prop::BasicProps> {
  static constexpr auto kFields = std::make_tuple(F("coeffs", &prop::BasicProps::coeffs));
};
template <>
struct Form<prop::TwoSidedNess> {
  static constexpr auto kFields = std::make_tuple(F("twoSided", &prop::TwoSidedNess::twoSided),
                                                  F("flipNormal", &prop::TwoSidedNess::flipNormal));
};
template <>
struct Form<prop::LightScale> {
  static constexpr auto kFields = std::make_tuple(F("lightScale", &prop::LightScale::lightScale));
};
template <>
struct Form<prop::AlphaScale> {
  static constexpr auto kFields = std::make_tuple(F("alphaScale", &prop::AlphaScale::alphaScale));
};
template <>
struct Form<prop::NormalScale> {
  static constexpr auto kFields = std::make_tuple(F("normalScale", &prop::NormalScale::normalScale));
};
template <>
struct Form<prop::AlphaTest> {
  static constexpr auto kFields = std::make_tuple(F("preferAlphaToCoverage", &prop::AlphaTest::preferAlphaToCoverage),
                                                  F("alphaThreshold", &prop::AlphaTest::alphaThreshold),
                                                  F("blend", &prop::AlphaTest::blend));
};
template <>
struct Form<prop::ColorBlend> {
  static constexpr auto kFields = std::make_tuple(F("albedoScales", &prop::ColorBlend::albedoScales),
                                                  F("colors", &prop::ColorBlend::colors));
};
template <>
struct Form<prop::DirtRust> {
  static constexpr auto kFields = std::make_tuple(
      F("dirtColor", &prop::DirtRust::dirtColor), F("rustColor", &prop::DirtRust::rustColor),
      F("dirtScale", &prop::DirtRust::dirtScale), F("rustScale", &prop::DirtRust::rustScale),
      F("dirtOpacity", &prop::DirtRust::dirtOpacity), F("rustOpacity", &prop::DirtRust::rustOpacity),
      F("age", &prop::DirtRust::age));
};
template <>
struct Form<prop::FadeOutRange> {
  static constexpr auto kFields = std::make_tuple(F("fadeOutStartDist", &prop::FadeOutRange::fadeOutStartDist),
                                                  F("fadeOutEndDist", &prop::FadeOutRange::fadeOutEndDist));
};
template <>
struct Form<prop::Operation> {
  static constexpr auto kFields =
      std::make_tuple(F("op", &prop::Operation::op), F("mode", &prop::Operation::mode),
                      F("scale", &prop::Operation::scale), F("opacity", &prop::Operation::opacity));
};
template <>
struct Form<prop::PolygonOffset> {
  static constexpr auto kFields = std::make_tuple(F("factor", &prop::PolygonOffset::factor),
                                                  F("units", &prop::PolygonOffset::units),
                                                  F("forceDepthWrite", &prop::PolygonOffset::forceDepthWrite));
};
template <>
struct Form<prop::Billboard> {
  static constexpr auto kFields = std::make_tuple(
      F("dimension", &prop::Billboard::dimension), F("coordsOH", &prop::Billboard::coordsOH),
      F("heightOH", &prop::Billboard::heightOH), F("texCoords", &prop::Billboard::texCoords),
      F("fadeInStartAngle", &prop::Billboard::fadeInStartAngle),
      F("fadeInEndAngle", &prop::Billboard::fadeInEndAngle));
};

template <class R, class M>
void ReadField(R& record, const lua::Table& table, const Field<R, M>& field) {
  GetOptional(record.*field.member, table, field.key);
}

template <class R>
void ReadFields(R& record, const lua::Table& table) {
  std::apply([&](const auto&... field) { (ReadField(record, table, field), ...); }, Form<R>::kFields);
}

// The seven texture-coordinate sets of a billboard: seven {u0, v0, u1, v1}, or 28
// corners {u, v} of seven quads, of which each quad's first and third count.
std::array<CVec4f, 7> ReadTexCoords(const lua::Table& table) {
  std::array<CVec4f, 7> result;
  if (table.entries.size() == 28) {
    const auto corner = [&](int i) { return Read<CVec2f>(table.Get(lua::Value(i + 1))); };
    for (int i = 0; i < 7; ++i) {
      const CVec2f a = corner(4 * i), c = corner(4 * i + 2);
      result[i] = CVec4f(a.x, a.y, c.x, c.y);
    }
  } else {
    for (int i = 0; i < 7; ++i) result[i] = Read<CVec4f>(table.Get(lua::Value(i + 1)));
  }
  return result;
}

bool EndsWith(const std::string& text, const char* suffix) {
  const std::string s(suffix);
  return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

bool IsCustomTexture(const std::string& fileName) { return !fileName.empty() && fileName[0] == '?'; }

// Replaces the held record by the one read from value, as its own kind.
struct PropertyReader : boost::static_visitor<void> {
  explicit PropertyReader(const lua::Value& v) : value(v) {}
  template <class T>
  void operator()(T& property) const {
    property = Read<T>(value);
  }
  const lua::Value& value;
};

struct PropertyWriter : boost::static_visitor<lua::Value> {
  template <class T>
  lua::Value operator()(const T& property) const {
    return Write(property);
  }
};

}  // namespace

template <class T>
T PropertyConverter<T>::operator()(const lua::Value& value) const {
  T record;
  ReadFields(record, AsTable(value));
  return record;
}

template <class T>
lua::Value PropertyConverter<T>::operator()(const T& record) const {
  lua::Table table;
  std::apply([&](const auto&... field) { (table.Put(field.key, Write(record.*field.member)), ...); },
             Form<T>::kFields);
  return table;
}

template <>
prop::ColorBlend PropertyConverter<prop::ColorBlend>::operator()(const lua::Value& value) const {
  const lua::Table& table = AsTable(value);
  prop::ColorBlend record;
  if (FindValue(table, "albedoScales") != nullptr) {
    Get(record.albedoScales, table, "albedoScales");
  } else if (FindValue(table, "albedoScale") != nullptr) {
    record.albedoScales.assign(1, Get<float>(table, "albedoScale"));
  }
  if (FindValue(table, "colors") != nullptr) {
    Get(record.colors, table, "colors");
  } else if (FindValue(table, "color") != nullptr) {
    record.colors.assign(1, Get<CVec3f>(table, "color"));
  }
  return record;
}

template <>
prop::Billboard PropertyConverter<prop::Billboard>::operator()(const lua::Value& value) const {
  const lua::Table& table = AsTable(value);
  prop::Billboard record;
  GetOptional(record.dimension, table, "dimension");
  GetOptional(record.coordsOH, table, "coordsOH");
  GetOptional(record.heightOH, table, "heightOH");
  if (const lua::Value* texCoords = FindValue(table, "texCoords")) {
    record.texCoords = ReadTexCoords(AsTable(*texCoords));
  }
  GetOptional(record.fadeInStartAngle, table, "fadeInStartAngle");
  GetOptional(record.fadeInEndAngle, table, "fadeInEndAngle");
  return record;
}

template struct PropertyConverter<prop::BasicProps>;
template struct PropertyConverter<prop::TwoSidedNess>;
template struct PropertyConverter<prop::LightScale>;
template struct PropertyConverter<prop::AlphaScale>;
template struct PropertyConverter<prop::NormalScale>;
template struct PropertyConverter<prop::AlphaTest>;
template struct PropertyConverter<prop::ColorBlend>;
template struct PropertyConverter<prop::DirtRust>;
template struct PropertyConverter<prop::FadeOutRange>;
template struct PropertyConverter<prop::Operation>;
template struct PropertyConverter<prop::PolygonOffset>;
template struct PropertyConverter<prop::Billboard>;

prop::Map Converter<prop::Map>::operator()(const lua::Value& value) const {
  if (const std::string* name = boost::get<std::string>(&value)) return prop::Map{MakeCustomTextureDesc(*name)};
  prop::Map map{Read<engine::TextureDesc>(value)};
  if (IsCustomTexture(map.td.fileName)) {
    ReadAtKey("fileName", [&] {
      Fail("a texture file name must not begin with \"?\" (a program-made texture is named by a bare string): " +
           map.td.fileName);
    });
  }
  return map;
}

lua::Value Converter<prop::Map>::operator()(const prop::Map& map) const {
  if (IsCustomTexture(map.td.fileName)) return lua::Value(map.td.fileName.substr(1));
  return Write(map.td);
}

namespace serialization_util {

Material* ReadMaterial(const lua::Table& table, const std::string& prefix, const std::string& envMap) {
  int order = 0;
  GetOptional(order, table, "order");
  const MaterialType type = Get<MaterialType>(table, "type");
  std::unique_ptr<Material> material(mat_lib::CreateMaterial(type, order));
  const lua::Table& params = detail::GetTableKeyTable(table, "params");
  const bool autoRedGreen = model_util::NeedsAutoRedGreenForNormalMaps(material->GetType());
  for (auto& property : material->GetProperties()) {
    const lua::Value* value = params.Find(lua::Value(property.first));
    if (value != nullptr) boost::apply_visitor(PropertyReader(*value), property.second);
    prop::Map* map = boost::get<prop::Map>(&property.second);
    if (map == nullptr) continue;
    const lua::Table* given = value != nullptr ? boost::get<lua::Table>(value) : nullptr;
    if (value != nullptr && given == nullptr) continue;  // a program-made texture
    const auto givesKey = [&](const char* key) { return given != nullptr && given->Find(lua::Value(key)); };
    engine::TextureDesc& td = map->td;
    if (!givesKey("redGreen") && autoRedGreen && EndsWith(property.first, "_normal")) td.redGreen = true;
    if (!givesKey("scaleDownAllowed") && td.compressionAllowed &&
        (EndsWith(td.fileName, ".tga") || EndsWith(td.fileName, ".dds"))) {
      td.scaleDownAllowed = true;
    }
  }
  auto env = material->GetProperties().find("map_env");
  if (!envMap.empty() && env != material->GetProperties().end()) {
    prop::Map* map = boost::get<prop::Map>(&env->second);
    if (map != nullptr && map->td.fileName == "c.tga") map->td.fileName = envMap;
  }
  if (!prefix.empty()) {
    material->ForEachMap([&](const std::string&, engine::TextureDesc& td) {
      if (!td.fileName.empty() && !IsCustomTexture(td.fileName)) td.fileName = prefix + td.fileName;
    });
  }
  return material.release();
}

void WriteMaterial(const Material& material, lua::Table& out) {
  out.Put("type", Write(material.GetType()));
  out.Put("order", material.GetOrder());
  lua::Table& params = out.Put("params", lua::Table());
  for (const auto& property : material.GetProperties()) {
    params.Put(property.first, boost::apply_visitor(PropertyWriter(), property.second));
  }
}

}  // namespace serialization_util
