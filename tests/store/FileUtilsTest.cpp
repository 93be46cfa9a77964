/*
 * Checks how file names are resolved, how files are read and replaced, and what is traced on the
 * way. Every test works on real files in a small tree built by the fixture, with two search
 * folders and a writable one. A name is tried in the search folders in order and then in the
 * writable folder; reads go through the same lookup, while writes go to the writable folder.
 * Failing steps of a write are provoked through a file system that can refuse a chosen call.
 */
#include "engine/base/FileUtils.h"

#include <gtest/gtest.h>

#include "engine/store/FaultyFileSystem.h"
#include "tests/store/StoreTestSupport.h"

using engine::FileUtils;
namespace fs = std::filesystem;

namespace {

class FileUtilsTest : public storetest::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // create_directory makes one level at a time, so generated has to come before
        // generated/fonts.
        for (const char* d : {"user", "generated", "generated/fonts", "writable"})
            fs::create_directory(dir_ / d);
        // MainBG.png exists in both search folders with different content, so a lookup shows which
        // folder won.
        storetest::writeBytes(dir_ / "user/MainBG.png", "user art");
        storetest::writeBytes(dir_ / "generated/MainBG.png", "generated art");
        storetest::writeBytes(dir_ / "generated/Click.mp3", "click");
        storetest::writeBytes(dir_ / "generated/fonts/Font.ttf", "font");
        // A folder with a picture's name, to show that existing on disk is not enough to be found.
        fs::create_directory(dir_ / "generated/Folder.png");
        storetest::writeBytes(dir_ / "writable/HairPhoto.png", "photo");
        files_.setSearchPaths({path("generated"), path("user")});
        files_.setWritablePath(path("writable"));
    }

    // A separate object for each test, so the changed search paths do not reach the shared
    // instance.
    FileUtils files_;
};

TEST_F(FileUtilsTest, FindsNamesInSearchOrderThenInTheWritableFolder) {
    struct Case {
        const char* name;
        std::string expected; // "" for not found
    };
    const Case cases[] = {
        {"MainBG.png", path("generated/MainBG.png")}, // first search path wins
        {"Click.mp3", path("generated/Click.mp3")},
        {"fonts/Font.ttf", path("generated/fonts/Font.ttf")},
        {"HairPhoto.png", path("writable/HairPhoto.png")},
        {"Missing.png", ""},
        {"Folder.png", ""}, // a folder is not a file
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files_.fullPathForFilename(c.name), c.expected) << c.name;
        // Both calls must agree: a name exists exactly when its full path is not empty.
        EXPECT_EQ(files_.isFileExist(c.name), !c.expected.empty()) << c.name;
    }
    // Absolute paths stand for themselves.
    EXPECT_EQ(files_.fullPathForFilename(path("user/MainBG.png")), path("user/MainBG.png"));
    EXPECT_EQ(files_.fullPathForFilename(path("user/Nothing.png")), "");

    // A user folder put in front wins over the generated set.
    files_.addSearchPath(path("user"), true);
    EXPECT_EQ(files_.fullPathForFilename("MainBG.png"), path("user/MainBG.png"));
    // Click.mp3 is missing from the user folder, so the lookup passes on to the generated one.
    EXPECT_EQ(files_.fullPathForFilename("Click.mp3"), path("generated/Click.mp3"));
}

TEST_F(FileUtilsTest, SearchPathsAreNormalised) {
    // Relative folders are made absolute once, against the current folder.
    const std::string here = fs::current_path().string();
    // Six entries become four: the empty one is dropped, "a/" repeats "a", and "./c" loses its
    // dot. Each result is absolute and ends in a slash.
    files_.setSearchPaths({"a", "b/", "", "a/", "./c", "/abs/d"});
    EXPECT_EQ(files_.searchPaths(),
              (std::vector<std::string>{here + "/a/", here + "/b/", here + "/c/", "/abs/d/"}));
    // Adding a known folder moves it instead of listing it twice. From a, b, c, d the first call
    // gives c, a, b, d and the second c, b, d, a; the empty name changes nothing.
    files_.addSearchPath("c", true);
    files_.addSearchPath("a/");
    files_.addSearchPath("");
    EXPECT_EQ(files_.searchPaths(),
              (std::vector<std::string>{here + "/c/", here + "/b/", "/abs/d/", here + "/a/"}));
}

TEST_F(FileUtilsTest, WritableFolderIsCreated) {
    // None of the three levels exists yet, so the whole chain has to be created.
    EXPECT_TRUE(files_.setWritablePath(path("deep/er/folder")));
    EXPECT_EQ(files_.getWritablePath(), path("deep/er/folder") + "/");
    EXPECT_TRUE(fs::is_directory(dir_ / "deep/er/folder"));
    // A file in the way: the folder cannot be made.
    storetest::writeBytes(dir_ / "blocker", "x");
    EXPECT_FALSE(files_.setWritablePath(path("blocker/sub")));
}

