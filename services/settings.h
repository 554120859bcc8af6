#pragma once
// Typed access to the persistent store and the one table of every settings key.
//
// | key              | type | meaning                                                   |
// | "levelNum%d" 0-9 | int  | 1 = that level is open; anything else locked              |
// | "Complete%d" 0-9 | int  | 1 = that level has been finished at least once            |
// | "issoundoff"     | bool | the player switched the sound off on the main screen      |
// | "reward_video"   | bool | a rewarded video asked for by the level selection paid out |
// | "reward_test"    | bool | written false when the level selection handles a reward   |
//
// Integer progress keys are written without a flush; the store persists them at the end of
// the frame. The set* functions here flush.

#include <string>

void setUDbool(std::string key, bool value);
bool getUDbool(std::string key);
void setUDint(std::string key, int value);
int getUDint(std::string key);
void setUDfloat(std::string key, float value);
float getUDfloat(std::string key);

// "levelNum%d" and "Complete%d" for a 0-based level number.
std::string levelNumKey(int level);
std::string completeKey(int level);

// Store keys that the game writes directly (without a flush), as the popup and the level
// selection do for progress.
void writeIntNoFlush(const std::string& key, int value);

inline const char* const kSoundOffKey = "issoundoff";
inline const char* const kRewardVideoKey = "reward_video";
inline const char* const kRewardTestKey = "reward_test";
