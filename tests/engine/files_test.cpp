/*
 * Checks file access against real directories: which names are accepted, how a name is resolved
 * through the asset root and the search paths, and how writable files are replaced and listed. The
 * object under test is one shared instance, so the fixture points it at a new temporary tree
 * before each test and resets it afterwards. Input files are laid down with the standard library
 * and not with the code under test, and a replaced log sink counts the messages.
 */
#include "engine/files.h"

#include "engine/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using engine::FileUtils;

// A fresh directory removed with the test.
struct TempDir {
    fs::path path;
    TempDir() {
        // Needs a buffer it can modify: mkdtemp overwrites the X characters in place with a unique
        // ending, creates the directory and returns the same buffer, which is copied into path
        // before tmpl goes away.
        std::string tmpl = (fs::temp_directory_path() / "papercraft-files-XXXXXX").string();
        path = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        // Passing an error code keeps remove_all from throwing on a failed removal; an exception
        // leaving a destructor would end the whole test run.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string str() const { return path.string() + "/"; }
};

// A file stream does not create missing directories, so they are made first. The stream is a
// temporary that closes at the end of its statement, so the text is readable as soon as this
// returns.
void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Read before the root is replaced below, so that TearDown can put it back.
        savedRoot = files->getAssetRoot();
        files->clearSearchPaths();
        files->setAssetRoot((dir.path / "assets").string());
        files->setWritablePath((dir.path / "data").string());
    }
    // Runs before dir is destroyed, so the shared instance lets go of the temporary tree while it
    // still exists. The sink must be reset because the tests install ones that hold references to
    // their own local counters.
    void TearDown() override {
        files->clearSearchPaths();
        files->setAssetRoot(savedRoot);
        files->setWritablePath("");
        engine::setLogSink({});
    }
    FileUtils* files = FileUtils::getInstance();
    TempDir dir;
    std::string savedRoot;
};

TEST_F(FilesTest, UnsafeNamesAreRefusedForAssetsAndWritableFiles) {
    // Files exist where each unsafe name would lead, so only the refusal keeps them out.
    writeText(dir.path / "secret", "outside");
    writeText(dir.path / "assets/b", "inside");
    writeText(dir.path / "data/b", "inside");
    // A ".." component is refused even where the result would stay inside the root, as in
    // "a/../b". The last name is built with an explicit length of 3; without it the string would
    // stop at the zero byte and become "b", a valid name of an existing file.
    const std::string refused[] = {"",
                                   "..",
                                   "../secret",
                                   "a/../b",
                                   "./../secret",
                                   "x/..",
                                   dir.str() + "secret",
                                   "/etc/passwd",
                                   "..\\secret",
                                   "a\\b",
                                   std::string("b\0x", 3)};
    int logged = 0;
    engine::setLogSink([&](engine::LogLevel, const std::string&) { ++logged; });
    for (const std::string& name : refused) {
        SCOPED_TRACE("name: " + name);
        EXPECT_FALSE(FileUtils::isSafeRelativeName(name));
        EXPECT_EQ(files->fullPathForFilename(name), "");
        EXPECT_EQ(files->fullPathForWritableFile(name), "");
        EXPECT_FALSE(files->readFile(name).has_value());
        EXPECT_FALSE(files->writeWritableFile(name, {1, 2, 3}));
    }
    // A lower bound, because each name goes through several calls that may each log.
    EXPECT_GE(logged, static_cast<int>(std::size(refused)));
    // Reading by full path does no name check. Getting the 7 bytes of "outside" shows that the
    // file was there and readable, so the refusals above were not just missing files.
    EXPECT_EQ(engine::FileUtils::getInstance()->readFileAtPath((dir.path / "secret").string()).value().size(),
              7u);

    // Two dots count only as a whole path component, so "..a", "a..b" and "..." are ordinary
    // names. A single dot component and a trailing slash pass as well.
    const std::string accepted[] = {"Tap Button.mp3", "images/a.png", "..a", "a..b", "a/./b", "...", "dir/"};
    for (const std::string& name : accepted)
        EXPECT_TRUE(FileUtils::isSafeRelativeName(name)) << name;
}

