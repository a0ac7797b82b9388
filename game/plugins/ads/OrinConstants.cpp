/*
 * Keeps four server URLs in one array that lives for the whole run, replaces them together from a
 * map, and reads them back by fixed index. It also supplies the fixed attribution identifier list,
 * which depends on none of the URLs.
 */
#include "game/plugins/ads/OrinConstants.h"

namespace game {
namespace {

// Built on the first call with four empty strings, so a read before any URL is set gives an empty
// string.
std::array<std::string, 4>& DomainURLs() {
    static std::array<std::string, 4> urls;
    return urls;
}

}  // namespace

const std::string& OrinConstants::KEY_DOMAIN_1() { return DomainURLs()[0]; }
const std::string& OrinConstants::KEY_DOMAIN_2() { return DomainURLs()[1]; }
const std::string& OrinConstants::KEY_DOMAIN_3() { return DomainURLs()[2]; }
const std::string& OrinConstants::KEY_DOMAIN_4() { return DomainURLs()[3]; }

// Each call replaces all four entries: a key absent from the map clears its entry instead of
// keeping the earlier URL, and other keys in the map are ignored.
void OrinConstants::SetDomainURLs(const std::map<std::string, std::string>& urls) {
    for (int i = 0; i < 4; ++i) {
        // Keys count from 1 and the array from 0: i = 2 looks up "DOMAIN_3" and fills element 2.
        const auto it = urls.find("DOMAIN_" + std::to_string(i + 1));
        DomainURLs()[static_cast<std::size_t>(i)] = it == urls.end() ? std::string() : it->second;
    }
}

// 49 distinct identifiers; twelve of them are listed twice, as the attribution settings carry them.
const std::array<std::string, 61>& OrinConstants::IRONSOURCE_SKAN_ID_KEY() {
    // Built once and then shared by reference. The array size must follow the list: a shorter list
    // would leave empty strings at the end, and a longer one does not compile.
    static const std::array<std::string, 61> ids{
        "5ielwaigf4",
        "c1n2dm0evq",
        "vheiqetbkh",
        "ksq4k1u9aq",
        "ki8tdetco5",
        "hi2z49pyyz",
        "eb6kesppq7",
        "a6sol1feqf",
        "baci0b7tgi",
        "6bg5e3ab3n",
        "96e9gghk9r",
        "p6x0kyti2a",
        "6bvct6ce57",
        "5cgdp1pz95",
        "udo76i7us4",
        "ukwjkytguz",
        "6bg5e3ab3n",
        "oixv1tkohp",
        "ksq4k1u9aq",
        "ikaopotcm4",
        "6bvct6ce57",
        "2nk9jxhvgz",
        "68csvelq1t",
        "tro3a3v0te",
        "wc0axz9gti",
        "68csvelq1t",
        "cb9xo7hhma",
        "njvuaw895k",
        "lw9kqigt10",
        "59ke5k06i7",
        "oa926hqtl8",
        "1od2jecj5k",
        "kacd2ueirf",
        "9uox2grpxe",
        "59ke5k06i7",
        "lseqkka8v4",
        "w0sqgdbtf7",
        "hi2z49pyyz",
        "olkjmvv3yj",
        "oqb2j0peiz",
        "96e9gghk9r",
        "ywao2r842w",
        "i3ngspff8r",
        "op9ztmhpx9",
        "kacd2ueirf",
        "1od2jecj5k",
        "9lfk7ze6go",
        "yppunujps6",
        "d7a5ad4m1c",
        "nrtcf2bbvq",
        "vmf285a0k8",
        "t8rumrx3y5",
        "a3faq4b6sj",
        "oa926hqtl8",
        "9g1t75kk3n",
        "z15lnm65ep",
        "pk6uuza271",
        "qbsbpunc3y",
        "weqtdu91s9",
        "w0sqgdbtf7",
        "pk6uuza271"};
    return ids;
}

}  // namespace game
