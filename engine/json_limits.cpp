/*
 * Parses JSON in two steps: a single scan measures the nesting, and only text within the limit
 * reaches the parser, whose failures become nullopt.
 */
#include "engine/json_limits.h"

#include <new>

namespace engine {

bool jsonDepthWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            // With maxDepth 2, "[[1]]" passes and "[[[" fails at the third bracket.
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::optional<nlohmann::json> parseJsonBounded(std::string_view text, int maxDepth) {
    if (!jsonDepthWithin(text, maxDepth)) return std::nullopt;
    try {
        // The last argument turns off syntax exceptions, so bad JSON comes back as a discarded
        // value.
        nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
        if (doc.is_discarded()) return std::nullopt;
        return doc;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace engine
