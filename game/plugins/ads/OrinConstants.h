// The plugin layer's constant table. The server base URLs are deployment settings: the host
// sets them once at launch from the per-app settings (ConfigureDomainURLs), before any scene is
// built; they are read-only afterwards.
#pragma once

#include <array>
#include <string>

namespace game {

struct OrinConstants {
    // Base URLs of configuration servers 1 … 4: absolute URLs of a server root ending in "/",
    // or empty when the deployment gives none.
    static const std::string& KEY_DOMAIN_1() { return domains()[0]; }
    static const std::string& KEY_DOMAIN_2() { return domains()[1]; }
    static const std::string& KEY_DOMAIN_3() { return domains()[2]; }
    static const std::string& KEY_DOMAIN_4() { return domains()[3]; }

    // Sets the four base URLs (DOMAIN_1 first).
    static void ConfigureDomainURLs(const std::array<std::string, 4>& urls) { domains() = urls; }

private:
    static std::array<std::string, 4>& domains() {
        static std::array<std::string, 4> urls;
        return urls;
    }
};

}  // namespace game
