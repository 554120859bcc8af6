// Checks the built asset folder against assets/manifest.txt and docs/particles.md:
// every name the game loads exists and is the kind of file its name says, every particle
// file uses only documented keys and a texture that exists, and pictures keep the
// geometry the game relies on (scale-2 sizes, the hint pictures' tips at their anchors).
// Suite names start with "assets" so that `ctest -R assets` selects them.
#include <gtest/gtest.h>
#include <spng.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path assetDir = PAPERCRAFT_ASSET_DIR;
const fs::path sourceDir = PAPERCRAFT_SOURCE_DIR;
// The game searches the root first, then these folders, for a bare name.
const std::array<fs::path, 3> searchPaths = {assetDir, assetDir / "images", assetDir / "fonts"};

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> manifestNames() {
    std::vector<std::string> names;
    std::istringstream lines(readText(sourceDir / "assets" / "manifest.txt"));
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (!line.empty() && line[0] != '#') names.push_back(line);
    }
    return names;
}

std::optional<fs::path> findAsset(const std::string& name) {
    for (const auto& dir : searchPaths) {
        if (fs::is_regular_file(dir / name)) return dir / name;
    }
    return std::nullopt;
}

bool startsWith(const std::string& bytes, std::string_view prefix) {
    return bytes.compare(0, prefix.size(), prefix) == 0;
}

// True when the file's first bytes are what its extension promises.
bool looksLike(const std::string& name, const std::string& bytes) {
    const std::string ext = fs::path(name).extension().string();
    if (ext == ".png") return startsWith(bytes, "\x89PNG\r\n\x1a\n");
    if (ext == ".jpg") return startsWith(bytes, "\xff\xd8\xff");
    if (ext == ".mp3") {
        return startsWith(bytes, "ID3") ||
               (bytes.size() > 1 && static_cast<unsigned char>(bytes[0]) == 0xff &&
                (static_cast<unsigned char>(bytes[1]) & 0xe0) == 0xe0);
    }
    if (ext == ".plist")
        return bytes.find("<plist") != std::string::npos && bytes.find("<dict>") != std::string::npos;
    if (ext == ".TTF")
        return startsWith(bytes, std::string("\x00\x01\x00\x00", 4)) || startsWith(bytes, "true");
    return false;
}

struct PlistEntry {
    std::string key;
    std::string type; // real, integer or string
    std::string value;
};

// Reads the key / value pairs of a flat plist dict; an unpaired key yields type "".
std::vector<PlistEntry> readPlist(const std::string& text) {
    static const std::regex pair(R"(<key>([^<]*)</key>\s*(?:<(real|integer|string)>([^<]*)</\2>)?)");
    std::vector<PlistEntry> entries;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pair); it != std::sregex_iterator(); ++it) {
        entries.push_back({(*it)[1].str(), (*it)[2].str(), (*it)[3].str()});
    }
    return entries;
}

// Key name -> documented type, from the table in docs/particles.md.
std::map<std::string, std::string> documentedKeys() {
    static const std::regex row(R"(^\| `([A-Za-z]+)` \| (real|integer|string) \|)");
    std::map<std::string, std::string> keys;
    std::istringstream lines(readText(sourceDir / "docs" / "particles.md"));
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, row)) keys[match[1].str()] = match[2].str();
    }
    return keys;
}

std::vector<fs::path> builtFiles(const fs::path& dir, const std::string& extension) {
    std::vector<fs::path> files;
    if (!fs::is_directory(dir)) return files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().extension() == extension) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct Size {
    uint32_t width = 0;
    uint32_t height = 0;
};

uint32_t bigEndian(const std::string& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::optional<Size> pngSize(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0) return std::nullopt;
    return Size{bigEndian(bytes, 16, 4), bigEndian(bytes, 20, 4)};
}

