/*
 * Turns names into paths, then reads, writes or lists the files there. Asset names are looked up
 * through the asset root and the added search paths, while writable names are appended to a single
 * directory that is worked out when first needed. Both kinds go through the same name check before
 * a path is built, and an empty string means "no path" from there on. Reads end in readFileAtPath
 * and writes in writeFileAtomically, and both call the write barrier before they touch the file.
 */
#include "engine/files.h"

#include "engine/log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace engine {

namespace {

constexpr const char* appDirectoryName = "papercraft";

std::string withTrailingSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// stat follows symbolic links, so a link to a regular file counts; folders, pipes and devices do
// not.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The first usable choice wins: with XDG_DATA_HOME=/data the result is /data/papercraft/, and with
// only HOME=/home/u it is /home/u/.local/share/papercraft/. The result is empty when even the
// temporary folder is refused.
std::string defaultWritablePath() {
    // XDG says a relative $XDG_DATA_HOME is to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return withTrailingSlash(xdg) + appDirectoryName + "/";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return withTrailingSlash(home) + ".local/share/" + appDirectoryName + "/";
    // The account's home from the user database, then a private folder of our own in /tmp.
    if (const passwd* account = ::getpwuid(::getuid());
        account && account->pw_dir && account->pw_dir[0] == '/' && std::strcmp(account->pw_dir, "/") != 0)
        return withTrailingSlash(account->pw_dir) + ".local/share/" + appDirectoryName + "/";
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec) tmp = "/tmp";
    std::string fallback =
        withTrailingSlash(tmp.string()) + appDirectoryName + "-" + std::to_string(::getuid()) + "/";
    ::mkdir(fallback.c_str(), 0700);
    // Anyone may create names in /tmp: use the folder only if it is a real folder of ours that
    // no one else can enter.
    struct stat st {};
    // lstat does not follow links, so a symbolic link under this name fails the S_ISDIR test. The
    // mkdir result needs no check, because a folder left by an earlier run is fine if it passes
    // here. Mode 0700 passes the 077 mask; 0755 does not.
    if (::lstat(fallback.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0) {
        logError("files: neither XDG_DATA_HOME nor HOME is set, and %s is not a private folder of this user; "
                 "nothing can be saved",
                 fallback.c_str());
        return "";
    }
    logWarning("files: neither XDG_DATA_HOME nor HOME is set; writing to %s", fallback.c_str());
    return fallback;
}

// A directory that already exists is no error. A failure is only logged, so callers learn of it
// when a later file operation fails.
void ensureDirectory(const std::string& dir) {
    if (dir.empty()) return;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        logOnce("files:mkdir:" + dir, LogLevel::Error, "files: cannot create %s: %s", dir.c_str(),
                ec.message().c_str());
}

// write may accept fewer bytes than asked, so the loop advances by what was taken and retries when
// a signal interrupts it. On false, errno still holds the cause for the caller.
bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

bool FileUtils::isSafeRelativeName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos) return false;
    size_t start = 0;
    // Checks one component between slashes at a time, so "a/../b" is refused while "a..b" passes.
    // The <= admits the empty component after a trailing slash, which is harmless.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

void FileUtils::setAssetRoot(const std::string& dir) {
    assetRoot_ = withTrailingSlash(dir);
}

std::string FileUtils::resolveSearchPath(const std::string& path) const {
    if (!path.empty() && path.front() == '/') return withTrailingSlash(path);
    return assetRoot_ + withTrailingSlash(path);
}

// An empty function switches the barrier off, since awaitWrites tests it before calling.
void FileUtils::setWriteBarrier(std::function<void(const std::string& path)> barrier) {
    writeBarrier_ = std::move(barrier);
}

void FileUtils::addSearchPath(const std::string& path) {
    // Absolute paths skip the name check and are later used as they stand.
    bool absolute = !path.empty() && path.front() == '/';
    if (!absolute && !isSafeRelativeName(path)) {
        logWarning("files: refused search path \"%s\"", path.c_str());
        return;
    }
    // Duplicates are compared as given, not as resolved, so "fonts" and "fonts/" would both be
    // kept.
    if (std::find(searchPaths_.begin(), searchPaths_.end(), path) == searchPaths_.end())
        searchPaths_.push_back(path);
}

void FileUtils::clearSearchPaths() {
    searchPaths_.clear();
}

// The asset root comes first, so a file there hides one of the same name in an added path.
// Relative paths are resolved at each call and therefore follow a later setAssetRoot.
std::vector<std::string> FileUtils::getSearchPaths() const {
    std::vector<std::string> paths;
    paths.push_back(assetRoot_);
    for (const std::string& p : searchPaths_)
        paths.push_back(resolveSearchPath(p));
    return paths;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (!isSafeRelativeName(name)) {
        logWarning("files: refused asset name \"%s\"", name.c_str());
        return "";
    }
    for (const std::string& dir : getSearchPaths()) {
        // Plain joining works because each search path ends in a slash.
        std::string candidate = dir + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& path) const {
    if (!path.empty() && path.front() == '/') {
        awaitWrites(path);
        return isRegularFile(path);
    }
    return !fullPathForFilename(path).empty();
}

std::optional<std::vector<uint8_t>> FileUtils::readFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) {
        // An unsafe name was already logged during the lookup, so only a truly missing asset is
        // reported here.
        if (isSafeRelativeName(name))
            logOnce("files:missing:" + name, LogLevel::Warning, "files: asset \"%s\" not found",
                    name.c_str());
        return std::nullopt;
    }
    return readFileAtPath(path);
}

