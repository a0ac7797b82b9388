// Converters of the plugin layer's vocabulary.
#pragma once

#include <string>

#include "game/plugins/ads/DomainName.h"

namespace game {

struct OrinUtils {
    // DOMAIN_1 … DOMAIN_4 → KEY_DOMAIN_1 … KEY_DOMAIN_4 of OrinConstants; NONE, DOMAIN_5 and any
    // other value → "" (callers read the empty text as "no server configured").
    static std::string GetDomainStringFromEnum(DomainName domainName);
};

}  // namespace game
