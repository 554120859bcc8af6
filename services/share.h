#pragma once
// The share picture and the hand-off to the host's share sheet.

#include "engine/engine.h"

#include <string>
#include <vector>

// Renders the share artwork "ShareBanner.png" at the screen's pixel size into fileName in the
// writable directory. The nodes in nodesToHide are hidden during the capture and shown again.
void captureScene(engine::Node* root, const std::vector<engine::Node*>& nodesToHide, const char* fileName);
// Asks the host to share fileName (a bare name in the writable directory); nothing happens
// when the host has no "shareGame".
void shareGame(const char* fileName);