std::string FileUtils::getWritablePath() const {
    // The default is worked out once and cached, but an empty result is tried again at the next
    // call. The directory is checked every time, so one deleted while running is created again.
    if (writablePath_.empty()) writablePath_ = defaultWritablePath();
    ensureDirectory(writablePath_);
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& dir) {
    // An empty dir drops the cached path, and the next getWritablePath picks the default again.
    if (dir.empty()) {
        writablePath_.clear();
        return;
    }
    std::error_code ec;
    fs::path absolute = fs::absolute(dir, ec);
    // Normalising removes "." and ".." by text alone: "saves/../data" under /home/u becomes
    // /home/u/data/. If the absolute path cannot be found, dir is used as given.
    writablePath_ = withTrailingSlash(ec ? dir : absolute.lexically_normal().string());
    ensureDirectory(writablePath_);
}

std::string FileUtils::fullPathForWritableFile(const std::string& name) const {
    if (!isSafeRelativeName(name)) {
        logWarning("files: refused writable name \"%s\"", name.c_str());
        return "";
    }
    std::string dir = getWritablePath();
    return dir.empty() ? "" : dir + name;
}

bool FileUtils::isWritableFileExist(const std::string& name) const {
    const std::string path = fullPathForWritableFile(name);
    awaitWrites(path);
    return isRegularFile(path);
}

std::optional<std::vector<uint8_t>> FileUtils::readWritableFile(const std::string& name) const {
    std::string path = fullPathForWritableFile(name);
    if (path.empty()) return std::nullopt;
    return readFileAtPath(path);
}

bool FileUtils::writeWritableFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string path = fullPathForWritableFile(name);
    if (path.empty()) return false;
    return writeFileAtomically(path, bytes);
}

std::vector<std::string> FileUtils::listWritableFiles() const {
    std::vector<std::string> names;
    std::error_code ec;
    // The empty path stands for the whole directory, as a listing may meet any pending file.
    awaitWrites("");
    // Errors go to ec instead of being thrown, so a directory that cannot be opened gives an empty
    // list. Subfolders are not entered.
    for (fs::directory_iterator it(getWritablePath(), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// An empty file gives an empty vector; nullopt is kept for failure.
std::optional<std::vector<uint8_t>> FileUtils::readFileAtPath(const std::string& path) const {
    awaitWrites(path);
    // Testing the type before opening keeps folders out and avoids blocking on a named pipe.
    if (!isRegularFile(path)) {
        logOnce("files:unreadable:" + path, LogLevel::Warning, "files: cannot read %s", path.c_str());
        return std::nullopt;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        logOnce("files:unreadable:" + path, LogLevel::Warning, "files: cannot open %s: %s", path.c_str(),
                std::strerror(errno));
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    // fread returns 0 both at the end of the file and on an error, so only ferror tells them
    // apart. It must be asked before fclose, and a partial read is then discarded.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        logOnce("files:unreadable:" + path, LogLevel::Warning, "files: error reading %s", path.c_str());
        return std::nullopt;
    }
    return bytes;
}

bool FileUtils::writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) const {
    if (path.empty() || path.back() == '/') {
        logError("files: cannot write to \"%s\"", path.c_str());
        return false;
    }
    awaitWrites(path); // a write still pending must not land after this one
    // The temporary file lives in the target's directory so that the rename never crosses
    // file systems; mkstemp gives it a fresh name.
    std::string tmpl = path + ".tmp-XXXXXX";
    // mkstemp replaces the X characters in place, so it needs a writable, NUL-terminated buffer.
    // The rename and the cleanup below use the name it leaves there.
    std::vector<char> tmpName(tmpl.begin(), tmpl.end());
    tmpName.push_back('\0');
    int fd = ::mkstemp(tmpName.data());
    if (fd < 0) {
        logError("files: cannot create a temporary file for %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    ::fchmod(fd, 0644);
    // Names the first step that failed; while it is null, the next step may run. The data must be
    // synced before the rename, or a power loss could leave path pointing at incomplete contents.
    const char* failedStep = nullptr;
    if (!writeAll(fd, bytes.data(), bytes.size()))
        failedStep = "write";
    else if (::fsync(fd) != 0)
        failedStep = "sync";
    // close can overwrite errno, so the cause of a failed write or sync is saved first. The
    // descriptor is closed in either case.
    int savedErrno = errno;
    if (::close(fd) != 0 && !failedStep) {
        failedStep = "close";
        savedErrno = errno;
    }
    if (!failedStep && std::rename(tmpName.data(), path.c_str()) != 0) {
        failedStep = "rename";
        savedErrno = errno;
    }
    if (failedStep) {
        logError("files: %s failed for %s: %s", failedStep, path.c_str(), std::strerror(savedErrno));
        ::unlink(tmpName.data());
        return false;
    }
    // Sync the directory too, so that the rename itself survives a power loss.
    std::string dir = fs::path(path).parent_path().string();
    // A bare file name has an empty parent, which means the current directory. Failure to open the
    // directory does not change the result, because the new file is already in place.
    int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace engine
