// Material files and the Lua forms of the property records.

#include "lib/model/io/serialization_util_material.h"

#include "lib/model/io/converter_engine.h"
#include "lib/model/io/converter_record.h"
#include "lib/model/io/serialization_util.h"
#include "lib/model/io/serialization_util_detail.h"
#include "lib/model/mat_lib.h"
#include "lib/model/model_util.h"

#include <boost/variant/apply_visitor.hpp>
#include <boost/variant/get.hpp>
#include <boost/variant/static_visitor.hpp>

#include <memory>
#include <tuple>

// The keys of the property records in reading order; those of prop::ColorBlend and
// prop::Billboard serve their writers only.
template <>
struct Fields<prop::BasicProps> {
  // Each entry ties a table key to the member it stands for. The string belongs to the file
  // format: a member can be renamed freely, but with a renamed key the old one in existing files
  // is no longer read and the member keeps its default.
  static constexpr auto kList = std::make_tuple(Optional("coeffs", &prop::BasicProps::coeffs));
};
template <>
struct Fields<prop::TwoSidedNess> {
  static constexpr auto kList = std::make_tuple(Optional("twoSided", &prop::TwoSidedNess::twoSided),
                                                Optional("flipNormal", &prop::TwoSidedNess::flipNormal));
};
template <>
struct Fields<prop::LightScale> {
  static constexpr auto kList = std::make_tuple(Optional("lightScale", &prop::LightScale::lightScale));
};
template <>
struct Fields<prop::AlphaScale> {
  static constexpr auto kList = std::make_tuple(Optional("alphaScale", &prop::AlphaScale::alphaScale));
};
template <>
struct Fields<prop::NormalScale> {
  static constexpr auto kList = std::make_tuple(Optional("normalScale", &prop::NormalScale::normalScale));
};
template <>
struct Fields<prop::AlphaTest> {
  static constexpr auto kList =
      std::make_tuple(Optional("preferAlphaToCoverage", &prop::AlphaTest::preferAlphaToCoverage),
                      Optional("alphaThreshold", &prop::AlphaTest::alphaThreshold),
                      Optional("blend", &prop::AlphaTest::blend));
};
template <>
struct Fields<prop::ColorBlend> {
  // Only the list keys stand here, so the writer emits only these; the reader below handles the
  // single forms by hand. A new member has to be added in both places.
  static constexpr auto kList = std::make_tuple(Optional("albedoScales", &prop::ColorBlend::albedoScales),
                                                Optional("colors", &prop::ColorBlend::colors));
};
template <>
struct Fields<prop::DirtRust> {
  static constexpr auto kList = std::make_tuple(
      Optional("dirtColor", &prop::DirtRust::dirtColor), Optional("rustColor", &prop::DirtRust::rustColor),
      Optional("dirtScale", &prop::DirtRust::dirtScale), Optional("rustScale", &prop::DirtRust::rustScale),
      Optional("dirtOpacity", &prop::DirtRust::dirtOpacity), Optional("rustOpacity", &prop::DirtRust::rustOpacity),
      Optional("age", &prop::DirtRust::age));
};
template <>
struct Fields<prop::FadeOutRange> {
  static constexpr auto kList = std::make_tuple(Optional("fadeOutStartDist", &prop::FadeOutRange::fadeOutStartDist),
                                                Optional("fadeOutEndDist", &prop::FadeOutRange::fadeOutEndDist));
};
template <>
struct Fields<prop::Operation> {
  static constexpr auto kList =
      std::make_tuple(Optional("op", &prop::Operation::op), Optional("mode", &prop::Operation::mode),
                      Optional("scale", &prop::Operation::scale), Optional("opacity", &prop::Operation::opacity));
};
template <>
struct Fields<prop::PolygonOffset> {
  static constexpr auto kList =
      std::make_tuple(Optional("factor", &prop::PolygonOffset::factor), Optional("units", &prop::PolygonOffset::units),
                      Optional("forceDepthWrite", &prop::PolygonOffset::forceDepthWrite));
};
template <>
struct Fields<prop::Billboard> {
  static constexpr auto kList = std::make_tuple(Optional("dimension", &prop::Billboard::dimension),
                                                Optional("coordsOH", &prop::Billboard::coordsOH),
                                                Optional("heightOH", &prop::Billboard::heightOH),
                                                Optional("texCoords", &prop::Billboard::texCoords),
                                                Optional("fadeInStartAngle", &prop::Billboard::fadeInStartAngle),
                                                Optional("fadeInEndAngle", &prop::Billboard::fadeInEndAngle));
};

