// How server-supplied package identifiers go into URLs, and which store links the displays
// may open (log lines take identifiers through engine::PrintableText). Identifiers come from
// the maker's server and are not trusted: in a picture URL an identifier is one path segment,
// in a store link one query value, and both are percent-encoded so that "/", "?", "#", "&",
// "%" or spaces cannot change what is fetched or opened. Real identifiers (letters, digits, "_" and ".") pass through unchanged.
#pragma once

#include <string>
#include <string_view>

namespace engine {
class Object;
class World;
}  // namespace engine

namespace game {

// Percent-encodes every byte except the unreserved ones (A-Z a-z 0-9 - . _ ~).
std::string EncodeUrlComponent(std::string_view text);

// True when `url` is `storePrefix` followed by a non-empty encoded identifier (unreserved bytes
// and %XX only) and the prefix is an http or https address.
bool IsStoreLink(std::string_view url, std::string_view storePrefix);

// Sends the analytics event `eventName`; skipped without an analytics manager.
void SendCrossPromoEvent(engine::World& world, const std::string& eventName);
// Opens `url` when IsStoreLink(url, storePrefix); any other link is not opened, with one error
// line from `source`.
void OpenStoreLink(engine::World& world, const engine::Object& source, const std::string& url,
                   const std::string& storePrefix);

}  // namespace game
