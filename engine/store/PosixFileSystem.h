// The machine's file system through POSIX calls. Writes retry short writes
// and EINTR; sync is fsync; nothing is cached.
#pragma once

#include "engine/store/FileSystem.h"

namespace engine {

class PosixFileSystem final : public FileSystem {
public:
    ReadResult readFile(const std::string& path, std::size_t maxBytes) override;
    bool isFile(const std::string& path) override;
    bool isFolder(const std::string& path) override;
    bool exists(const std::string& path) override;
    Handle openForWrite(const std::string& path) override;
    bool write(Handle file, std::string_view data) override;
    bool sync(Handle file) override;
    bool close(Handle file) override;
    bool rename(const std::string& from, const std::string& to) override;
    bool syncFolder(const std::string& path) override;
    bool remove(const std::string& path) override;
    bool makeFolders(const std::string& path) override;
};

} // namespace engine