std::optional<Size> jpegSize(const std::string& bytes) {
    size_t at = 2;
    while (at + 9 < bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) != 0xff) return std::nullopt;
        const unsigned marker = static_cast<unsigned char>(bytes[at + 1]);
        const uint32_t length = bigEndian(bytes, at + 2, 2);
        if (marker == 0xc0 || marker == 0xc1 || marker == 0xc2) {
            return Size{bigEndian(bytes, at + 7, 2), bigEndian(bytes, at + 5, 2)};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

struct Rgba {
    Size size;
    std::vector<unsigned char> pixels;
    unsigned alpha(uint32_t x, uint32_t y) const {
        return pixels[(static_cast<size_t>(y) * size.width + x) * 4 + 3];
    }
};

// One line of a picture set's trim.txt: the whole picture's size and the part its file keeps.
struct Trim {
    Size whole;
    uint32_t x = 0, y = 0;
    Size kept;
    uint32_t scale = 0; // the picture's own scale, when it differs from its set's
};

std::map<std::string, Trim> trimIndex(const fs::path& folder) {
    std::map<std::string, Trim> index;
    std::istringstream lines(readText(folder / "trim.txt"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string name;
        Trim t;
        if (fields >> name >> t.whole.width >> t.whole.height >> t.x >> t.y >> t.kept.width >>
            t.kept.height) {
            if (!(fields >> t.scale)) t.scale = 0;
            index[name] = t;
        }
    }
    return index;
}

// The size a picture had before its margins were cut (a JPEG is never cut).
std::optional<Size> wholeSize(const fs::path& path, const std::map<std::string, Trim>& index) {
    if (path.extension() == ".jpg") return jpegSize(readText(path));
    const auto found = index.find(path.filename().string());
    if (found == index.end()) return std::nullopt;
    return found->second.whole;
}

std::optional<Rgba> decodePng(const fs::path& path) {
    const std::string bytes = readText(path);
    spng_ctx* ctx = spng_ctx_new(0);
    Rgba image;
    size_t length = 0;
    spng_ihdr header{};
    bool ok = spng_set_png_buffer(ctx, bytes.data(), bytes.size()) == 0 && spng_get_ihdr(ctx, &header) == 0 &&
              spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &length) == 0;
    if (ok) {
        image.size = {header.width, header.height};
        image.pixels.resize(length);
        ok = spng_decode_image(ctx, image.pixels.data(), length, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0;
    }
    spng_ctx_free(ctx);
    if (!ok) return std::nullopt;
    return image;
}

TEST(assetsManifest, BuiltFolderHoldsEveryNameOfTheManifestAsTheRightKindOfFile) {
    const auto names = manifestNames();
    ASSERT_FALSE(names.empty()) << "assets/manifest.txt lists nothing";
    std::vector<std::string> missing;
    for (const auto& name : names) {
        const auto path = findAsset(name);
        if (!path) {
            missing.push_back(name);
            continue;
        }
        EXPECT_TRUE(looksLike(name, readText(*path)))
            << *path << " is empty or not the kind of file its name says";
    }
    EXPECT_TRUE(missing.empty()) << "missing from " << assetDir << ": " << ::testing::PrintToString(missing);
}

TEST(assetsManifest, ManifestNamesAreUniqueAndOfKnownKinds) {
    const auto names = manifestNames();
    const std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size()) << "a name is listed twice";
    for (const auto& name : names) {
        const std::string ext = fs::path(name).extension().string();
        EXPECT_TRUE(ext == ".png" || ext == ".jpg" || ext == ".mp3" || ext == ".plist" || ext == ".TTF")
            << name;
    }
}

TEST(assetsParticleFiles, UseOnlyDocumentedKeysWithTheirTypesAndABuiltTexture) {
    const auto keys = documentedKeys();
    ASSERT_GT(keys.size(), 40u) << "could not read the key table of docs/particles.md";
    const auto plists = builtFiles(assetDir, ".plist");
    ASSERT_FALSE(plists.empty());
    for (const auto& path : plists) {
        SCOPED_TRACE(path.filename().string());
        const auto entries = readPlist(readText(path));
        std::set<std::string> seen;
        std::string texture;
        for (const auto& entry : entries) {
            EXPECT_TRUE(seen.insert(entry.key).second) << "key given twice: " << entry.key;
            const auto documented = keys.find(entry.key);
            if (documented == keys.end()) {
                ADD_FAILURE() << "undocumented key (the engine ignores it): " << entry.key;
                continue;
            }
            EXPECT_FALSE(entry.type.empty()) << entry.key << " has no value element";
            // A whole number may stand for a real; a string key needs a string.
            EXPECT_EQ(documented->second == "string", entry.type == "string")
                << entry.key << " is a " << entry.type;
            if (entry.key == "textureFileName") texture = entry.value;
        }
        ASSERT_FALSE(texture.empty()) << "no textureFileName";
        EXPECT_TRUE(findAsset(texture).has_value()) << "texture " << texture << " is not in the built folder";
        EXPECT_EQ(fs::path(texture).extension(), ".png") << texture;
    }
}

// The game adds these with auto-remove and never stops them: a duration of -1 (forever)
// would leave the burst or the ribbons running for the rest of the level.
TEST(assetsParticleFiles, RewardAndRibbonsEndByThemselvesWithinSeconds) {
    const std::map<std::string, double> longestDuration = {
        {"ToolCompleteNew.plist", 1.0}, {"Ribin1.plist", 5.0}, {"Ribin2.plist", 5.0}, {"Ribin3.plist", 5.0}};
    for (const auto& [name, limit] : longestDuration) {
        SCOPED_TRACE(name);
        const auto entries = readPlist(readText(assetDir / name));
        const auto duration = std::find_if(entries.begin(), entries.end(),
                                           [](const PlistEntry& e) { return e.key == "duration"; });
        ASSERT_NE(duration, entries.end()) << "no duration: the default runs forever";
        const double seconds = std::stod(duration->value);
        EXPECT_GT(seconds, 0.0);
        EXPECT_LE(seconds, limit);
    }
}

TEST(assetsPictures, EveryBuiltPictureHasAnEvenPixelSize) {
    auto pictures = builtFiles(assetDir / "images", ".png");
    const auto jpegs = builtFiles(assetDir / "images", ".jpg");
    pictures.insert(pictures.end(), jpegs.begin(), jpegs.end());
    ASSERT_FALSE(pictures.empty());
    const auto index = trimIndex(assetDir / "images");
    for (const auto& path : pictures) {
        const auto size = wholeSize(path, index);
        ASSERT_TRUE(size.has_value()) << path << " has no readable size or no trim line";
        EXPECT_TRUE(size->width % 2 == 0 && size->height % 2 == 0 && size->width > 0 && size->height > 0)
            << path.filename() << " is " << size->width << " x " << size->height
            << " px, not a scale-2 picture";
    }
}

TEST(assetsPictures, PictureSizesTheLayoutAssumes) {
    struct Case {
        const char* name;
        Size pixels;
    };
    const Case cases[] = {
        {"View2_BG.jpg", {2960, 1800}}, // the design area and its bleed (1480 x 900 points)
        {"View1_MainPanel.png", {272, 1032}},
        {"View1_MainPanelBox.png", {200, 200}},
    };
    const auto index = trimIndex(assetDir / "images");
    for (const auto& c : cases) {
        const auto size = wholeSize(assetDir / "images" / c.name, index);
        ASSERT_TRUE(size.has_value()) << c.name;
        EXPECT_EQ(size->width, c.pixels.width) << c.name;
        EXPECT_EQ(size->height, c.pixels.height) << c.name;
    }
}

// The hint overlay places the hand and the arrow by their anchors, so the outermost opaque
// pixel in the pointing direction must be the anchor, within a point.
TEST(assetsPictures, HintTipsLieAtTheirAnchors) {
    struct Case {
        const char* name;
        double directionX, directionY; // pointing direction in picture pixels, y down
        double anchorX, anchorY;       // anchor as the engine gives it, y up
    };
    const Case cases[] = {
        {"hand.png", 1.0, 1.0, 0.85, 0.1}, // down-right at 45 degrees at rotation 0
        {"ArrowHint.png", 0.0, 1.0, 0.5, 0.0},
    };
    constexpr unsigned opaque = 128;
    constexpr double tolerancePixels = 2.0; // one design point at scale 2
    const auto index = trimIndex(assetDir / "images");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = decodePng(assetDir / "images" / c.name);
        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(index.count(c.name), 1u) << "no trim line";
        const Trim& trim = index.at(c.name);
        // Among the opaque pixels farthest along the direction, take the middle one.
        double best = -1e9;
        std::vector<std::pair<double, double>> tips;
        for (uint32_t y = 0; y < image->size.height; ++y) {
            for (uint32_t x = 0; x < image->size.width; ++x) {
                if (image->alpha(x, y) < opaque) continue;
                // In the whole picture's pixels: the file holds the part from (trim.x, trim.y) on.
                const double wx = x + trim.x + 0.5, wy = y + trim.y + 0.5;
                const double reach = wx * c.directionX + wy * c.directionY;
                if (reach > best + 0.5) {
                    tips.clear();
                    best = reach;
                }
                if (reach > best - 0.5) tips.emplace_back(wx, wy);
            }
        }
        ASSERT_FALSE(tips.empty());
        double tipX = 0, tipY = 0;
        for (const auto& [x, y] : tips) {
            tipX += x;
            tipY += y;
        }
        tipX /= tips.size();
        tipY /= tips.size();
        const double anchorX = c.anchorX * trim.whole.width;
        const double anchorY = (1.0 - c.anchorY) * trim.whole.height;
        EXPECT_LE(std::hypot(tipX - anchorX, tipY - anchorY), tolerancePixels)
            << "tip at (" << tipX << ", " << tipY << ") px, anchor at (" << anchorX << ", " << anchorY
            << ") px";
    }
}

