#pragma once
// The JNI helpers the host's bridges share (android_host.cpp).

#include <jni.h>

namespace android_host {

// The calling thread's JNIEnv, attaching it when needed (the engine's main thread is a
// native thread); null before the library is loaded.
JNIEnv* currentEnv();
// Clears and logs a pending Java exception; true when there was one.
bool clearException(JNIEnv* env, const char* what);

// From JNI_OnLoad: the ads bridge's class, methods and native method (android_ads.cpp).
bool loadAds(JNIEnv* env);

} // namespace android_host
