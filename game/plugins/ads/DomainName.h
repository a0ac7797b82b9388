// The choice of the maker's server that the plugin layer talks to (configuration download and
// cross-promotion). DOMAIN_1 … DOMAIN_4 have a base URL (OrinConstants::KEY_DOMAIN_n); NONE and
// DOMAIN_5 have none.
#pragma once

#include <optional>
#include <string_view>

namespace game {

enum class DomainName { NONE = 0, DOMAIN_1 = 1, DOMAIN_2 = 2, DOMAIN_3 = 3, DOMAIN_4 = 4, DOMAIN_5 = 5 };

// "DOMAIN_3" → DOMAIN_3; nothing for a name that is not a member.
std::optional<DomainName> DomainNameFromString(std::string_view name);

}  // namespace game
