#include "engine/store/FaultyFileSystem.h"

namespace engine {

FaultyFileSystem::FaultyFileSystem(std::shared_ptr<FileSystem> inner)
    : inner_(inner ? std::move(inner) : FileSystem::real()) {}

void FaultyFileSystem::heal() {
    failOnly_ = never;
    failFrom_ = never;
    readFailures_ = 0;
}

bool FaultyFileSystem::fails(const char* name) {
    const std::size_t index = count_++;
    log_.emplace_back(name);
    return index == failOnly_ || index >= failFrom_;
}

FileSystem::ReadResult FaultyFileSystem::readFile(const std::string& path, std::size_t maxBytes) {
    if (readFailures_ > 0 && inner_->exists(path)) {
        if (readFailures_ != never) --readFailures_;
        return {ReadStatus::failed, {}};
    }
    return inner_->readFile(path, maxBytes);
}

FileSystem::Handle FaultyFileSystem::openForWrite(const std::string& path) {
    if (fails("open")) return -1;
    return inner_->openForWrite(path);
}

bool FaultyFileSystem::write(Handle file, std::string_view data) {
    if (fails("write")) {
        (void)inner_->write(file, data.substr(0, data.size() / 2));
        return false;
    }
    return inner_->write(file, data);
}

bool FaultyFileSystem::sync(Handle file) {
    if (fails("sync")) return false;
    return inner_->sync(file);
}

bool FaultyFileSystem::close(Handle file) {
    // The descriptor is released either way, as close(2) does.
    const bool failed = fails("close");
    return inner_->close(file) && !failed;
}

bool FaultyFileSystem::rename(const std::string& from, const std::string& to) {
    if (fails("rename")) return false;
    return inner_->rename(from, to);
}

bool FaultyFileSystem::syncFolder(const std::string& path) {
    if (fails("syncFolder")) return false;
    return inner_->syncFolder(path);
}

bool FaultyFileSystem::remove(const std::string& path) {
    if (fails("remove")) return false;
    return inner_->remove(path);
}

bool FaultyFileSystem::makeFolders(const std::string& path) {
    if (fails("makeFolders")) return false;
    return inner_->makeFolders(path);
}

} // namespace engine
