// The Android side of the host bridge: "showNativeAlert" and "shareGame" call static methods
// of the Java host class, and its native method alertDidDismiss hands each dismissal to the
// engine's main thread, where NativeAlert::hostDidDismiss runs. The same game code runs on
// the desktop, whose host registers the same method names.

#include "jni_env.h"
#include "jni_strings.h"

#include "engine/engine.h"
#include "services/native_alert.h"

#include <jni.h>

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace android_host {

namespace {
JavaVM* vm = nullptr;
} // namespace

JNIEnv* currentEnv() {
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) return env;
#ifdef __ANDROID__
    if (vm->AttachCurrentThread(&env, nullptr) != JNI_OK) return nullptr; // the NDK's signature
#else
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
#endif
    return env;
}

bool clearException(JNIEnv* env, const char* what) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    engine::logWarning("android host: %s threw", what);
    return true;
}

namespace {
constexpr const char* kHostClass = "org/papercraft/game/PapercraftHost";
constexpr const char* kShowAlertSignature = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/"
                                            "lang/String;Ljava/lang/String;)Ljava/lang/String;";
constexpr const char* kShareSignature = "(Ljava/lang/String;)V";
constexpr const char* kOpenURLSignature = "(Ljava/lang/String;)Z";

jclass hostClass = nullptr; // global reference, found on the loading thread
jmethodID showNativeAlert = nullptr;
jmethodID shareGame = nullptr;
jmethodID openURL = nullptr;

// Dismissals arrive on Java's UI thread and wait here for the engine's main thread.
std::mutex pendingLock;
std::vector<std::pair<std::string, int>> pending;

void JNICALL alertDidDismiss(JNIEnv* env, jclass, jstring key, jint which) {
    std::lock_guard<std::mutex> hold(pendingLock);
    pending.emplace_back(toStdString(env, key), static_cast<int>(which));
}

std::optional<std::string> callShowNativeAlert(const std::vector<std::string>& args) {
    JNIEnv* env = currentEnv();
    if (!env || !hostClass || !showNativeAlert) return std::nullopt;
    jstring j[5] = {};
    for (size_t i = 0; i < 5; ++i)
        j[i] = toJavaString(env, i < args.size() ? args[i] : std::string());
    auto key = static_cast<jstring>(
        env->CallStaticObjectMethod(hostClass, showNativeAlert, j[0], j[1], j[2], j[3], j[4]));
    for (jstring s : j)
        if (s) env->DeleteLocalRef(s);
    if (clearException(env, "showNativeAlert")) return std::nullopt;
    std::string result = toStdString(env, key);
    if (key) env->DeleteLocalRef(key);
    if (result.empty()) return std::nullopt; // no dialog could be shown
    return result;
}

std::optional<std::string> callShareGame(const std::vector<std::string>& args) {
    JNIEnv* env = currentEnv();
    if (!env || !hostClass || !shareGame) return std::nullopt;
    jstring name = toJavaString(env, args.empty() ? std::string() : args.front());
    env->CallStaticVoidMethod(hostClass, shareGame, name);
    if (name) env->DeleteLocalRef(name);
    clearException(env, "shareGame");
    return std::string();
}

std::optional<std::string> callOpenURL(const std::vector<std::string>& args) {
    JNIEnv* env = currentEnv();
    if (!env || !hostClass || !openURL || args.empty() || !engine::HostBridge::isOpenableURL(args.front()))
        return std::string("false");
    jstring url = toJavaString(env, args.front());
    jboolean opened = env->CallStaticBooleanMethod(hostClass, openURL, url);
    if (url) env->DeleteLocalRef(url);
    if (clearException(env, "openURL")) return std::string("false");
    return std::string(opened ? "true" : "false");
}

// Runs on the engine's main thread every frame.
void deliverDismissals() {
    std::vector<std::pair<std::string, int>> due;
    {
        std::lock_guard<std::mutex> hold(pendingLock);
        due.swap(pending);
    }
    for (const auto& [key, which] : due)
        NativeAlert::hostDidDismiss(key, which);
}
} // namespace

// Called from JNI_OnLoad: finds the host class with the application's class loader (native
// threads see only the system's) and registers the native method.
bool load(JavaVM* javaVM) {
    vm = javaVM;
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return false;
    jclass found = env->FindClass(kHostClass);
    if (!found) {
        env->ExceptionClear();
        engine::logError("android host: class %s missing", kHostClass);
        return false;
    }
    hostClass = static_cast<jclass>(env->NewGlobalRef(found));
    env->DeleteLocalRef(found);
    showNativeAlert = env->GetStaticMethodID(hostClass, "showNativeAlert", kShowAlertSignature);
    if (!showNativeAlert) env->ExceptionClear();
    shareGame = env->GetStaticMethodID(hostClass, "shareGame", kShareSignature);
    if (!shareGame) env->ExceptionClear();
    openURL = env->GetStaticMethodID(hostClass, "openURL", kOpenURLSignature);
    if (!openURL) env->ExceptionClear();
    static const JNINativeMethod natives[] = {
        {const_cast<char*>("alertDidDismiss"), const_cast<char*>("(Ljava/lang/String;I)V"),
         reinterpret_cast<void*>(alertDidDismiss)},
    };
    if (env->RegisterNatives(hostClass, natives, 1) != JNI_OK) {
        env->ExceptionClear();
        engine::logError("android host: cannot register alertDidDismiss");
    }
    return true;
}

// Called on the engine's main thread once the director exists: the host methods the game
// calls by name, and the frame hook that delivers dismissals.
void install() {
    engine::HostBridge* host = engine::HostBridge::getInstance();
    if (showNativeAlert) host->registerMethod("showNativeAlert", callShowNativeAlert);
    if (shareGame) host->registerMethod("shareGame", callShareGame);
    if (openURL) host->registerMethod("openURL", callOpenURL);
    engine::Director::getInstance()->addFrameHook([](float) { deliverDismissals(); });
}

} // namespace android_host

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    if (android_host::load(vm)) {
        JNIEnv* env = nullptr;
        if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) android_host::loadAds(env);
    }
    return JNI_VERSION_1_6;
}
