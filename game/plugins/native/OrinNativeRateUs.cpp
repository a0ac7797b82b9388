/*
 * Opens the market link directly on Android; elsewhere it builds a store page from the prefix held
 * by the world's controller, checks it and passes it to OpenURL as the second argument. When the
 * controller or a valid page is lacking, that argument is {} and the log says why.
 */
#include "game/plugins/native/OrinNativeRateUs.h"

#include <string>

#include "engine/core/Log.h"
#include "game/plugins/crosspromo/CrossPromoLinks.h"
#include "game/plugins/crosspromo/CrossPromotionServerController.h"

namespace game {

void OrinNativeRateUs::openNativeRateUs(engine::World& world) {
    engine::Application& application = world.application();
    const std::string url = kMarketDetailsURL + application.identifier;
    if (application.platform == engine::RuntimePlatform::Android) {
        application.OpenURL(url);
        return;
    }
    const auto* links = world.FindObjectOfType<CrossPromotionServerController>();
    if (!links) {
        engine::Log::Error("OrinNativeRateUs: no store address configured in this world; " + engine::PrintableText(url) +
                           " is not handed to the desktop");
        application.OpenURL(url, {});
        return;
    }
    // Read from googleStoreBaseURL because storeBaseURL is filled only in the controller's Awake;
    // this way the link does not depend on that having run.
    const std::string& prefix = links->googleStoreBaseURL;
    const std::string page = prefix + EncodeUrlComponent(application.identifier);
    if (!IsStoreLink(page, prefix)) {
        engine::Log::Error("OrinNativeRateUs: \"" + engine::PrintableText(page) + "\" is not a store link of " +
                           engine::PrintableText(prefix) + "; " + engine::PrintableText(url) + " is not handed to the desktop");
        application.OpenURL(url, {});
        return;
    }
    application.OpenURL(url, page);
}

}  // namespace game
