// Draws a small demo scene headless and writes it to a PNG (default demo_render.png): the
// background, a white-to-black gradient, sprites (one tinted, one faded, one turned), a
// label, a particle burst and two progress bars. Uses the built assets.
//
//   demo_render [output.png] [asset-folder]

#include "engine/director.h"
#include "engine/files.h"
#include "engine/gradient_layer.h"
#include "engine/label.h"
#include "engine/particles.h"
#include "engine/progress_timer.h"
#include "engine/random.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/view.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#ifndef PAPERCRAFT_ASSET_DIR
// Used when the build defines no folder of its own. It is relative, so it then depends on the
// working directory.
#define PAPERCRAFT_ASSET_DIR "assets"
#endif

int main(int argc, char** argv) {
    const std::string output = argc > 1 ? argv[1] : "demo_render.png";
    const std::string assets = argc > 2 ? argv[2] : PAPERCRAFT_ASSET_DIR;
    // The last argument 0 keeps a value already set in the environment, so another driver can be
    // chosen from outside. Both must be set before the view is created, since SDL reads them when
    // it starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::ViewOptions options;
    options.headless = true;
    std::unique_ptr<engine::GLView> view = engine::GLView::create(options);
    if (!view) return 1;
    auto* files = engine::FileUtils::getInstance();
    files->setAssetRoot(assets);
    files->addSearchPath("images");
    files->addSearchPath("fonts");
    // A fixed seed makes whatever draws on the engine's random numbers repeat from run to run.
    engine::setRandomSeed(2024);
    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(view.get());

    engine::Scene* scene = engine::Scene::create();
    engine::Layer* layer = engine::Layer::create();
    scene->addChild(layer);
    // The gradient and the background share z 0, so the order of adding puts the gradient beneath.
    // The background's opacity of 110 out of 255 then covers it to about 43 percent.
    layer->addChild(engine::LayerGradient::create({255, 255, 255, 255}, {0, 0, 0, 255}, {1, 1}), 0);

    engine::Sprite* background = engine::Sprite::create("View2_BG.jpg");
    background->setPosition(568, 320);
    background->setOpacity(110); // lets the gradient show through
    layer->addChild(background, 0);

    engine::Sprite* panel = engine::Sprite::create("View1_MainPanel.png");
    panel->setPosition(117, 259);
    // Here z, not the order of adding, settles what covers what: papers at 1, bars at 2, this
    // panel at 3, the title at 5 and the burst at 6.
    layer->addChild(panel, 3);

    engine::Sprite* paper = engine::Sprite::create("View1_CutPaper.png");
    paper->setPosition(420, 300);
    layer->addChild(paper, 1);
    engine::Sprite* tinted = engine::Sprite::create("View1_CutPaper.png");
    tinted->setPosition(640, 300);
    tinted->setColor({120, 200, 255});
    tinted->setRotation(20);
    layer->addChild(tinted, 1);
    engine::Sprite* turned = engine::Sprite::create("View1_CutPaper.png");
    turned->setPosition(860, 300);
    turned->setTurnY(60);
    turned->setOpacity(160);
    layer->addChild(turned, 1);

    engine::Label* title = engine::Label::createWithTTF("Papercraft renderer demo", "COPRGTB.TTF", 36);
    // A label left without a texture has nothing to draw, so a system font takes its place.
    if (!title->getTexture())
        title = engine::Label::createWithTTF("Papercraft renderer demo",
                                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 36);
    title->setPosition(640, 580);
    title->setColor({200, 40, 90});
    layer->addChild(title, 5);

    engine::Sprite* barPicture = engine::Sprite::create("View1_MainPape2.png");
    engine::ProgressTimer* bar = engine::ProgressTimer::create(barPicture);
    bar->setType(engine::ProgressTimer::Type::Bar);
    // Midpoint x 0 anchors the bar at its left edge, and a change rate of 1 in x and 0 in y makes
    // only the width follow the percentage: 60 shows the left 60 percent at full height.
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(60);
    bar->setScale(0.5f);
    bar->setPosition(500, 90);
    layer->addChild(bar, 2);
    // No type is set here, so this one shows the timer's default type.
    engine::ProgressTimer* radial =
        engine::ProgressTimer::create(engine::Sprite::create("View1_CutPaper.png"));
    radial->setPercentage(70);
    radial->setScale(0.6f);
    radial->setPosition(900, 110);
    layer->addChild(radial, 2);

    engine::ParticleSystem* burst = engine::ParticleSystem::create("ToolCompleteNew.plist");
    // Without the particle file the picture is still drawn, just without the burst.
    if (burst) {
        burst->setPosition(640, 330);
        layer->addChild(burst, 6);
    }

    director->runWithScene(scene);
    // Twelve steps of 1/60 s ask for 0.2 s of animation, so that the burst has had time to spread
    // when the screen is captured.
    for (int i = 0; i < 12; ++i)
        director->mainLoop(1.f / 60);
    const bool saved = engine::captureScreen(output);
    std::printf("demo_render: %s, %u draw calls in the last frame\n", saved ? output.c_str() : "not written",
                director->getRenderer()->drawCallsLastFrame());
    // The view is a local of main, so it still exists while the director is torn down. The exit
    // code then tells a script whether the picture was written.
    engine::Director::destroyInstance();
    return saved ? 0 : 1;
}
