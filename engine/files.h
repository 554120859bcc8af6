#pragma once
// Where files come from and go to: asset lookup over search paths, and the writable
// directory (settings store, photos). Names handed in by callers are relative and may not
// leave these directories.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
  public:
    static FileUtils* getInstance();

    // ---- assets ----
    // The default search path: the built asset folder. Stored with a trailing '/'.
    void setAssetRoot(const std::string& dir);
    const std::string& getAssetRoot() const { return assetRoot_; }
    // Appends a search path after the default one; a relative path resolves under the asset
    // root. A relative path that is not a safe name is refused with a log line.
    void addSearchPath(const std::string& path);
    // Removes every added search path (the asset root stays).
    void clearSearchPaths();
    // The asset root followed by the added paths, resolved, each with a trailing '/'.
    std::vector<std::string> getSearchPaths() const;
    // Full path of the first regular file called name in the search paths, or "" when it is
    // missing or name is unsafe (the latter logged).
    std::string fullPathForFilename(const std::string& name) const;
    // Whether a regular file exists: at a full path, or found as an asset for a relative name.
    bool isFileExist(const std::string& path) const;
    // Contents of the asset called name; nullopt (and one log line) when missing or unreadable.
    std::optional<std::vector<uint8_t>> readFile(const std::string& name) const;

    // ---- writable directory ----
    // The writable directory with a trailing '/', created if missing. Default:
    // $XDG_DATA_HOME/papercraft/, else ~/.local/share/papercraft/.
    std::string getWritablePath() const;
    // Uses dir as the writable directory (--data-dir); a relative dir is made absolute.
    void setWritablePath(const std::string& dir);
    // Full path of name in the writable directory, or "" (logged) when name is unsafe.
    std::string fullPathForWritableFile(const std::string& name) const;
    bool isWritableFileExist(const std::string& name) const;
    std::optional<std::vector<uint8_t>> readWritableFile(const std::string& name) const;
    // Writes name in the writable directory atomically; false (logged) on failure.
    bool writeWritableFile(const std::string& name, const std::vector<uint8_t>& bytes) const;
    // Names of the regular files in the writable directory, sorted.
    std::vector<std::string> listWritableFiles() const;

    // ---- any path ----
    std::optional<std::vector<uint8_t>> readFileAtPath(const std::string& path) const;
    // Writes bytes to a temporary file beside path, syncs it to disk and renames it over
    // path, so path holds either the old or the new contents, never a mix. False (logged)
    // on any failure; the temporary file is removed then.
    bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) const;

    // True for a non-empty relative name that stays inside its directory: not absolute, no
    // ".." component, no backslash, no NUL. Spaces are fine.
    static bool isSafeRelativeName(const std::string& name);

    // Called with a full path before that path is tested, read or written here, and with ""
    // before the writable directory is listed: a writer working in the background (the
    // TextureLoader) finishes its pending writes there, so nobody sees a file half made.
    void setWriteBarrier(std::function<void(const std::string& path)> barrier);

  private:
    FileUtils() = default;
    void awaitWrites(const std::string& path) const {
        if (writeBarrier_) writeBarrier_(path);
    }
    std::function<void(const std::string&)> writeBarrier_;
    std::string resolveSearchPath(const std::string& path) const;

    std::string assetRoot_;
    std::vector<std::string> searchPaths_;
    mutable std::string writablePath_;
};

} // namespace engine
