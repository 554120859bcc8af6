#include "engine/texture_loader.h"

#include "engine/files.h"
#include "engine/image.h"
#include "engine/log.h"

#include <algorithm>
#include <chrono>

namespace engine {

namespace {
TextureLoader* instance = nullptr;

// Decoding is most of a scene's start-up and parallel picture by picture: up to four workers,
// one core left to the main thread.
unsigned workerCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 4u);
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The file's bytes, or empty. Plain stdio: FileUtils' reader logs through logOnce, which the
// main thread also uses; a failure here is reported by addImage's own load on the main thread.
std::vector<uint8_t> readWhole(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long size = std::ftell(f);
        if (size > 0 && std::fseek(f, 0, SEEK_SET) == 0) {
            bytes.resize(size_t(size));
            if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
        }
    }
    std::fclose(f);
    return bytes;
}
} // namespace

TextureLoader* TextureLoader::getInstance() {
    if (!instance) instance = new TextureLoader();
    return instance;
}

TextureLoader* TextureLoader::peekInstance() {
    return instance;
}

void TextureLoader::destroyInstance() {
    delete instance;
    instance = nullptr;
}

TextureLoader::TextureLoader() : mainThread_(std::this_thread::get_id()) {
    FileUtils::getInstance()->setWriteBarrier([this](const std::string& path) { barrier(path); });
    const unsigned count = workerCount();
    workers_.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        workers_.emplace_back([this] { work(); });
}

bool TextureLoader::isWorker() const {
    const std::thread::id self = std::this_thread::get_id();
    return std::any_of(workers_.begin(), workers_.end(),
                       [self](const std::thread& t) { return t.get_id() == self; });
}

// Readers of a file wait for its pending write; a worker's own write goes through.
void TextureLoader::barrier(const std::string& path) const {
    if (isWorker()) return;
    keepPromises(path);
    if (path.empty())
        waitForWrites();
    else
        waitForWrite(path);
}

TextureLoader::~TextureLoader() {
    {
        std::unique_lock lock(mutex_);
        // Decodes nobody waits for are dropped; files the game wrote must reach the disk.
        queue_.clear();
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
    FileUtils::getInstance()->setWriteBarrier({});
}

void TextureLoader::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock,
                   [this] { return !writes_.empty() || (!queue_.empty() && mayDecode()) || stopping_; });
        if (!writes_.empty()) {
            std::shared_ptr<Write> write = writes_.front();
            writes_.pop_front();
            lock.unlock();
            if (write->fromRenderTarget && write->format == PngPixels::Rgba) {
                // Undo the premultiplication: a PNG holds straight alpha.
                std::vector<uint8_t>& raw = write->rgba;
                for (size_t i = 0; i + 3 < raw.size(); i += 4) {
                    const unsigned a = raw[i + 3];
                    if (a == 0 || a == 255) continue;
                    for (int c = 0; c < 3; ++c)
                        raw[i + c] = uint8_t(std::min(255u, (raw[i + c] * 255u + a / 2) / a));
                }
            }
            bool ok = savePNG(write->path, write->width, write->height, write->rgba.data(),
                              write->fromRenderTarget, write->compression, write->format);
            write->rgba = {};
            WriteResult result{ok};
            std::error_code ec;
            if (ok) {
                result.size = std::filesystem::file_size(write->path, ec);
                result.time = std::filesystem::last_write_time(write->path, ec);
            }
            lock.lock();
            writeResults_[write->path] = result;
            if (--pendingWrites_[write->path] == 0) pendingWrites_.erase(write->path);
            ++counts_.written;
            done_.notify_all();
            continue;
        }
        if (!queue_.empty() && mayDecode()) {
            std::shared_ptr<Picture> picture = queue_.front();
            queue_.pop_front();
            picture->state = Picture::State::Decoding;
            ++opening_;
            lock.unlock();
            decode(*picture, true);
            lock.lock();
            ready_.push_back(picture);
            done_.notify_all();
            continue;
        }
        if (stopping_) return; // nothing left to write
    }
}

