/*
 * Wraps the engine's persistent store in typed getters and setters and builds the per-level keys.
 * The setters flush on each call, so a run of writes is cheaper through writeIntNoFlush.
 */
#include "services/settings.h"

#include "engine/engine.h"

using engine::UserDefault;

void setUDbool(std::string key, bool value) {
    UserDefault::getInstance()->setBoolForKey(key, value);
    UserDefault::getInstance()->flush();
}

bool getUDbool(std::string key) {
    return UserDefault::getInstance()->getBoolForKey(key, false);
}

void setUDint(std::string key, int value) {
    UserDefault::getInstance()->setIntegerForKey(key, value);
    UserDefault::getInstance()->flush();
}

int getUDint(std::string key) {
    // An unset key reads as 0, so a level never written counts as locked and unfinished.
    return UserDefault::getInstance()->getIntegerForKey(key, 0);
}

void setUDfloat(std::string key, float value) {
    UserDefault::getInstance()->setFloatForKey(key, value);
    UserDefault::getInstance()->flush();
}

float getUDfloat(std::string key) {
    return UserDefault::getInstance()->getFloatForKey(key, 0.f);
}

// The level goes in as it is, without a range check: 3 gives "levelNum3".
std::string levelNumKey(int level) {
    return "levelNum" + std::to_string(level);
}

std::string completeKey(int level) {
    return "Complete" + std::to_string(level);
}

void writeIntNoFlush(const std::string& key, int value) {
    UserDefault::getInstance()->setIntegerForKey(key, value);
}
