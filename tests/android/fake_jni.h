#pragma once
// A JavaVM and JNIEnv without a Java VM, for running the host's JNI code on the desktop: it
// records the classes, methods and natives the code looks up and every static call it makes,
// answers boolean calls from a table and keeps Java strings as UTF-16 strings.

#include <jni.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gametest {

struct FakeJni {
    struct Method {
        std::string className, name, signature;
    };
    struct Native {
        std::string className, name, signature;
        void* function;
    };
    struct FakeClass : _jclass {
        std::string name;
    };
    struct FakeString : _jstring {
        std::u16string text;
    };

    std::vector<Method> lookups;          // every GetStaticMethodID
    std::vector<Native> natives;          // every RegisterNatives entry
    std::vector<std::string> calls;       // "cache rewarded", "initialize" ...
    std::map<std::string, bool> booleans; // answers of (String)Z and ()Z methods by name

    JNIEnv env{};
    JavaVM vm{};

    FakeJni();
    static FakeJni& of(JNIEnv* env);

    // A Java string the fake owns (for calling native methods).
    jstring string(const std::string& utf8);
    std::string text(jstring s) const;
    // The registered native of this name, as a function pointer of type F.
    template <typename F> F native(const std::string& name) const {
        for (const Native& n : natives)
            if (n.name == name) return reinterpret_cast<F>(n.function);
        return nullptr;
    }

  private:
    JNINativeInterface_ functions_{};
    JNIInvokeInterface_ invoke_{};
    std::mutex lock_;
    std::vector<std::unique_ptr<FakeClass>> classes_;
    std::vector<std::unique_ptr<Method>> methods_;
    std::vector<std::unique_ptr<FakeString>> strings_;

    friend struct FakeJniFunctions;
};

} // namespace gametest