// Both picture sets hold every picture; a 1x picture is the 2x one at half the size, and each
// trim line fits its file: the kept part lies in the whole picture and is the file's size.
// Particle textures keep their margins (they are drawn stretched over the particle's square).
TEST(assetsPictures, BothSetsHoldEveryPictureAtTheirScalesWithTrimLinesThatFitTheFiles) {
    const fs::path folder2 = assetDir / "images", folder1 = assetDir / "images-1x";
    auto pictures = builtFiles(folder2, ".png");
    const auto jpegs = builtFiles(folder2, ".jpg");
    pictures.insert(pictures.end(), jpegs.begin(), jpegs.end());
    ASSERT_FALSE(pictures.empty());
    const auto index2 = trimIndex(folder2), index1 = trimIndex(folder1);
    EXPECT_EQ(index2.size(), builtFiles(folder2, ".png").size()) << "one trim line per PNG";
    EXPECT_EQ(index1.size(), builtFiles(folder1, ".png").size()) << "one trim line per 1x PNG";
    std::set<std::string> particleTextures;
    for (const auto& plist : builtFiles(assetDir, ".plist"))
        for (const auto& entry : readPlist(readText(plist)))
            if (entry.key == "textureFileName") particleTextures.insert(entry.value);
    ASSERT_FALSE(particleTextures.empty());
    size_t trimmed = 0;
    for (const auto& path2 : pictures) {
        const std::string name = path2.filename().string();
        SCOPED_TRACE(name);
        const fs::path path1 = folder1 / name;
        ASSERT_TRUE(fs::is_regular_file(path1)) << "no 1x picture";
        const auto whole2 = wholeSize(path2, index2), whole1 = wholeSize(path1, index1);
        ASSERT_TRUE(whole2 && whole1);
        // The same size in points: a 2x picture kept at design size says scale 1.
        const uint32_t scale2 = index2.count(name) && index2.at(name).scale ? index2.at(name).scale : 2;
        EXPECT_EQ(whole1->width * 2, whole2->width * 2 / scale2);
        EXPECT_EQ(whole1->height * 2, whole2->height * 2 / scale2);
        if (path2.extension() != ".png") continue;
        for (const auto& [path, index] : {std::pair{path2, &index2}, std::pair{path1, &index1}}) {
            const Trim& t = index->at(name);
            const auto file = pngSize(readText(path));
            ASSERT_TRUE(file.has_value()) << path;
            EXPECT_EQ(file->width, t.kept.width) << path;
            EXPECT_EQ(file->height, t.kept.height) << path;
            EXPECT_LE(t.x + t.kept.width, t.whole.width) << path;
            EXPECT_LE(t.y + t.kept.height, t.whole.height) << path;
            if (particleTextures.count(name)) {
                EXPECT_EQ(t.kept.width, t.whole.width) << path << " is a particle texture";
                EXPECT_EQ(t.kept.height, t.whole.height) << path << " is a particle texture";
            }
        }
        if (index2.at(name).kept.width < index2.at(name).whole.width) ++trimmed;
    }
    EXPECT_GT(trimmed, pictures.size() / 4) << "margins are cut";
}

} // namespace