TEST_F(FileUtilsTest, ReadsWholeFilesAsBytesAndText) {
    // The length is passed explicitly because the bytes contain NULs, at which a plain literal
    // would end.
    const std::string binary("\x89PNG\0\r\n\x1a\0\xff", 10);
    storetest::writeBytes(dir_ / "generated/Bytes.png", binary);
    const auto bytes = files_.getDataFromFile("Bytes.png");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), binary);
    EXPECT_EQ(files_.getStringFromFile("MainBG.png"), "generated art");
    EXPECT_FALSE(files_.getDataFromFile("Missing.png").has_value());
    EXPECT_FALSE(files_.getStringFromFile("Folder.png").has_value());
    storetest::writeBytes(dir_ / "generated/Empty.plist", "");
    // An empty file yields an empty string, which differs from the missing value returned for a
    // file that cannot be read.
    EXPECT_EQ(files_.getStringFromFile("Empty.plist"), "");
    // Beyond the limit: refused without reading (a sparse file costs nothing).
    storetest::writeBytes(dir_ / "generated/Huge.png", "x");
    // One byte over the limit, the smallest size that must be refused.
    fs::resize_file(dir_ / "generated/Huge.png", FileUtils::kMaxAssetBytes + 1);
    EXPECT_FALSE(files_.getDataFromFile("Huge.png").has_value());
}

TEST_F(FileUtilsTest, WritesReplaceFilesWholeAndAreTraced) {
    auto faulty = std::make_shared<engine::FaultyFileSystem>();
    files_.setFileSystem(faulty);
    ASSERT_TRUE(files_.writeFile("HairPhoto.png", std::string_view("new photo")));
    EXPECT_EQ(storetest::readBytes(dir_ / "writable/HairPhoto.png"), "new photo");
    fs::create_directory(dir_ / "writable/shots");
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0};
    ASSERT_TRUE(files_.writeFile("shots/GirlPhotoFrame.png", png));
    EXPECT_EQ(storetest::readBytes(dir_ / "writable/shots/GirlPhotoFrame.png"), std::string("\x89PNG\0", 5));

    // Every failing step leaves the old picture whole.
    const std::size_t steps = faulty->calls() / 2;
    // Two writes have succeeded so far, so half the calls counted make up one write. Each pass
    // lets a different one of them fail.
    for (std::size_t n = 0; n < steps; ++n) {
        // Counting restarts with each attempt, so n means the nth call of this write and
        // log().at(n) names it.
        faulty->resetCount();
        faulty->failCall(n);
        const bool written = files_.writeFile("HairPhoto.png", std::string_view("half-written"));
        // When this step fails the new bytes are already in place, so the old picture is gone. The
        // checks on later passes hold only because no other step follows it.
        if (faulty->log().at(n) == "syncFolder") continue; // already renamed in place
        EXPECT_FALSE(written) << faulty->log().at(n);
        EXPECT_EQ(storetest::readBytes(dir_ / "writable/HairPhoto.png"), "new photo") << faulty->log().at(n);
    }
    // A failed write must also remove its temporary file.
    EXPECT_FALSE(fs::exists(dir_ / "writable/HairPhoto.png.tmp"));

    const auto writes = traced("file.write");
    // Just the two successful writes are traced; the attempts in the loop add nothing.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].get("path"), "HairPhoto.png");
    EXPECT_EQ(writes[1].get("path"), "shots/GirlPhotoFrame.png");
}

TEST_F(FileUtilsTest, TraceNamesAreRelativeToTheWritableFolder) {
    EXPECT_EQ(files_.traceName(path("writable/HairPhoto.png")), "HairPhoto.png");
    EXPECT_EQ(files_.traceName(path("writable/a/b.png")), "a/b.png");
    // A path outside the writable folder is reduced to its file name.
    EXPECT_EQ(files_.traceName("/elsewhere/c.png"), "c.png");
    // The path is composed without looking for the file, since no d.png exists here.
    EXPECT_EQ(files_.writablePathFor("d.png"), path("writable/d.png"));
    EXPECT_EQ(files_.writablePathFor("/abs/d.png"), "/abs/d.png");
}

TEST_F(FileUtilsTest, MissingAssetsAreNotedOncePerName) {
    files_.noteMissing("Gone.png");
    files_.noteMissing("Broken.plist", "not a property list");
    files_.noteMissing("Gone.png");
    const auto missing = traced("asset.missing");
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0].get("file"), "Gone.png");
    // Without a reason the field is absent from the trace, not present and empty.
    EXPECT_EQ(missing[0].find("reason"), nullptr);
    EXPECT_EQ(missing[1].get("file"), "Broken.plist");
    EXPECT_EQ(missing[1].get("reason"), "not a property list");
    // Lookups alone never trace.
    (void)files_.getDataFromFile("Gone.png");
    EXPECT_EQ(traced("asset.missing").size(), 2u);
}

} // namespace
