/*
 * Builds whole-file writes from the virtual primitives and splits paths. Both replace functions
 * fill a .tmp file beside the target and then rename it over the target, so a failed write leaves
 * the old file in place; the durable one also syncs the data before the rename and the folder
 * after it.
 */
#include "engine/store/FileSystem.h"

#include "engine/store/PosixFileSystem.h"

namespace engine {

bool FileSystem::writeFileDurably(const std::string& path, std::string_view data) {
    Handle file = openForWrite(path);
    if (file < 0) return false;
    bool ok = write(file, data) && sync(file);
    // close() stands first so that the handle is released even when the write or the sync failed.
    ok = close(file) && ok;
    if (!ok) remove(path);
    return ok;
}

bool FileSystem::replaceFileAtomically(const std::string& path, std::string_view data) {
    const std::string tmp = path + ".tmp";
    if (!writeFileDurably(tmp, data)) return false;
    if (!rename(tmp, path)) {
        remove(tmp);
        return false;
    }
    return syncFolder(folderOf(path));
}

bool FileSystem::replaceFile(const std::string& path, std::string_view data) {
    const std::string tmp = path + ".tmp";
    Handle file = openForWrite(tmp);
    if (file < 0) return false;
    bool ok = write(file, data);
    ok = close(file) && ok;
    if (ok && rename(tmp, path)) return true;
    remove(tmp);
    return false;
}

std::shared_ptr<FileSystem> FileSystem::real() {
    static const std::shared_ptr<FileSystem> fs = std::make_shared<PosixFileSystem>();
    return fs;
}

// "a/b" gives "a", "/b" gives "/" and "b" gives ".".
std::string FileSystem::folderOf(std::string_view path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string FileSystem::fileNameOf(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

} // namespace engine
