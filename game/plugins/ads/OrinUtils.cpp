#include "game/plugins/ads/OrinUtils.h"

#include "game/plugins/ads/OrinConstants.h"

namespace game {

std::optional<DomainName> DomainNameFromString(std::string_view name) {
    static constexpr std::pair<std::string_view, DomainName> kNames[] = {
        {"NONE", DomainName::NONE},         {"DOMAIN_1", DomainName::DOMAIN_1}, {"DOMAIN_2", DomainName::DOMAIN_2},
        {"DOMAIN_3", DomainName::DOMAIN_3}, {"DOMAIN_4", DomainName::DOMAIN_4}, {"DOMAIN_5", DomainName::DOMAIN_5}};
    for (const auto& [text, value] : kNames)
        if (text == name) return value;
    return std::nullopt;
}

std::string OrinUtils::GetDomainStringFromEnum(DomainName domainName) {
    switch (domainName) {
        case DomainName::DOMAIN_1: return OrinConstants::KEY_DOMAIN_1();
        case DomainName::DOMAIN_2: return OrinConstants::KEY_DOMAIN_2();
        case DomainName::DOMAIN_3: return OrinConstants::KEY_DOMAIN_3();
        case DomainName::DOMAIN_4: return OrinConstants::KEY_DOMAIN_4();
        default: return "";
    }
}

}  // namespace game
