/*
 * Copies text between Java and C++ by way of UTF-16, and clears the exception of a failed JNI call
 * so that the caller can go on using env.
 */
#include "jni_strings.h"

#include "utf16.h"

namespace android_host {

std::string toStdString(JNIEnv* env, jstring text) {
    if (!env || !text) return {};
    // Counted in UTF-16 units; the characters need not end in a zero, so the length goes along
    // with them.
    const jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (!chars) {
        env->ExceptionClear();
        return {};
    }
    std::string out = utf16ToUtf8(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(length));
    env->ReleaseStringChars(text, chars);
    return out;
}

jstring toJavaString(JNIEnv* env, const std::string& text) {
    if (!env) return nullptr;
    std::u16string wide = utf8ToUtf16(text);
    jstring result =
        env->NewString(reinterpret_cast<const jchar*>(wide.data()), static_cast<jsize>(wide.size()));
    if (!result) env->ExceptionClear();
    return result;
}

} // namespace android_host
