#pragma once
// Conversions between Java strings and UTF-8 std::string that never fail: a null or invalid
// Java string becomes "", and invalid UTF-8 or unpaired UTF-16 surrogates become U+FFFD.
// (JNI's own "modified UTF-8" functions abort on invalid input, so they are not used.)

#include <jni.h>

#include "utf16.h"

#include <string>

namespace android_host {

std::string toStdString(JNIEnv* env, jstring text);
// A new local reference; null only when the VM is out of memory.
jstring toJavaString(JNIEnv* env, const std::string& text);

} // namespace android_host
