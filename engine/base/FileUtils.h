// Where files are: the asset search paths (searched in order, first hit wins)
// and the writable folder. Game code names assets by their short names
// ("MainBG.png"). Missing files give nullopt/false/"" and no trace; the
// caller that needs the file notes it once with noteMissing().
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/BackgroundWriter.h"
#include "engine/store/FileSystem.h"

namespace engine {

class FileUtils {
public:
    // Asset files larger than this are not read.
    static constexpr std::size_t kMaxAssetBytes = std::size_t{256} << 20;

    // Works on `fs` (the real file system when null); no search paths, and
    // the current folder as the writable folder until set.
    explicit FileUtils(std::shared_ptr<FileSystem> fs = nullptr);

    [[nodiscard]] static FileUtils& instance();
    // Back to a fresh instance (search paths, writable folder, missing notes).
    static void destroyInstance();

    [[nodiscard]] FileSystem& fileSystem() { return *fs_; }
    [[nodiscard]] const std::shared_ptr<FileSystem>& fileSystemShared() const { return fs_; }
    void setFileSystem(std::shared_ptr<FileSystem> fs);

    // Each path names a folder; a relative one is made absolute against the
    // current folder, a trailing '/' is added, empty entries and repeats are
    // dropped (the first one stays).
    void setSearchPaths(std::vector<std::string> paths);
    // Adds a folder at the end, or in front of all others; an existing equal
    // entry moves to the new place.
    void addSearchPath(std::string path, bool front = false);
    [[nodiscard]] const std::vector<std::string>& searchPaths() const { return searchPaths_; }

    // Sets and creates the writable folder; false when it could not be
    // created (the path is kept all the same). Stored absolute, with a
    // trailing '/'.
    bool setWritablePath(std::string path);
    // The writable folder with a trailing '/', or "" for the current folder.
    [[nodiscard]] const std::string& getWritablePath() const { return writablePath_; }

    // An absolute path when that file exists; a relative name in the first
    // search path that holds it, else in the writable folder; "" when none
    // does. Folders are not files. The answer is absolute (the folders are),
    // so handing it back here finds the same file again.
    [[nodiscard]] std::string fullPathForFilename(std::string_view name) const;
    [[nodiscard]] bool isFileExist(std::string_view name) const;
    // Every file the name could mean, best first: the hit of each search
    // path in order, then the writable folder's. A loader that cannot use
    // the first falls back to the next.
    [[nodiscard]] std::vector<std::string> allPathsForFilename(std::string_view name) const;
    // The whole file, found as fullPathForFilename finds it; nullopt when it
    // is missing, unreadable or larger than kMaxAssetBytes.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> getDataFromFile(std::string_view name) const;
    [[nodiscard]] std::optional<std::string> getStringFromFile(std::string_view name) const;

    // Replaces a file atomically: a relative name lands in the writable
    // folder. Traces "file.write" (path) when done.
    bool writeFile(std::string_view name, std::span<const std::uint8_t> data);
    bool writeFile(std::string_view name, std::string_view data);
    // Replaces a file atomically on the writer thread: `produce` makes its
    // bytes there (an encoded picture). Traces "file.write" (path) now; a
    // write that fails later keeps the earlier file and is reported by
    // reportFinishedWrites(). Until it is done, every lookup of that file
    // here (fullPathForFilename, isFileExist, getDataFromFile, ...) waits for
    // it, so a reader always gets the new file. False for an empty name.
    bool writeFileInBackground(std::string_view name, BackgroundWriter::Produce produce);
    // Traces "file.error" (path, reason, fallback) and says on stderr, once
    // each, the background writes that failed since the last call. The
    // director calls it every frame.
    void reportFinishedWrites();
    // Blocks until every background write is done, then reports them.
    void finishWrites();
    // The writer thread, for files outside the game's own (a runner's
    // screenshots): created on first use, finished with this instance.
    [[nodiscard]] BackgroundWriter& backgroundWriter();

    // Where writeFile puts a name.
    [[nodiscard]] std::string writablePathFor(std::string_view name) const;
    // A path as the trace shows it: relative to the writable folder when it
    // lies inside it, else its file name.
    [[nodiscard]] std::string traceName(std::string_view path) const;

    // Traces "asset.missing" (file, and reason when given) the first time a
    // name is noted; later notes of the same name are silent.
    void noteMissing(std::string_view file, std::string_view reason = {});
    // Traces "asset.warning" (file, text) and says it in one line on stderr
    // the first time a file is warned about; later warnings of it are silent.
    void noteWarning(std::string_view file, std::string_view text);
    // The same for a loader's list of warnings about one file, in one line:
    // the count and the first few of them. Nothing when the list is empty.
    void noteWarnings(std::string_view file, std::span<const std::string> warnings);

private:
    [[nodiscard]] static bool isAbsolute(std::string_view name) { return !name.empty() && name[0] == '/'; }
    [[nodiscard]] static std::string asFolder(std::string path);
    [[nodiscard]] std::optional<std::string> readWhole(std::string_view name) const;
    // Waits for a background write of `path`, if one is under way.
    void settle(const std::string& path) const;

    std::shared_ptr<FileSystem> fs_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    std::set<std::string, std::less<>> missingNoted_;
    std::set<std::string, std::less<>> warningNoted_;
    // Declared last: its destructor finishes the writes while the rest of
    // this instance still stands.
    std::unique_ptr<BackgroundWriter> writer_;
    std::vector<std::shared_ptr<BackgroundWriter::Ticket>> reported_; // writes whose failure is traced
};

} // namespace engine
