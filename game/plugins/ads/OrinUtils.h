// Converters from the maker's configuration strings to the ad enumerations. Each compares the
// whole string, case-sensitively, with the OrinConstants names; a string naming nothing gives
// the documented fallback (NONE for networks and placements, Top for positions, Banner for
// sizes) without an error.
#pragma once

#include <string>

#include "game/plugins/ads/OrinAdTypes.h"

namespace game {

struct OrinUtils {
    static AdNetworkName GetNetworkNameEnumFromString(const std::string& NameStr);
    static PlaceholderName GetPlaceholderNameEnumFromString(const std::string& str);
    // No string yields Center.
    static BannerPosition GetBannerPositionEnumFromString(const std::string& PosStr);
    static BannerSize GetBannerSizeEnumFromString(const std::string& SizeStr);
    // The base URL of DOMAIN_1 … DOMAIN_4; "" (no server) for NONE, DOMAIN_5 and any other value.
    static std::string GetDomainStringFromEnum(DomainName domainName);
};

}  // namespace game
