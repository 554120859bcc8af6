#pragma once
// The pictures each screen and craft shows, named ahead of the scene so that the texture loader
// can decode them in the background before the scene is made: during the loading screen, on the
// main screen before the level selection, at the tap on a craft (a second before it opens) and,
// while a craft plays, for its finish and for the scenes the popup leads to.

#include <span>
#include <string>
#include <vector>

namespace scene_pictures {

// The pictures of a scene, in the order it first shows them.
std::span<const char* const> loadingScreen();
std::span<const char* const> mainScreen();
std::span<const char* const> levelScreen();
// A craft's own pictures from its start to its finish (level 0 is View1); empty when out of range.
std::span<const char* const> level(int level);
// What every craft shows besides its own pictures: the star of its bursts, and its finish (the
// popup and the ribbons).
std::span<const char* const> finish();
// What a craft shows after its photo (the photo drops every picture no node holds): the
// ribbons and the craft's own last pictures.
std::vector<std::string> afterPhoto(int level);

// Queue those pictures with the texture loader.
void preload(std::span<const char* const> pictures);
void preload(const std::vector<std::string>& pictures);

} // namespace scene_pictures