TEST_F(FilesTest, SearchPathsAreTriedInOrderAfterTheAssetRoot) {
    writeText(dir.path / "assets/both.png", "root");
    writeText(dir.path / "assets/fonts/both.png", "fonts");
    writeText(dir.path / "assets/fonts/shared.png", "fonts");
    writeText(dir.path / "assets/images/shared.png", "images");
    writeText(dir.path / "assets/images/Tap Button.mp3", "tap");
    writeText(dir.path / "extra/only.png", "extra");
    fs::create_directories(dir.path / "assets/images/folder.png");
    files->addSearchPath("fonts");
    files->addSearchPath("images");
    files->addSearchPath((dir.path / "extra").string());
    files->addSearchPath("../extra"); // refused: leaves the asset root

    std::string assets = (dir.path / "assets").string();
    // Relative entries are placed under the asset root, absolute ones are kept, and all end in a
    // slash. The root comes first without being added, and the refused entry leaves no trace.
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{assets + "/", assets + "/fonts/",
                                                                 assets + "/images/", dir.str() + "extra/"}));
    EXPECT_EQ(files->fullPathForFilename("both.png"), assets + "/both.png");
    // Both fonts and images hold this name; fonts was added first and wins.
    EXPECT_EQ(files->fullPathForFilename("shared.png"), assets + "/fonts/shared.png");
    EXPECT_EQ(files->fullPathForFilename("Tap Button.mp3"), assets + "/images/Tap Button.mp3");
    EXPECT_EQ(files->fullPathForFilename("only.png"), dir.str() + "extra/only.png");
    EXPECT_EQ(files->fullPathForFilename("images/shared.png"), assets + "/images/shared.png");
    EXPECT_EQ(files->fullPathForFilename("folder.png"), ""); // a directory is not a file
    EXPECT_EQ(files->fullPathForFilename("nowhere.png"), "");
    EXPECT_TRUE(files->isFileExist("shared.png"));
    // A full path is accepted here, although fullPathForFilename refuses one.
    EXPECT_TRUE(files->isFileExist(assets + "/both.png"));
    EXPECT_FALSE(files->isFileExist(assets + "/images/folder.png"));
    auto bytes = files->readFile("shared.png");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "fonts");
}

TEST_F(FilesTest, MissingAssetReadLogsOnce) {
    // The record of what was already logged is shared by the process, so an earlier test could
    // otherwise use up the one message expected here.
    engine::resetLogOnce();
    int logged = 0;
    engine::setLogSink([&](engine::LogLevel, const std::string& line) {
        if (line.find("gone.png") != std::string::npos) ++logged;
    });
    EXPECT_FALSE(files->readFile("gone.png").has_value());
    EXPECT_FALSE(files->readFile("gone.png").has_value());
    EXPECT_EQ(logged, 1);
}

TEST_F(FilesTest, AtomicWriteReplacesContentsAndLeavesNoTemporaryFile) {
    std::string target = files->getWritablePath() + "Snapleaf.png";
    ASSERT_TRUE(files->writeFileAtomically(target, {'o', 'l', 'd'}));
    // Names the same file as the line above, this time relative to the writable directory, so it
    // must replace the old contents.
    ASSERT_TRUE(files->writeWritableFile("Snapleaf.png", {'n', 'e', 'w', '!'}));
    auto bytes = files->readWritableFile("Snapleaf.png");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "new!");
    EXPECT_EQ(files->listWritableFiles(), std::vector<std::string>{"Snapleaf.png"});

    // A write into a missing directory fails, says so, and leaves nothing behind.
    int logged = 0;
    engine::setLogSink([&](engine::LogLevel, const std::string&) { ++logged; });
    EXPECT_FALSE(files->writeFileAtomically(files->getWritablePath() + "no/such/dir/x.png", {1}));
    // The target here is the directory itself, with no file name after the slash. Each of the two
    // failures logs exactly one message.
    EXPECT_FALSE(files->writeFileAtomically(files->getWritablePath(), {1}));
    EXPECT_EQ(logged, 2);
    EXPECT_EQ(files->listWritableFiles(), std::vector<std::string>{"Snapleaf.png"});
}

TEST_F(FilesTest, WritableDirectoryDefaultsAndListing) {
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    // Copied at once because setenv may invalidate the pointer from getenv. After that, savedXdg
    // only tells whether the variable was set at all.
    std::string saved = savedXdg ? savedXdg : "";
    ::setenv("XDG_DATA_HOME", (dir.path / "xdg").c_str(), 1);
    files->setWritablePath("");
    EXPECT_EQ(files->getWritablePath(), dir.str() + "xdg/papercraft/");
    EXPECT_TRUE(fs::is_directory(dir.path / "xdg/papercraft"));

    // --data-dir with a directory that does not exist yet: created, trailing slash added.
    files->setWritablePath((dir.path / "custom/deeper").string());
    EXPECT_EQ(files->getWritablePath(), dir.str() + "custom/deeper/");
    writeText(dir.path / "custom/deeper/b.png", "b");
    writeText(dir.path / "custom/deeper/ClipName.png", "c");
    writeText(dir.path / "custom/deeper/a file.txt", "a");
    fs::create_directories(dir.path / "custom/deeper/subdir");
    // Sorted by byte value, so the capital C comes before the lower-case names. The subdirectory
    // is left out.
    EXPECT_EQ(files->listWritableFiles(), (std::vector<std::string>{"ClipName.png", "a file.txt", "b.png"}));
    EXPECT_TRUE(files->isWritableFileExist("b.png"));
    EXPECT_FALSE(files->isWritableFileExist("subdir"));

    // Unset and empty are different states, so a variable that was not set is removed again. The
    // checks above carry on after a failure, so a failed one does not skip this.
    if (savedXdg)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

} // namespace