// Reads, decodes and premultiplies; sets the state to Done or Failed. Runs without the lock
// but for counting: nobody else touches a picture while it is Decoding. The picture's bytes
// count as held ahead from the moment its size is known, so the other workers see them.
void TextureLoader::decode(Picture& picture, bool byWorker) {
    std::vector<uint8_t> bytes = readWhole(picture.fullPath);
    ImageRowReader reader;
    const bool opened = !bytes.empty() && reader.open(bytes.data(), bytes.size());
    const int width = opened ? reader.width() : 0, height = opened ? reader.height() : 0;
    const size_t rowBytes = size_t(width) * 4, size = rowBytes * size_t(height);
    {
        // The picture's size is known now: another worker may start one if there is room.
        std::lock_guard lock(mutex_);
        aheadDecoded_ += size;
        if (byWorker) --opening_;
    }
    if (byWorker) wake_.notify_all();
    if (!opened) {
        picture.state = Picture::State::Failed;
        return;
    }
    std::vector<uint8_t> data(size);
    constexpr int kStrip = 64;
    for (int row = 0; row < height; row += kStrip) {
        if (!reader.readRows(data.data() + size_t(row) * rowBytes, std::min(kStrip, height - row))) {
            std::lock_guard lock(mutex_);
            aheadDecoded_ -= size;
            picture.state = Picture::State::Failed;
            return;
        }
    }
    bytes = {};
    // As the cache premultiplies: (c * a + 127) / 255. Opaque and clear pixels, most of every
    // picture, skip the arithmetic.
    for (size_t i = 0; i + 3 < data.size(); i += 4) {
        const unsigned a = data[i + 3];
        if (a == 255) continue;
        if (a == 0) {
            data[i] = data[i + 1] = data[i + 2] = 0;
            continue;
        }
        for (size_t c = i; c < i + 3; ++c)
            data[c] = uint8_t((data[c] * a + 127) / 255);
    }
    picture.width = width;
    picture.height = height;
    picture.opaqueByFormat = reader.isOpaqueByFormat();
    picture.premultiplied = std::move(data);
    picture.state = Picture::State::Done;
}

void TextureLoader::preload(std::initializer_list<const char*> names) {
    std::vector<std::string> list(names.begin(), names.end());
    preload(list);
}

void TextureLoader::preload(const std::vector<std::string>& names) {
    TextureCache* cache = TextureCache::getInstance();
    bool queued = false;
    // Still cached from an earlier scene: kept now until a scene shows it again.
    auto keepCached = [this](Texture2D* cached, const std::string& key) {
        cached->markAwaited();
        auto known =
            std::find_if(ahead_.begin(), ahead_.end(), [&](const Ahead& a) { return a.name == key; });
        if (known == ahead_.end())
            ahead_.push_back({key, scenes_});
        else
            known->namedAt = scenes_;
    };
    for (const std::string& name : names) {
        if (name.empty()) continue;
        if (Texture2D* cached = cache->getTextureForKey(name)) {
            keepCached(cached, name);
            continue;
        }
        // Found without the lock: finding reads the picture set's trim and atlas indexes, and
        // reading a file waits for this loader's writes to it. A picture packed in an atlas is
        // loaded with its page, under the page's name.
        std::string key;
        TextureCache::PictureFile file = cache->findLoadUnit(name, key);
        if (file.fullPath.empty()) continue;
        if (key != name) {
            if (Texture2D* page = cache->getTextureForKey(key)) {
                keepCached(page, key);
                continue;
            }
        }
        {
            std::lock_guard lock(mutex_);
            if (auto pending = pictures_.find(key); pending != pictures_.end()) {
                pending->second->namedAt = scenes_;
                continue;
            }
        }
        auto picture = std::make_shared<Picture>();
        picture->name = key;
        picture->fullPath = std::move(file.fullPath);
        picture->contentScale = file.contentScale;
        picture->namedAt = scenes_;
        std::lock_guard lock(mutex_);
        if (!pictures_.try_emplace(key, picture).second) continue;
        named_.insert(key);
        queue_.push_back(picture);
        ++counts_.queued;
        queued = true;
    }
    if (queued) wake_.notify_all();
}

// Main thread, without the lock: a Done or Failed picture is no worker's any more.
Ref<Texture2D> TextureLoader::upload(Picture& picture, bool ahead) {
    Ref<Texture2D> texture;
    if (picture.state == Picture::State::Done) {
        // Room first: shown pictures let go beyond the budget leave before this one comes.
        TextureCache::getInstance()->dropOldShownPictures();
        texture = makeRef<Texture2D>();
        if (!texture->initWithPremultipliedData(picture.width, picture.height, picture.premultiplied.data(),
                                                picture.contentScale, picture.opaqueByFormat))
            texture = nullptr;
    }
    picture.premultiplied = {};
    if (texture) {
        TextureCache* cache = TextureCache::getInstance();
        cache->finishPicture(*texture, picture.fullPath, picture.name);
        texture->markAwaited();
        cache->insert(picture.name, texture);
        if (ahead) ahead_.push_back({picture.name, picture.namedAt});
    }
    return texture;
}

