#pragma once
// Pictures made ready before a scene needs them, and picture files written without holding up
// a frame.
//
// preload() queues asset pictures by name; worker threads read and decode them (and
// premultiply their alpha) while the main thread runs frames. uploadSome(), called once per
// frame by the director, turns finished pictures into textures within a time budget and hands
// them to the TextureCache under their names, so a scene made later finds them there. A
// picture asked for by TextureCache::addImage before its upload is finished at once (waiting
// for a worker that has it in hand, or decoding it on the spot), so addImage stays
// synchronous. No GL call is made off the main thread.
//
// savePNGInBackground() encodes and writes a PNG on a worker (through a temporary file and a
// rename); until it is on disk, FileUtils' readers of that path wait for it, and the texture
// given stands in for the file (TextureCache::addImageFullPath answers with it).

#include "engine/object.h"
#include "engine/texture.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class TextureLoader {
  public:
    // The loader, started on first use.
    static TextureLoader* getInstance();
    // The loader if it was started, else null.
    static TextureLoader* peekInstance();
    // Finishes the file writes still pending, drops the queued decodes and joins the workers.
    static void destroyInstance();

    // Queues asset pictures by name (main thread); a picture packed in an atlas queues its
    // page (once for all the page's pictures), which the cache then holds under the page's name. Names
    // already queued are skipped, and cached ones are kept until shown again; a name no search path finds is
    // left to addImage (which logs it when it is used).
    void preload(const std::vector<std::string>& names);
    void preload(std::initializer_list<const char*> names);
    // Uploads finished pictures into the cache until the budget is spent (at least one, when
    // one is ready). Main thread; the director calls it once per frame.
    void uploadSome();
    // The texture of a preloaded picture now: uploads it, waiting for its decode if a worker
    // has it, decoding it here if none has started. Null when it was never queued or could not
    // be decoded (addImage then loads it as before and logs why). name may be an atlas page's
    // (the unit the loader decodes); pictureName is then the picture asked for, which the
    // missed names list when the page was never queued.
    Ref<Texture2D> takeNow(const std::string& name, const std::string& pictureName = {});
    // Waits for every queued decode and uploads them all.
    void finishAll();

    // Encodes rgba as a PNG and writes it to path on a worker. The rows run top to bottom
    // with straight alpha, or (fromRenderTarget) bottom to top with premultiplied alpha, as a
    // render texture holds them; Rgb rows are opaque. shown is what the game shows of that
    // file from now on.
    void savePNGInBackground(const std::string& path, int width, int height, std::vector<uint8_t> rgba,
                             bool fromRenderTarget, Ref<Texture2D> shown,
                             PngCompression compression = PngCompression::Default,
                             PngPixels format = PngPixels::Rgba);
    // A write to path that its maker will start soon (a photo drawn over a few frames): until
    // it does, readers of path, writtenPicture and the waits below (on the main thread) call
    // finishNow first, which must start the write. withdrawWrite forgets it (its maker went away).
    void promiseWrite(const std::string& path, std::function<void()> finishNow);
    void withdrawWrite(const std::string& path);
    // The texture last written to path by savePNGInBackground while the file still holds what
    // it wrote (a write pending counts), or null.
    Ref<Texture2D> writtenPicture(const std::string& path) const;
    // Returns once no write to path is pending (at once when none is); true when the last one
    // succeeded or there was none.
    bool waitForWrite(const std::string& path) const;
    void waitForWrites() const;

    // Milliseconds of uploads per frame (default 4).
    void setUploadBudgetMs(double ms) { uploadBudgetMs_ = ms; }
    // Bytes of pictures held ahead of their scenes (decoded, or uploaded and not taken by a
    // node yet) beyond which the workers stop decoding; what is left waits in the queue until
    // a scene takes some, or is decoded on the spot when asked for. The lists name pictures in
    // the order their scenes show them, so the next ones come first. Default kAheadLimit.
    void setAheadLimitBytes(size_t bytes);
    static constexpr size_t kAheadLimit = 16u << 20;
    // Bytes held ahead now (as last counted by uploadSome).
    size_t aheadBytes() const;
    // A scene came (the director calls it; a transition does not count). Pictures named ahead
    // that no scene took within kAheadScenes scene changes are let go: queued ones are dropped,
    // uploaded ones leave the cache (a scene that does come after all loads them again). Three:
    // a craft named at the level selection comes through the loading screen, and its later
    // pictures are taken while it plays, up to the next change.
    void sceneChanged();
    static constexpr unsigned kAheadScenes = 3;
    // The scene is leaving for another: what was named ahead and no scene took yet is let go
    // as above (the room it held goes to the next scene's pictures), but for the pictures kept.
    void letGoAheadBut(std::span<const char* const> kept);
    // These pictures are no longer wanted ahead (a page scrolled away from): let go as above.
    void letGoAhead(std::span<const std::string> names);

    struct Counts {
        unsigned queued = 0;      // pictures queued by preload
        unsigned uploaded = 0;    // uploaded by uploadSome
        unsigned tookNow = 0;     // asked for by addImage before their upload
        unsigned decodedHere = 0; // of those, decoded on the main thread (no worker had started)
        unsigned written = 0;     // PNG files written
        unsigned missed = 0;      // pictures addImage loaded that were never named ahead
    };
    Counts counts() const;
    // The distinct names counted in missed, sorted.
    std::vector<std::string> missedNames() const;
    // Names queued or decoded and not yet in the cache.
    size_t pendingCount() const;
    // Whether none of these pictures (main thread) waits to be decoded or uploaded: each is
    // in the cache (alone or on its atlas page), or (unless cachedOnly) is not queued (never
    // named ahead, or let go since).
    bool hasLoaded(std::span<const char* const> names, bool cachedOnly = false) const;

    TextureLoader(const TextureLoader&) = delete;
    TextureLoader& operator=(const TextureLoader&) = delete;

  private:
    TextureLoader();
    ~TextureLoader();

    struct Picture {
        std::string name, fullPath;
        float contentScale = 1;
        int width = 0, height = 0;
        bool opaqueByFormat = false;
        std::vector<uint8_t> premultiplied;
        unsigned namedAt = 0; // the scene count when it was last named
        enum class State { Queued, Decoding, Done, Failed } state = State::Queued;
    };
    struct Write {
        std::string path;
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        bool fromRenderTarget = false;
        PngCompression compression = PngCompression::Default;
        PngPixels format = PngPixels::Rgba;
    };

    void work();
    void letGo(const std::function<bool(const std::string& name, unsigned namedAt)>& stale);
    // A worker starts a picture while what is held ahead is under the limit and every picture
    // being decoded has counted its size (else several workers would each start one on the
    // same room and overshoot the limit by a picture apiece).
    bool mayDecode() const { return opening_ == 0 && aheadUploaded_ + aheadDecoded_ < aheadLimit_; }
    // Counts what uploaded pictures no node took yet hold (main thread).
    void countAhead();
    void barrier(const std::string& path) const;
    bool isWorker() const;
    // byWorker: a worker took it from the queue (counted in opening_ until its size is known).
    void decode(Picture& picture, bool byWorker);
    // ahead: loaded for a scene to come (takeNow's pictures are taken at once).
    Ref<Texture2D> upload(Picture& picture, bool ahead);

    mutable std::mutex mutex_;
    mutable std::condition_variable wake_; // workers: a job or the stop
    mutable std::condition_variable done_; // main thread: a decode or a write finished
    std::deque<std::shared_ptr<Picture>> queue_;
    std::deque<std::shared_ptr<Write>> writes_;
    // Every preloaded name until it is in the cache (or failed and was handed back).
    std::unordered_map<std::string, std::shared_ptr<Picture>> pictures_;
    std::unordered_map<std::string, unsigned> pendingWrites_; // path -> writes not finished
    // The last finished write of each path: whether it succeeded and the file it left, so a
    // file rewritten by anyone else since is read from disk again.
    struct WriteResult {
        bool ok = false;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time{};
    };
    std::unordered_map<std::string, WriteResult> writeResults_;
    mutable std::unordered_map<std::string, Ref<Texture2D>> written_;         // main thread only
    void keepPromises(const std::string& path) const;                         // all when path is empty
    mutable std::unordered_map<std::string, std::function<void()>> promised_; // main thread only
    std::vector<std::shared_ptr<Picture>> ready_;                             // decoded, in finishing order
    std::vector<std::thread> workers_;
    std::thread::id mainThread_;
    std::vector<std::string> missed_;
    std::unordered_set<std::string> named_; // every name ever queued
    bool stopping_ = false;
    double uploadBudgetMs_ = 4;
    // Pictures uploaded ahead and the scene count when they were last named (main thread).
    struct Ahead {
        std::string name;
        unsigned namedAt = 0;
    };
    std::vector<Ahead> ahead_;
    unsigned scenes_ = 0; // scenes come so far
    size_t aheadLimit_ = kAheadLimit;
    size_t aheadUploaded_ = 0; // bytes of ahead_ still untaken (under the lock)
    size_t aheadDecoded_ = 0;  // bytes decoded and not uploaded yet (under the lock)
    unsigned opening_ = 0;     // pictures workers took whose size is not counted yet (under the lock)
    Counts counts_;
};

} // namespace engine
