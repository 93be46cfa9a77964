/*
 * Passes file calls to an inner file system while failing chosen ones and modelling what a power
 * cut would keep. The counted calls go through fails(), which numbers and logs them before the
 * real call is tried. For a followed folder, entries_ and syncedEntries_ share Node objects:
 * sync() freezes a file's data, syncFolder() freezes the set of names, and powerLoss() rebuilds
 * the folder from the two. mutex_ is not recursive, so the private helpers expect it to be held
 * already.
 */
#include "engine/store/FaultyFileSystem.h"

#include <filesystem>

namespace engine {

FaultyFileSystem::FaultyFileSystem(std::shared_ptr<FileSystem> inner)
    : inner_(inner ? std::move(inner) : FileSystem::real()) {}

void FaultyFileSystem::heal() {
    std::lock_guard lock(mutex_);
    failOnly_ = never;
    failFrom_ = never;
    readFailures_ = 0;
}

// A call takes an index whether or not it fails. From a fresh count, replaceFileAtomically() makes
// open 0, write 1, sync 2, close 3, rename 4 and syncFolder 5, so failCall(4) breaks the rename,
// and the clean-up remove then takes index 5.
bool FaultyFileSystem::fails(const char* name) {
    const std::size_t index = count_++;
    log_.emplace_back(name);
    return index == failOnly_ || index >= failFrom_;
}

// Compares text: for the folder "save", "save/a" matches, but "save/sub/a" and "./save/a" do not.
bool FaultyFileSystem::followed(const std::string& path) const {
    return !folder_.empty() && folderOf(path) == folder_;
}

void FaultyFileSystem::trackDurability(const std::string& folder) {
    std::lock_guard lock(mutex_);
    folder_ = folder;
    entries_.clear();
    syncedEntries_.clear();
    open_.clear();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string path = folder + "/" + entry.path().filename().string();
        auto read = inner_->readFile(path, std::size_t{1} << 30);
        auto node = std::make_shared<Node>(Node{read.data, read.data});
        entries_[path] = node;
        syncedEntries_[path] = node;
    }
}

void FaultyFileSystem::powerLoss(Unsynced unsynced, bool entriesKept) {
    std::lock_guard lock(mutex_);
    if (folder_.empty()) return;
    for (const auto& [path, node] : entries_)
        inner_->remove(path);
    // Without entriesKept, names changed since the last syncFolder() revert: a file renamed or
    // removed after it comes back under its old name.
    auto survivors = entriesKept ? entries_ : syncedEntries_;
    for (auto& [path, node] : survivors) {
        std::string data = node->synced.value_or("");
        // For a file holding "hello" with nothing synced, halfKept leaves "he" (5 / 2 = 2).
        if (unsynced != Unsynced::lost && node->data != data) {
            // Unsynced bytes past the synced ones; a rewrite from the start
            // (the store never appends) is torn at the same place.
            data = unsynced == Unsynced::kept ? node->data : node->data.substr(0, node->data.size() / 2);
        }
        const Handle file = inner_->openForWrite(path);
        (void)inner_->write(file, data);
        if (!skipRealSyncs_) (void)inner_->sync(file);
        inner_->close(file);
        node = std::make_shared<Node>(Node{data, data});
    }
    if (!skipRealSyncs_) (void)inner_->syncFolder(folder_);
    entries_ = survivors;
    syncedEntries_ = std::move(survivors);
    open_.clear();
    failOnly_ = never;
    failFrom_ = never;
    readFailures_ = 0;
}

FileSystem::ReadResult FaultyFileSystem::readFile(const std::string& path, std::size_t maxBytes) {
    {
        std::lock_guard lock(mutex_);
        // A missing file passes through and uses up none of the failures; never means no limit and
        // is not decremented.
        if (readFailures_ > 0 && inner_->exists(path)) {
            if (readFailures_ != never) --readFailures_;
            return {ReadStatus::failed, {}};
        }
    }
    return inner_->readFile(path, maxBytes);
}

FileSystem::Handle FaultyFileSystem::openForWrite(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (fails("open")) return -1;
    const Handle file = inner_->openForWrite(path);
    if (file >= 0 && followed(path)) {
        auto& node = entries_[path];
        if (node)
            node->data.clear(); // truncated in place; its synced data stays what a cut would leave
        else
            node = std::make_shared<Node>();
        open_[file] = node;
    }
    return file;
}

bool FaultyFileSystem::write(Handle file, std::string_view data) {
    std::lock_guard lock(mutex_);
    const auto node = open_.find(file);
    if (fails("write")) {
        const std::string_view half = data.substr(0, data.size() / 2);
        if (inner_->write(file, half) && node != open_.end()) node->second->data.append(half);
        return false;
    }
    const bool ok = inner_->write(file, data);
    if (ok && node != open_.end()) node->second->data.append(data);
    return ok;
}

bool FaultyFileSystem::sync(Handle file) {
    std::lock_guard lock(mutex_);
    if (fails("sync")) return false;
    // A skipped sync still updates the model below, so powerLoss() gives the same result with or
    // without real syncs.
    const bool ok = skipRealSyncs_ || inner_->sync(file);
    const auto node = open_.find(file);
    if (ok && node != open_.end()) node->second->synced = node->second->data;
    return ok;
}

bool FaultyFileSystem::close(Handle file) {
    std::lock_guard lock(mutex_);
    // The descriptor is released either way, as close(2) does.
    open_.erase(file);
    const bool failed = fails("close");
    // The inner close comes first in the condition, so an injected failure still releases the
    // handle.
    return inner_->close(file) && !failed;
}

bool FaultyFileSystem::rename(const std::string& from, const std::string& to) {
    std::lock_guard lock(mutex_);
    if (fails("rename")) return false;
    const bool ok = inner_->rename(from, to);
    if (ok && followed(from)) {
        auto node = entries_.find(from);
        if (node != entries_.end()) {
            // The Node moves with the name, so a handle still open goes on writing to the same
            // file; syncedEntries_ keeps the old name until syncFolder().
            if (followed(to)) entries_[to] = node->second;
            entries_.erase(from);
        }
    }
    return ok;
}

bool FaultyFileSystem::syncFolder(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (fails("syncFolder")) return false;
    const bool ok = skipRealSyncs_ || inner_->syncFolder(path);
    // Only the names are fixed here: a file whose data was never synced comes back empty after a
    // cut with Unsynced::lost.
    if (ok && path == folder_) syncedEntries_ = entries_;
    return ok;
}

bool FaultyFileSystem::remove(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (fails("remove")) return false;
    const bool ok = inner_->remove(path);
    if (ok && followed(path)) entries_.erase(path);
    return ok;
}

bool FaultyFileSystem::makeFolders(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (fails("makeFolders")) return false;
    return inner_->makeFolders(path);
}

} // namespace engine
