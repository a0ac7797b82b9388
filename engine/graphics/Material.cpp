/*
 * Looks properties up by string_view through the map's transparent comparator, so a std::string is
 * built only when SetFloat meets a property for the first time.
 */
#include "engine/graphics/Material.h"

namespace engine {

void Material::SetFloat(std::string_view property, float value) {
    if (auto it = floats_.find(property); it != floats_.end()) it->second = value;
    else floats_.emplace(std::string(property), value);
}

float Material::GetFloat(std::string_view property, float fallback) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? fallback : it->second;
}

bool Material::HasProperty(std::string_view property) const { return floats_.find(property) != floats_.end(); }

}  // namespace engine
