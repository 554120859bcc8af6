#pragma once
// Limits for JSON read from outside (the settings file, scripts, configuration): a document
// is checked before it is parsed, so no input can exhaust the stack or the memory.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string_view>

namespace engine {

// Deepest nesting of arrays and objects any of our JSON inputs needs, with room to spare.
inline constexpr int kMaxJsonDepth = 64;

// True when no array or object in `text` nests deeper than maxDepth (brackets inside strings
// do not count). Linear, no recursion.
bool jsonDepthWithin(std::string_view text, int maxDepth = kMaxJsonDepth);

// Parses `text` as JSON within the depth limit; nullopt for bad JSON, too deep a document or
// a parse that runs out of memory. Never throws.
std::optional<nlohmann::json> parseJsonBounded(std::string_view text, int maxDepth = kMaxJsonDepth);

} // namespace engine
