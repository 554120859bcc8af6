#include "services/share.h"

#include "app/globals.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {
constexpr int kBannerZ = 111;
} // namespace

void captureScene(Node* root, const std::vector<Node*>& nodesToHide, const char* fileName) {
    TextureCache::getInstance()->removeAllTextures();

    // The picture is drawn straight at the screen's pixel size, so it is never stretched and its
    // scale-2 artwork is not magnified from a design-sized drawing first.
    int width = static_cast<int>(std::floor(SCREEN_SIZE.width));
    int height = static_cast<int>(std::floor(SCREEN_SIZE.height));
    if (width <= 0 || height <= 0) return;
    RenderTexture* picture = RenderTexture::create(width, height, true);
    if (!picture) return;

    // One uniform scale: the design area fits whole and the artwork's bleed fills the rest; on a
    // screen beyond the bleed's shapes the whole artwork covers the screen instead.
    Sprite* banner = Sprite::create("ShareBanner.png");
    Size art = banner->getContentSize();
    float fit = std::min(width / kDesignWidth, height / kDesignHeight);
    float cover = art.width > 0 && art.height > 0 ? std::max(width / art.width, height / art.height) : fit;
    banner->setScale(std::max(fit, cover));
    if (root) root->addChild(banner, kBannerZ);
    banner->setPosition(width / 2.0f, height / 2.0f);
    banner->setVisible(true);

    for (Node* n : nodesToHide)
        if (n) n->setVisible(false);
    picture->beginWithClear(0, 0, 0, 0);
    picture->drawNode(banner);
    picture->end();
    banner->setVisible(false);
    picture->renderNow();
    for (Node* n : nodesToHide)
        if (n) n->setVisible(true);
    picture->saveToFile(fileName);
}

void shareGame(const char* fileName) {
    HostBridge* host = HostBridge::getInstance();
    if (!host->hasMethod("shareGame")) return;
    host->call("shareGame", {fileName ? fileName : ""});
}
