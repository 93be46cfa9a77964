// The seam through which the engine touches the disk, so tests can make the
// N-th call fail or stop the process at a chosen step. Paths are plain
// file-system paths. The primitives are virtual; the durable write sequences
// built from them are not, so every implementation runs the same steps.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class FileSystem {
public:
    enum class ReadStatus {
        ok,
        missing,  // nothing at the path
        notAFile, // a folder or a special file stands at the path
        tooLarge, // longer than the limit the caller gave
        failed,   // it exists but could not be read (permissions, I/O error)
    };
    struct ReadResult {
        ReadStatus status = ReadStatus::missing;
        std::string data; // the whole file when status is ok, else empty
    };

    // An open file for writing; negative means none.
    using Handle = int;

    virtual ~FileSystem() = default;

    [[nodiscard]] virtual ReadResult readFile(const std::string& path, std::size_t maxBytes) = 0;
    [[nodiscard]] virtual bool isFile(const std::string& path) = 0;
    [[nodiscard]] virtual bool isFolder(const std::string& path) = 0;
    // True when anything (file, folder, link) stands at the path.
    [[nodiscard]] virtual bool exists(const std::string& path) = 0;

    // Creates or truncates a file for writing.
    [[nodiscard]] virtual Handle openForWrite(const std::string& path) = 0;
    // Writes all of `data`; false when the whole of it could not be written.
    [[nodiscard]] virtual bool write(Handle file, std::string_view data) = 0;
    // Makes what was written durable (fsync).
    [[nodiscard]] virtual bool sync(Handle file) = 0;
    // Closes the handle in every case; false when the close reported an error.
    virtual bool close(Handle file) = 0;
    // Renames a file or folder, replacing a file at `to`.
    [[nodiscard]] virtual bool rename(const std::string& from, const std::string& to) = 0;
    // Makes the entries of a folder (creations, renames) durable.
    [[nodiscard]] virtual bool syncFolder(const std::string& path) = 0;
    // Removes a file (not a folder); true when nothing is left at the path.
    virtual bool remove(const std::string& path) = 0;
    // Creates a folder and its missing parents; true when the folder exists.
    virtual bool makeFolders(const std::string& path) = 0;

    // Writes a complete file and fsyncs it; on any failure removes what was
    // written and returns false.
    [[nodiscard]] bool writeFileDurably(const std::string& path, std::string_view data);
    // Replaces `path` atomically: writes `path`.tmp durably, renames it over
    // `path` and fsyncs the folder. On failure before the rename `path` is
    // untouched; a false return after it means only the folder sync failed.
    [[nodiscard]] bool replaceFileAtomically(const std::string& path, std::string_view data);
    // The same replacement with no fsync: the new file survives a kill of the
    // process as soon as this returns (the page cache holds it), not a power
    // loss. For files that are cheap to make again, such as a runner's
    // screenshots.
    [[nodiscard]] bool replaceFile(const std::string& path, std::string_view data);

    // The real, POSIX file system (shared; stateless).
    [[nodiscard]] static std::shared_ptr<FileSystem> real();

    // The folder part of a path ("." when it has none) and the last part.
    [[nodiscard]] static std::string folderOf(std::string_view path);
    [[nodiscard]] static std::string fileNameOf(std::string_view path);
};

} // namespace engine
