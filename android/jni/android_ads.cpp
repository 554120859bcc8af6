// The ads plug-in on Android: engine::AdsPlugin over the static methods of the Java bridge
// class PapercraftAds, which hands each call to the Java AdsPlugin on the UI thread. The Java
// plug-in's events come back through the native method adEvent on Java's threads, wait in a
// queue and reach the game's listener from a frame hook on the engine's main thread.

#include "ads_events.h"
#include "jni_env.h"
#include "jni_strings.h"

#include "engine/engine.h"

#include <jni.h>

#include <optional>
#include <string>

namespace android_host {

namespace {
constexpr const char* kAdsClass = "org/papercraft/game/PapercraftAds";
constexpr const char* kNameSignature = "(Ljava/lang/String;)V";
constexpr const char* kAvailableSignature = "(Ljava/lang/String;)Z";
constexpr const char* kEventSignature = "(ILjava/lang/String;Ljava/lang/String;I)V";

jclass adsClass = nullptr; // global reference, found on the loading thread
jmethodID isInstalledMethod = nullptr;
jmethodID initializeMethod = nullptr;
jmethodID cacheMethod = nullptr;
jmethodID showMethod = nullptr;
jmethodID hideMethod = nullptr;
jmethodID isAvailableMethod = nullptr;

AdEventQueue& events() {
    static AdEventQueue queue;
    return queue;
}

void JNICALL adEvent(JNIEnv* env, jclass, jint kind, jstring name, jstring text, jint amount) {
    if (auto event = makeAdEvent(kind, toStdString(env, name), toStdString(env, text), amount))
        events().post(std::move(*event));
}

// Calls one of the bridge's (String)V methods; a Java exception is logged and cleared.
void callWithName(jmethodID method, const char* what, const std::string& name) {
    JNIEnv* env = currentEnv();
    if (!env || !adsClass || !method) return;
    jstring jname = toJavaString(env, name);
    env->CallStaticVoidMethod(adsClass, method, jname);
    if (jname) env->DeleteLocalRef(jname);
    clearException(env, what);
}

class JavaAdsPlugin final : public engine::AdsPlugin {
  public:
    void initialize() override {
        JNIEnv* env = currentEnv();
        if (!env || !adsClass || !initializeMethod) return;
        env->CallStaticVoidMethod(adsClass, initializeMethod);
        clearException(env, "ads initialize");
    }
    void cache(const std::string& name) override { callWithName(cacheMethod, "ads cache", name); }
    void show(const std::string& name) override { callWithName(showMethod, "ads show", name); }
    void hide(const std::string& name) override { callWithName(hideMethod, "ads hide", name); }
    bool isAvailable(const std::string& name) override {
        JNIEnv* env = currentEnv();
        if (!env || !adsClass || !isAvailableMethod) return false;
        jstring jname = toJavaString(env, name);
        jboolean ready = env->CallStaticBooleanMethod(adsClass, isAvailableMethod, jname);
        if (jname) env->DeleteLocalRef(jname);
        if (clearException(env, "ads isAvailable")) return false;
        return ready == JNI_TRUE;
    }
    void setListener(engine::AdsListener* listener) override { listener_ = listener; }

    // The frame hook.
    void deliver() { events().deliver(listener_); }

  private:
    engine::AdsListener* listener_ = nullptr;
};

JavaAdsPlugin plugin;
std::optional<int> frameHook;

jmethodID staticMethod(JNIEnv* env, const char* name, const char* signature) {
    jmethodID method = env->GetStaticMethodID(adsClass, name, signature);
    if (!method) {
        env->ExceptionClear();
        engine::logError("android ads: method %s%s missing", name, signature);
    }
    return method;
}
} // namespace

bool loadAds(JNIEnv* env) {
    jclass found = env->FindClass(kAdsClass);
    if (!found) {
        env->ExceptionClear();
        engine::logError("android ads: class %s missing; no ads", kAdsClass);
        return false;
    }
    adsClass = static_cast<jclass>(env->NewGlobalRef(found));
    env->DeleteLocalRef(found);
    isInstalledMethod = staticMethod(env, "isInstalled", "()Z");
    initializeMethod = staticMethod(env, "initialize", "()V");
    cacheMethod = staticMethod(env, "cache", kNameSignature);
    showMethod = staticMethod(env, "show", kNameSignature);
    hideMethod = staticMethod(env, "hide", kNameSignature);
    isAvailableMethod = staticMethod(env, "isAvailable", kAvailableSignature);
    static const JNINativeMethod natives[] = {
        {const_cast<char*>("adEvent"), const_cast<char*>(kEventSignature), reinterpret_cast<void*>(adEvent)},
    };
    if (env->RegisterNatives(adsClass, natives, 1) != JNI_OK) {
        env->ExceptionClear();
        engine::logError("android ads: cannot register adEvent; no ads");
        return false;
    }
    return true;
}

// On the engine's main thread once the director exists and before the game starts: installs
// the plug-in when the activity has a Java plug-in (none when ads are off), and the frame hook
// that delivers its events.
void installAds() {
    JNIEnv* env = currentEnv();
    if (!env || !adsClass || !isInstalledMethod || !initializeMethod || !cacheMethod || !showMethod ||
        !hideMethod || !isAvailableMethod)
        return;
    jboolean installed = env->CallStaticBooleanMethod(adsClass, isInstalledMethod);
    if (clearException(env, "ads isInstalled") || installed != JNI_TRUE) {
        engine::logInfo("android ads: no ads plug-in");
        return;
    }
    events().clear();
    engine::setAdsPlugin(&plugin);
    frameHook = engine::Director::getInstance()->addFrameHook([](float) { plugin.deliver(); });
}

void uninstallAds() {
    if (!frameHook) return;
    if (engine::Director* director = engine::Director::peekInstance()) director->removeFrameHook(*frameHook);
    frameHook.reset();
    engine::setAdsPlugin(nullptr);
    events().clear();
}

} // namespace android_host
