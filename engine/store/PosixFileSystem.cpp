/*
 * Carries out file operations with direct POSIX calls and reports failure through return values
 * rather than exceptions. Reading is one self-contained call that opens and closes its own
 * descriptor, while writing hands a descriptor to the caller, who passes it on to write, sync and
 * close. No state is kept between calls. A replacement that must survive a power cut needs its
 * bytes synced before the rename and its folder synced after it.
 */
#include "engine/store/PosixFileSystem.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

FileSystem::ReadResult PosixFileSystem::readFile(const std::string& path, std::size_t maxBytes) {
    ReadResult result;
    // Only regular files are opened: opening a FIFO waits for a writer, and
    // opening a device may do something. O_NONBLOCK covers a file swapped
    // for a FIFO between the check and the open; regular files ignore it.
    struct stat before {};
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
        result.status = ReadStatus::notAFile;
        return result;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        result.status = (error == ENOENT || error == ENOTDIR) ? ReadStatus::missing
                        : error == EISDIR                     ? ReadStatus::notAFile
                                                              : ReadStatus::failed;
        return result;
    }
    // The descriptor is examined again because the path may have come to name something else since
    // the first check; fstat describes what was really opened.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        result.status = ReadStatus::failed;
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        result.status = ReadStatus::notAFile;
        return result;
    }
    // A file of exactly maxBytes is accepted; one byte more is refused before any buffer is
    // reserved.
    if (static_cast<std::size_t>(st.st_size) > maxBytes) {
        ::close(fd);
        result.status = ReadStatus::tooLarge;
        return result;
    }
    // The size is only a hint: the file may grow while it is read.
    std::string data;
    data.reserve(static_cast<std::size_t>(st.st_size));
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            result.status = ReadStatus::failed;
            return result;
        }
        if (n == 0) break;
        // Checked before appending, so data never exceeds maxBytes even if the file grew after
        // fstat. With a limit of 100 and 90 bytes held, a read of 11 gives tooLarge.
        if (data.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            result.status = ReadStatus::tooLarge;
            return result;
        }
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    result.status = ReadStatus::ok;
    result.data = std::move(data);
    return result;
}

bool PosixFileSystem::isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PosixFileSystem::isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat does not follow a final symbolic link, so a dangling link exists here although isFile and
// isFolder, which use stat, both return false for it.
bool PosixFileSystem::exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// An existing file is emptied at once, so its old content is gone before the first write. A
// negative result means failure; otherwise the caller owns the descriptor.
FileSystem::Handle PosixFileSystem::openForWrite(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool PosixFileSystem::write(Handle file, std::string_view data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(file, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // If 10 bytes are asked for and 4 are taken, the next call starts at the fifth byte with 6
        // left.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool PosixFileSystem::sync(Handle file) {
    return ::fsync(file) == 0;
}

bool PosixFileSystem::close(Handle file) {
    // Retrying close after EINTR could close a descriptor another open reused.
    return ::close(file) == 0 || errno == EINTR;
}

bool PosixFileSystem::rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool PosixFileSystem::syncFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A file that is already absent counts as removed, so cleanup can be repeated.
bool PosixFileSystem::remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool PosixFileSystem::makeFolders(const std::string& path) {
    if (path.empty()) return true;
    std::string partial;
    partial.reserve(path.size());
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            // For "/a/b" this creates "/a" and then "/a/b"; the empty prefix before the first
            // slash is skipped. EEXIST is accepted because parents usually exist already.
            if (!partial.empty() && partial != "/" && ::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }
        if (i < path.size()) partial += path[i];
    }
    // EEXIST is also reported when a plain file has the name, so the final check confirms that the
    // path is a folder.
    return isFolder(path);
}

} // namespace engine