void TextureLoader::countAhead() {
    TextureCache* cache = TextureCache::getInstance();
    size_t bytes = 0;
    std::erase_if(ahead_, [&](const Ahead& a) {
        Texture2D* texture = cache->getTextureForKey(a.name);
        if (!texture || !texture->isAwaited()) return true; // taken, or gone
        if (texture->referenceCount() <= 1) bytes += texture->byteSize();
        return false;
    });
    bool freed = false;
    {
        std::lock_guard lock(mutex_);
        freed = bytes < aheadUploaded_;
        aheadUploaded_ = bytes;
    }
    if (freed) wake_.notify_all();
}

void TextureLoader::setAheadLimitBytes(size_t bytes) {
    {
        std::lock_guard lock(mutex_);
        aheadLimit_ = bytes;
    }
    wake_.notify_all();
}

size_t TextureLoader::aheadBytes() const {
    std::lock_guard lock(mutex_);
    return aheadUploaded_ + aheadDecoded_;
}

void TextureLoader::sceneChanged() {
    ++scenes_;
    letGo([this](const std::string&, unsigned namedAt) { return scenes_ - namedAt >= kAheadScenes; });
}

namespace {
// A cached picture no scene waits for any more leaves the cache, unless nodes hold it. A page
// may still be held by frames of pictures now shown: it stays while they do.
void stopAwaiting(TextureCache& cache, const std::string& name) {
    Texture2D* texture = cache.getTextureForKey(name);
    if (!texture || !texture->isAwaited()) return;
    if (texture->referenceCount() <= 1)
        cache.removeTextureForKey(name);
    else
        texture->stopAwaiting();
}
} // namespace

void TextureLoader::letGoAheadBut(std::span<const char* const> kept) {
    TextureCache* cache = TextureCache::getInstance();
    std::unordered_set<std::string> keys;
    std::string key;
    for (const char* name : kept) {
        if (!name || !*name) continue;
        keys.insert(name);
        if (!cache->findLoadUnit(name, key).fullPath.empty()) keys.insert(key);
    }
    letGo([&keys](const std::string& name, unsigned) { return keys.count(name) == 0; });
}

void TextureLoader::letGoAhead(std::span<const std::string> names) {
    TextureCache* cache = TextureCache::getInstance();
    std::unordered_set<std::string> keys;
    std::string key;
    for (const std::string& name : names) {
        if (name.empty()) continue;
        keys.insert(name);
        if (!cache->findLoadUnit(name, key).fullPath.empty()) keys.insert(key);
    }
    letGo([&keys](const std::string& name, unsigned) { return keys.count(name) != 0; });
    // Also those taken into the cache at once and not shown since.
    for (const std::string& name : keys)
        stopAwaiting(*cache, name);
}

void TextureLoader::letGo(const std::function<bool(const std::string& name, unsigned namedAt)>& stale) {
    {
        std::lock_guard lock(mutex_);
        auto drop = [&](const std::shared_ptr<Picture>& picture) {
            if (!stale(picture->name, picture->namedAt)) return false;
            pictures_.erase(picture->name);
            return true;
        };
        std::erase_if(queue_, drop);
        for (const std::shared_ptr<Picture>& picture : ready_)
            if (stale(picture->name, picture->namedAt)) aheadDecoded_ -= picture->premultiplied.size();
        std::erase_if(ready_, drop);
    }
    TextureCache* cache = TextureCache::getInstance();
    std::erase_if(ahead_, [&](const Ahead& a) {
        if (!stale(a.name, a.namedAt)) return false;
        stopAwaiting(*cache, a.name);
        return true;
    });
    countAhead();
}

void TextureLoader::uploadSome() {
    countAhead();
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        std::shared_ptr<Picture> picture;
        {
            std::lock_guard lock(mutex_);
            if (ready_.empty()) return;
            picture = ready_.front();
            ready_.erase(ready_.begin());
            pictures_.erase(picture->name);
            ++counts_.uploaded;
            // Counted as held ahead from now on (countAhead corrects it next frame).
            aheadDecoded_ -= picture->premultiplied.size();
            aheadUploaded_ += picture->premultiplied.size();
        }
        // A picture that failed is forgotten: addImage loads it again when it is used and
        // logs why it cannot.
        if (picture->state == Picture::State::Done &&
            !TextureCache::getInstance()->getTextureForKey(picture->name))
            upload(*picture, true);
        if (millisecondsSince(start) >= uploadBudgetMs_) return;
    }
}