namespace {

using serialization_util::detail::Fail;

// The seven texture-coordinate sets of a billboard: seven {u0, v0, u1, v1}, or 28
// corners {u, v} of seven quads, of which each quad's first and third count.
std::array<CVec4f, 7> ReadTexCoords(const lua::Table& table) {
  std::array<CVec4f, 7> result;
  // The entry count alone picks the form. Any count other than 28 is read as quadruples from
  // elements 1 to 7.
  if (table.entries.size() == 28) {
    const auto corner = [&](int i) { return Read<CVec2f>(table.Get(lua::Value(i + 1))); };
    for (int i = 0; i < 7; ++i) {
      // Corners 1 and 3 are opposite ones, enough to give the quad's extent. For i = 1 these are
      // corner(4) and corner(6), which are Lua elements 5 and 7.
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
  // The size test comes first because the unsigned subtraction would wrap for a text shorter than
  // the suffix. The comparison is case-sensitive: "a.tga" matches ".tga", "a.TGA" does not.
  return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

bool IsCustomTexture(const std::string& fileName) { return !fileName.empty() && fileName[0] == '?'; }

// Replaces the held record by the one read from value, as its own kind.
struct PropertyReader : boost::static_visitor<void> {
  explicit PropertyReader(const lua::Value& v) : value(v) {}
  template <class T>
  void operator()(T& property) const {
    // T is the type the variant already holds, so the file cannot change a property's kind. The
    // whole record is assigned: a key missing from the table gives the default of T, not the value
    // the material was created with.
    property = Read<T>(value);
  }
  // A reference, so the Lua value must outlive the visitor; ReadMaterial builds the visitor as a
  // temporary for a single visit.
  const lua::Value& value;
};

struct PropertyWriter : boost::static_visitor<lua::Value> {
  template <class T>
  lua::Value operator()(const T& property) const {
    return Write(property);
  }
};

}  // namespace

prop::ColorBlend Converter<prop::ColorBlend>::operator()(const lua::Value& value) const {
  const lua::Table& table = AsTable(value);
  prop::ColorBlend record;
  // The list wins: when both keys are present, the single one is not looked at. An "albedoScale"
  // of 0.5 becomes the list {0.5}, and with neither key the default list stays. The colors below
  // follow the same rule.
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

prop::Billboard Converter<prop::Billboard>::operator()(const lua::Value& value) const {
  const lua::Table& table = AsTable(value);
  prop::Billboard record;
  GetOptional(record.dimension, table, "dimension");
  GetOptional(record.coordsOH, table, "coordsOH");
  GetOptional(record.heightOH, table, "heightOH");
  // Read by hand because of its two accepted forms, which a plain key list cannot express.
  if (const lua::Value* texCoords = FindValue(table, "texCoords")) {
    record.texCoords = ReadTexCoords(AsTable(*texCoords));
  }
  GetOptional(record.fadeInStartAngle, table, "fadeInStartAngle");
  GetOptional(record.fadeInEndAngle, table, "fadeInEndAngle");
  return record;
}

// The Fields lists are defined only in this source file, so the converters that need them are
// instantiated here for users of the header. A further plain record needs its Fields, a line here
// and a Converter in the header.
template struct RecordConverter<prop::BasicProps>;
template struct RecordConverter<prop::TwoSidedNess>;
template struct RecordConverter<prop::LightScale>;
template struct RecordConverter<prop::AlphaScale>;
template struct RecordConverter<prop::NormalScale>;
template struct RecordConverter<prop::AlphaTest>;
template struct RecordConverter<prop::DirtRust>;
template struct RecordConverter<prop::FadeOutRange>;
template struct RecordConverter<prop::Operation>;
template struct RecordConverter<prop::PolygonOffset>;

lua::Value Converter<prop::ColorBlend>::operator()(const prop::ColorBlend& record) const { return WriteRecord(record); }

lua::Value Converter<prop::Billboard>::operator()(const prop::Billboard& record) const { return WriteRecord(record); }

prop::Map Converter<prop::Map>::operator()(const lua::Value& value) const {
  if (const std::string* name = boost::get<std::string>(&value)) return prop::Map{MakeCustomTextureDesc(*name)};
  prop::Map map{Read<engine::TextureDesc>(value)};
  // The writer turns a name with a leading "?" into a bare string, so the other settings of such a
  // table would be lost on saving. It is refused here instead.
  if (IsCustomTexture(map.td.fileName)) {
    ReadAtKey("fileName", [&] {
      Fail("a texture file name must not begin with \"?\" (a program-made texture is named by a bare string): " +
           map.td.fileName);
    });
  }
  return map;
}

lua::Value Converter<prop::Map>::operator()(const prop::Map& map) const {
  // Drops the marker, so "?player-logo-array" is written as "player-logo-array", which the reader
  // takes as a program-made texture again.
  if (IsCustomTexture(map.td.fileName)) return lua::Value(map.td.fileName.substr(1));
  return Write(map.td);
}

namespace serialization_util {

// Creates a material of the named type, which brings its own set of properties, and overlays the
// values found in "params". Texture flags the file left open are then derived, the environment map
// is filled in, and file names get the prefix last. The caller owns the result.
Material* ReadMaterial(const lua::Table& table, const std::string& prefix, const std::string& envMap) {
  int order = 0;
  GetOptional(order, table, "order");
  const MaterialType type = Get<MaterialType>(table, "type");
  std::unique_ptr<Material> material(mat_lib::CreateMaterial(type, order));
  const lua::Table& params = detail::GetTableKeyTable(table, "params");
  const bool autoRedGreen = model_util::NeedsAutoRedGreenForNormalMaps(material->GetType());
  // The material's own properties drive the loop, so a key in "params" that this type does not
  // have is never looked at.
  for (auto& property : material->GetProperties()) {
    const lua::Value* value = params.Find(lua::Value(property.first));
    if (value != nullptr) {
      ReadAtKey("params", [&] {
        ReadAtKey(property.first, [&] { boost::apply_visitor(PropertyReader(*value), property.second); });
      });
    }
    prop::Map* map = boost::get<prop::Map>(&property.second);
    if (map == nullptr) continue;
    // Null both when the key is absent and when the value is a string. The next line separates the
    // two: an absent key goes on with the type's default texture, which gets the derived flags as
    // well.
    const lua::Table* given = value != nullptr ? boost::get<lua::Table>(value) : nullptr;
    if (value != nullptr && given == nullptr) continue;  // a program-made texture
    const auto givesKey = [&](const char* key) { return given != nullptr && given->Find(lua::Value(key)); };
    engine::TextureDesc& td = map->td;
    // Only the presence of the key counts, so an explicit redGreen = false in the file is kept
    // even for a "_normal" property.
    if (!givesKey("redGreen") && autoRedGreen && EndsWith(property.first, "_normal")) td.redGreen = true;
    if (!givesKey("scaleDownAllowed") && td.compressionAllowed &&
        (EndsWith(td.fileName, ".tga") || EndsWith(td.fileName, ".dds"))) {
      td.scaleDownAllowed = true;
    }
  }
  auto env = material->GetProperties().find("map_env");
  if (!envMap.empty() && env != material->GetProperties().end()) {
    prop::Map* map = boost::get<prop::Map>(&env->second);
    // Only the name "c.tga" gives way to envMap; another name in the file stays. This must run
    // before the prefix is added, since the comparison would fail on a prefixed name, and so
    // envMap gets the prefix too.
    if (map != nullptr && map->td.fileName == "c.tga") map->td.fileName = envMap;
  }
  if (!prefix.empty()) {
    material->ForEachMap([&](const std::string&, engine::TextureDesc& td) {
      // Plain concatenation, so the prefix must bring its own separator: "m/" and "a.dds" give
      // "m/a.dds". An empty name has to stay empty, or the prefix alone would become a file name,
      // and a "?" name must keep its marker in front.
      if (!td.fileName.empty() && !IsCustomTexture(td.fileName)) td.fileName = prefix + td.fileName;
    });
  }
  // Ownership passes on only here; an exception thrown earlier frees the material through the
  // unique_ptr.
  return material.release();
}

void WriteMaterial(const Material& material, lua::Table& out) {
  out.Put("type", Write(material.GetType()));
  out.Put("order", material.GetOrder());
  // Put returns a reference to the table stored in out, so the loop fills it in place.
  lua::Table& params = out.Put("params", lua::Table());
  for (const auto& property : material.GetProperties()) {
    // Every property is written, including those still at their defaults, so the file does not
    // rely on the defaults of the material type.
    params.Put(property.first, boost::apply_visitor(PropertyWriter(), property.second));
  }
}

}  // namespace serialization_util
