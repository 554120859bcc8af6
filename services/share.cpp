#include "services/share.h"

#include "app/globals.h"

#include <cmath>

using namespace engine;

namespace {
constexpr int kBannerZ = 111;
} // namespace

void captureScene(Node* root, const std::vector<Node*>& nodesToHide, const char* fileName) {
    TextureCache::getInstance()->removeAllTextures();

    // A: the artwork at the design size, placed and scaled to cover the screen's pixels.
    RenderTexture* artwork = RenderTexture::create(static_cast<int>(kDesignWidth), static_cast<int>(kDesignHeight), true);
    if (!artwork) return;
    artwork->setPosition(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2);
    artwork->setScale(SCREEN_SIZE.width / kDesignWidth, SCREEN_SIZE.height / kDesignHeight);

    Sprite* banner = Sprite::create("ShareBanner.png");
    banner->setScale(1.0f);
    if (root) root->addChild(banner, kBannerZ);
    banner->setPosition(kDesignWidth / 2, kDesignHeight / 2);
    banner->setVisible(true);

    for (Node* n : nodesToHide)
        if (n) n->setVisible(false);
    artwork->beginWithClear(0, 0, 0, 0);
    artwork->drawNode(banner);
    artwork->end();
    banner->setVisible(false);
    for (Node* n : nodesToHide)
        if (n) n->setVisible(true);

    // B: the screen-sized picture that is saved.
    int width = static_cast<int>(std::floor(SCREEN_SIZE.width));
    int height = static_cast<int>(std::floor(SCREEN_SIZE.height));
    RenderTexture* picture = RenderTexture::create(width, height, true);
    if (!picture) return;
    picture->begin();
    picture->drawNode(artwork);
    picture->end();
    picture->saveToFile(fileName);
}

void shareGame(const char* fileName) {
    HostBridge* host = HostBridge::getInstance();
    if (!host->hasMethod("shareGame")) return;
    host->call("shareGame", {fileName ? fileName : ""});
}
