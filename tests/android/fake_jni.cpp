/*
 * Stands in for a Java VM by filling the JNI function tables with plain C++ functions that act on
 * one FakeJni object. The reserved0 slot of both tables points back to that object, which is how a
 * function given just a JNIEnv or JavaVM finds its state. Handles returned by the lookups come
 * back in through later calls and are cast to the records they point at. The fake's vectors own
 * those records, so handles last as long as the fake does.
 */
#include "fake_jni.h"

#include "utf16.h"

#include <cstdarg>
#include <memory>

namespace gametest {

struct FakeJniFunctions {
    static FakeJni& self(JNIEnv* env) { return FakeJni::of(env); }

    // A lookup succeeds for any name, and asking twice for one name gives two different handles.
    // The vector holds unique_ptrs, so its growth doesn't move a class already handed out.
    static jclass JNICALL findClass(JNIEnv* env, const char* name) {
        auto c = std::make_unique<FakeJni::FakeClass>();
        c->name = name;
        jclass result = c.get();
        self(env).classes_.push_back(std::move(c));
        return result;
    }
    // A global reference is the same pointer as the local one, so deleting the local has to leave
    // the object alone.
    static jobject JNICALL newGlobalRef(JNIEnv*, jobject o) { return o; }
    static void JNICALL deleteRef(JNIEnv*, jobject) {}
    static jboolean JNICALL exceptionCheck(JNIEnv*) { return JNI_FALSE; }
    static void JNICALL nothing(JNIEnv*) {}
    static jmethodID JNICALL getStaticMethodID(JNIEnv* env, jclass c, const char* name, const char* sig) {
        FakeJni& f = self(env);
        auto m = std::make_unique<FakeJni::Method>(
            FakeJni::Method{static_cast<FakeJni::FakeClass*>(c)->name, name, sig});
        f.lookups.push_back(*m);
        // The id is the address of the owned Method, not of the copy in lookups, which moves when
        // that vector grows.
        auto id = reinterpret_cast<jmethodID>(m.get());
        f.methods_.push_back(std::move(m));
        return id;
    }
    static jint JNICALL registerNatives(JNIEnv* env, jclass c, const JNINativeMethod* methods, jint n) {
        for (jint i = 0; i < n; ++i)
            self(env).natives.push_back({static_cast<FakeJni::FakeClass*>(c)->name, methods[i].name,
                                         methods[i].signature, methods[i].fnPtr});
        return JNI_OK;
    }
    // Records "name" or "name argument" for methods taking no argument or one string.
    static std::string record(JNIEnv* env, jmethodID id, va_list args) {
        FakeJni& f = self(env);
        const auto* m = reinterpret_cast<const FakeJni::Method*>(id);
        std::string call = m->name;
        // The closing parenthesis limits the match to exactly one string parameter; for other
        // signatures args stays unread. Method "cache" called with "rewarded" logs "cache
        // rewarded" but returns "cache".
        if (m->signature.rfind("(Ljava/lang/String;)", 0) == 0)
            call.append(" ").append(f.text(va_arg(args, jstring)));
        std::lock_guard<std::mutex> hold(f.lock_);
        f.calls.push_back(call);
        return m->name;
    }
    static void JNICALL callStaticVoidV(JNIEnv* env, jclass, jmethodID id, va_list args) {
        record(env, id, args);
    }
    static jboolean JNICALL callStaticBooleanV(JNIEnv* env, jclass, jmethodID id, va_list args) {
        std::string name = record(env, id, args);
        // The answer depends on the method name alone, whatever the argument. A name not in the
        // table answers false.
        auto it = self(env).booleans.find(name);
        return it != self(env).booleans.end() && it->second ? JNI_TRUE : JNI_FALSE;
    }
    // length counts UTF-16 units, so a character stored as a surrogate pair counts as two.
    static jstring JNICALL newString(JNIEnv* env, const jchar* chars, jsize length) {
        auto s = std::make_unique<FakeJni::FakeString>();
        s->text.assign(reinterpret_cast<const char16_t*>(chars), size_t(length));
        jstring result = s.get();
        std::lock_guard<std::mutex> hold(self(env).lock_);
        self(env).strings_.push_back(std::move(s));
        return result;
    }
    static jsize JNICALL getStringLength(JNIEnv*, jstring s) {
        return jsize(static_cast<FakeJni::FakeString*>(s)->text.size());
    }
    static const jchar* JNICALL getStringChars(JNIEnv*, jstring s, jboolean* copy) {
        if (copy) *copy = JNI_FALSE;
        return reinterpret_cast<const jchar*>(static_cast<FakeJni::FakeString*>(s)->text.data());
    }
    static void JNICALL releaseStringChars(JNIEnv*, jstring, const jchar*) {}

    // Succeeds on any thread and for any requested version with the same env, so callers never see
    // a detached thread.
    static jint JNICALL getEnv(JavaVM* vm, void** out, jint) {
        *out = &reinterpret_cast<FakeJni*>(const_cast<JNIInvokeInterface_*>(vm->functions)->reserved0)->env;
        return JNI_OK;
    }
    static jint JNICALL attach(JavaVM* vm, void** out, void* args) { return getEnv(vm, out, 0); }
};

FakeJni::FakeJni() {
    using F = FakeJniFunctions;
    // Slots not assigned in this constructor stay null, so host code that starts using another JNI
    // function needs an entry here.
    functions_.reserved0 = this;
    functions_.FindClass = F::findClass;
    functions_.NewGlobalRef = F::newGlobalRef;
    functions_.DeleteLocalRef = F::deleteRef;
    functions_.ExceptionCheck = F::exceptionCheck;
    functions_.ExceptionClear = F::nothing;
    functions_.ExceptionDescribe = F::nothing;
    functions_.GetStaticMethodID = F::getStaticMethodID;
    functions_.RegisterNatives = F::registerNatives;
    // The variadic C++ wrappers in jni.h forward to the V slots.
    functions_.CallStaticVoidMethodV = F::callStaticVoidV;
    functions_.CallStaticBooleanMethodV = F::callStaticBooleanV;
    functions_.NewString = F::newString;
    functions_.GetStringLength = F::getStringLength;
    functions_.GetStringChars = F::getStringChars;
    functions_.ReleaseStringChars = F::releaseStringChars;
    env.functions = &functions_;
    invoke_.reserved0 = this;
    invoke_.GetEnv = F::getEnv;
    invoke_.AttachCurrentThread = F::attach;
    vm.functions = &invoke_;
}

FakeJni& FakeJni::of(JNIEnv* e) {
    return *static_cast<FakeJni*>(const_cast<JNINativeInterface_*>(e->functions)->reserved0);
}

jstring FakeJni::string(const std::string& utf8) {
    std::u16string wide = android_host::utf8ToUtf16(utf8);
    return FakeJniFunctions::newString(&env, reinterpret_cast<const jchar*>(wide.data()), jsize(wide.size()));
}

std::string FakeJni::text(jstring s) const {
    // A null argument therefore shows up in the call log as "cache (null)".
    if (!s) return "(null)";
    const std::u16string& t = static_cast<FakeJni::FakeString*>(s)->text;
    return android_host::utf16ToUtf8(t.data(), t.size());
}

} // namespace gametest