Ref<Texture2D> TextureLoader::takeNow(const std::string& name, const std::string& pictureName) {
    std::unique_lock lock(mutex_);
    auto found = pictures_.find(name);
    if (found == pictures_.end()) {
        // Named before and since let go (by the cache's budget, or as its scene did not come):
        // addImage loads it again, as it would any picture it dropped.
        if (named_.count(name)) return nullptr;
        ++counts_.missed;
        const std::string& missed = pictureName.empty() ? name : pictureName;
        if (std::find(missed_.begin(), missed_.end(), missed) == missed_.end()) missed_.push_back(missed);
        return nullptr;
    }
    std::shared_ptr<Picture> picture = found->second;
    ++counts_.tookNow;
    if (picture->state == Picture::State::Queued) {
        // No worker has it yet: decode it here rather than wait behind the rest of the queue.
        queue_.erase(std::find(queue_.begin(), queue_.end(), picture));
        picture->state = Picture::State::Decoding;
        ++counts_.decodedHere;
        lock.unlock();
        decode(*picture, false);
        lock.lock();
        aheadDecoded_ -= picture->premultiplied.size(); // taken at once, not held ahead
    } else {
        done_.wait(lock, [&] { return picture->state != Picture::State::Decoding; });
        if (auto r = std::find(ready_.begin(), ready_.end(), picture); r != ready_.end()) {
            aheadDecoded_ -= picture->premultiplied.size();
            ready_.erase(r);
        }
    }
    pictures_.erase(name);
    lock.unlock();
    return upload(*picture, false);
}

void TextureLoader::finishAll() {
    std::vector<std::string> names;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [name, picture] : pictures_)
            names.push_back(name);
    }
    for (const std::string& name : names)
        takeNow(name);
}

std::vector<std::string> TextureLoader::missedNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names = missed_;
    std::sort(names.begin(), names.end());
    return names;
}

size_t TextureLoader::pendingCount() const {
    std::lock_guard lock(mutex_);
    return pictures_.size();
}

bool TextureLoader::hasLoaded(std::span<const char* const> names, bool cachedOnly) const {
    TextureCache* cache = TextureCache::getInstance();
    std::string key;
    for (const char* name : names) {
        if (!name || !*name || cache->getTextureForKey(name)) continue;
        if (cache->findLoadUnit(name, key).fullPath.empty() || cache->getTextureForKey(key)) continue;
        if (cachedOnly) return false;
        std::lock_guard lock(mutex_);
        if (pictures_.count(key)) return false;
    }
    return true;
}

TextureLoader::Counts TextureLoader::counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

void TextureLoader::savePNGInBackground(const std::string& path, int width, int height,
                                        std::vector<uint8_t> rgba, bool fromRenderTarget,
                                        Ref<Texture2D> shown, PngCompression compression, PngPixels format) {
    if (shown)
        written_[path] = shown;
    else
        written_.erase(path);
    auto write = std::make_shared<Write>();
    write->path = path;
    write->width = width;
    write->height = height;
    write->rgba = std::move(rgba);
    write->fromRenderTarget = fromRenderTarget;
    write->compression = compression;
    write->format = format;
    {
        std::lock_guard lock(mutex_);
        writes_.push_back(write);
        ++pendingWrites_[path];
    }
    wake_.notify_all();
}

void TextureLoader::promiseWrite(const std::string& path, std::function<void()> finishNow) {
    promised_[path] = std::move(finishNow);
}

void TextureLoader::withdrawWrite(const std::string& path) {
    promised_.erase(path);
}

void TextureLoader::keepPromises(const std::string& path) const {
    if (promised_.empty() || std::this_thread::get_id() != mainThread_) return;
    if (!path.empty()) {
        auto found = promised_.find(path);
        if (found == promised_.end()) return;
        std::function<void()> finish = std::move(found->second);
        promised_.erase(found);
        finish();
        return;
    }
    while (!promised_.empty()) {
        std::function<void()> finish = std::move(promised_.begin()->second);
        promised_.erase(promised_.begin());
        finish();
    }
}

Ref<Texture2D> TextureLoader::writtenPicture(const std::string& path) const {
    keepPromises(path);
    auto found = written_.find(path);
    if (found == written_.end()) return nullptr;
    std::unique_lock lock(mutex_);
    if (pendingWrites_.count(path)) return found->second;
    auto recorded = writeResults_.find(path);
    const WriteResult result = recorded == writeResults_.end() ? WriteResult{} : recorded->second;
    lock.unlock();
    std::error_code sizeError, timeError;
    const bool unchanged = result.ok && std::filesystem::file_size(path, sizeError) == result.size &&
                           std::filesystem::last_write_time(path, timeError) == result.time && !sizeError &&
                           !timeError;
    if (unchanged) return found->second;
    written_.erase(found); // failed, or the file has changed since: it is read from disk
    return nullptr;
}

bool TextureLoader::waitForWrite(const std::string& path) const {
    keepPromises(path); // a promised write counts as pending
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return pendingWrites_.count(path) == 0; });
    auto result = writeResults_.find(path);
    return result == writeResults_.end() || result->second.ok;
}

void TextureLoader::waitForWrites() const {
    keepPromises({});
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return pendingWrites_.empty(); });
}

} // namespace engine