namespace {

// Every picture of an atlas lies whole in its page (at most 1024 pixels a side), with exactly its
// own file's pixels; most pictures are packed, and none that must stay whole.
TEST(assetsAtlases, PagesHoldEveryPackedPictureAsItsOwnFile) {
    std::set<std::string> particleTextures;
    for (const auto& plist : builtFiles(assetDir, ".plist"))
        for (const auto& entry : readPlist(readText(plist)))
            if (entry.key == "textureFileName") particleTextures.insert(entry.value);
    std::map<std::string, std::set<std::string>> packed;
    for (const char* set : {"images", "images-1x"}) {
        SCOPED_TRACE(set);
        const fs::path folder = assetDir / set;
        std::map<std::string, Rgba> pages;
        std::istringstream lines(readText(folder / "atlas.txt"));
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string name, page;
            uint32_t x = 0, y = 0, w = 0, h = 0;
            int opaque = -1;
            ASSERT_TRUE(fields >> name >> page >> x >> y >> w >> h >> opaque) << line;
            SCOPED_TRACE(name);
            packed[set].insert(name);
            EXPECT_FALSE(particleTextures.count(name)) << "a particle texture stays whole";
            if (!pages.count(page)) {
                const auto decoded = decodePng(folder / "atlas" / page);
                ASSERT_TRUE(decoded) << page;
                EXPECT_LE(decoded->size.width, 1024u);
                EXPECT_LE(decoded->size.height, 1024u);
                pages[page] = *decoded;
            }
            const Rgba& p = pages[page];
            const auto own = decodePng(folder / name);
            ASSERT_TRUE(own);
            ASSERT_EQ(own->size.width, w);
            ASSERT_EQ(own->size.height, h);
            ASSERT_LE(x + w, p.size.width);
            ASSERT_LE(y + h, p.size.height);
            bool allOpaque = true;
            for (uint32_t row = 0; row < h; ++row) {
                const auto* from = &own->pixels[size_t(row) * w * 4];
                const auto* at = &p.pixels[(size_t(y + row) * p.size.width + x) * 4];
                ASSERT_TRUE(std::equal(from, from + size_t(w) * 4, at)) << "row " << row;
                for (uint32_t i = 0; i < w; ++i)
                    allOpaque = allOpaque && from[i * 4 + 3] == 255;
            }
            EXPECT_EQ(opaque == 1, allOpaque);
        }
    }
    EXPECT_GT(packed["images"].size(), 100u);
    EXPECT_GT(packed["images-1x"].size(), 100u);
}

} // namespace
