/*
 * Copies the given properties into the material and visits its texture maps.
 */
#include "lib/model/material.h"

Material::Material(MaterialType type, const PropertyMap& properties, int order)
    : m_type(type), m_properties(properties), m_order(order) {}

void Material::ForEachMap(const std::function<void(const std::string& name, engine::TextureDesc& td)>& fn) {
  for (auto& entry : m_properties) {
    // The pointer form of boost::get yields null for other kinds instead of throwing.
    if (prop::Map* map = boost::get<prop::Map>(&entry.second)) fn(entry.first, map->td);
  }
}
