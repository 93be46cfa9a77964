// The seam through which the settings store touches the disk, so tests can
// make the N-th call fail. Paths are plain file-system paths.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace engine {

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // The whole file, or nullopt when it is missing, unreadable or not a regular file.
    virtual std::optional<std::string> readFile(const std::string& path) = 0;
    // Writes `data` to `tmpPath`, fsyncs it, renames it over `path` and fsyncs the
    // folder. False (and `path` untouched) when any step fails.
    virtual bool replaceFileAtomically(const std::string& path, const std::string& tmpPath,
                                       const std::string& data) = 0;
    // Renames a file or folder; false on failure.
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    virtual bool exists(const std::string& path) = 0;
    virtual bool remove(const std::string& path) = 0;

    // The real, POSIX file system.
    static std::shared_ptr<FileSystem> real();
};

} // namespace engine
