/*
 * Table tests for two URL helpers: one percent-encodes an app identifier, the other accepts a link
 * only when it is a given web prefix followed by a single encoded identifier.
 */
#include <gtest/gtest.h>

#include "game/plugins/crosspromo/CrossPromoLinks.h"

namespace game {
namespace {

TEST(CrossPromoLinks, EncodesEverythingButUnreservedBytes) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Encoding works byte by byte with upper-case hex digits, so a two-byte UTF-8 letter becomes
    // %C3%A9. Dots stay, but the slash after them turns into %2F.
    const Case cases[] = {
        {"com.orin.city_taxi-2~", "com.orin.city_taxi-2~"},  // a real identifier is unchanged
        {"../OrinAnalytics/x", "..%2FOrinAnalytics%2Fx"},
        {"a?random=1#b", "a%3Frandom%3D1%23b"},
        {"a&b c%", "a%26b%20c%25"},
        {"\n\x7f\xc3\xa9", "%0A%7F%C3%A9"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeUrlComponent(c.in), c.out) << c.in;
}

TEST(CrossPromoLinks, StoreLinksAreThePrefixAndOneEncodedIdentifier) {
    const std::string prefix = "https://play.google.com/store/apps/details?id=";
    struct Case {
        std::string url;
        bool ok;
    };
    const Case cases[] = {
        {prefix + "com.orin.citytaxi", true},
        {prefix + "..%2Fx%20y", true},
        {prefix, false},                                  // no identifier
        {prefix + "com.a&referrer=x", false},             // a second parameter
        {prefix + "com.a#frag", false},
        {prefix + "com.a%2", false},                      // a cut escape
        {prefix + "com.a%zz", false},
        {"https://evil.example/?id=com.a", false},
        {"javascript:alert(1)//" + prefix + "com.a", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsStoreLink(c.url, prefix), c.ok) << c.url;
    // This link does start with its prefix, so what is refused is the prefix itself, for its
    // scheme.
    EXPECT_FALSE(IsStoreLink("file:///x/com.a", "file:///x/"));  // only web prefixes
    EXPECT_FALSE(IsStoreLink("com.a", ""));
}

}  // namespace
}  // namespace game
