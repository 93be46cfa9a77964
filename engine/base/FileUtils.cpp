/*
 * Finds, reads and replaces files by short name, and traces what went wrong with them. A name is
 * resolved against the search folders and then the writable folder, and reads go through that one
 * lookup. Writes go to the writable folder, either at once or through a background writer whose
 * tickets are kept until their outcome has been reported. Folders are stored with a trailing '/',
 * so a path is made by plain joining.
 */
#include "engine/base/FileUtils.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "engine/base/Trace.h"

namespace engine {

namespace {

std::unique_ptr<FileUtils>& slot() {
    static std::unique_ptr<FileUtils> instance;
    return instance;
}

} // namespace

FileUtils::FileUtils(std::shared_ptr<FileSystem> fs) : fs_(fs ? std::move(fs) : FileSystem::real()) {}

FileUtils& FileUtils::instance() {
    auto& s = slot();
    // Made on first use, and again after destroyInstance(), which leaves earlier references
    // dangling.
    if (!s) s = std::make_unique<FileUtils>();
    return *s;
}

void FileUtils::destroyInstance() {
    slot().reset();
}

void FileUtils::setFileSystem(std::shared_ptr<FileSystem> fs) {
    // Background writes already queued were handed the earlier file system and finish on it. The
    // search and writable folders stay as they were.
    fs_ = fs ? std::move(fs) : FileSystem::real();
}

std::string FileUtils::asFolder(std::string path) {
    // An empty path stays empty, which for the writable folder means the current one; it also
    // keeps back() below valid.
    if (path.empty()) return path;
    // Resolved once against the current folder: a found file's path then
    // names the same file whatever asks for it later, and is never looked up
    // against the search folders a second time.
    if (!isAbsolute(path)) {
        std::error_code ec;
        auto absolute = std::filesystem::absolute(path, ec);
        // If the current folder cannot be determined, the path stays relative. Absolute paths skip
        // this step and are not normalized, so two spellings of one folder count as different.
        if (!ec) path = absolute.lexically_normal().string();
    }
    if (path.back() != '/') path += '/';
    return path;
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
    searchPaths_.clear();
    for (auto& p : paths) {
        if (p.empty()) continue;
        std::string folder = asFolder(std::move(p));
        if (std::find(searchPaths_.begin(), searchPaths_.end(), folder) == searchPaths_.end())
            searchPaths_.push_back(std::move(folder));
    }
}

void FileUtils::addSearchPath(std::string path, bool front) {
    if (path.empty()) return;
    std::string folder = asFolder(std::move(path));
    // Compared after asFolder(), so "/a" matches a stored "/a/". Erasing first is what moves an
    // existing entry instead of repeating it.
    std::erase(searchPaths_, folder);
    if (front)
        searchPaths_.insert(searchPaths_.begin(), std::move(folder));
    else
        searchPaths_.push_back(std::move(folder));
}

bool FileUtils::setWritablePath(std::string path) {
    writablePath_ = asFolder(std::move(path));
    // The folder is created without its trailing '/'. An empty path needs no folder and succeeds.
    return writablePath_.empty() || fs_->makeFolders(writablePath_.substr(0, writablePath_.size() - 1));
}

void FileUtils::settle(const std::string& path) const {
    // The match is by exact path text, so lookups must build the path the same way as
    // writablePathFor(). Without a writer there is nothing to wait for.
    if (writer_ && writer_->pending(path)) writer_->waitFor(path);
}

std::string FileUtils::fullPathForFilename(std::string_view name) const {
    if (name.empty()) return {};
    if (isAbsolute(name)) {
        std::string path(name);
        settle(path);
        return fs_->isFile(path) ? path : std::string();
    }
    for (const auto& folder : searchPaths_) {
        std::string path = folder + std::string(name);
        if (fs_->isFile(path)) return path;
    }
    std::string path = writablePath_ + std::string(name);
    // The wait comes before the check, because a file being written for the first time may not
    // exist yet.
    settle(path);
    return fs_->isFile(path) ? path : std::string();
}

bool FileUtils::isFileExist(std::string_view name) const {
    return !fullPathForFilename(name).empty();
}

std::optional<std::string> FileUtils::readWhole(std::string_view name) const {
    const std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    // A file over the limit gives a status other than ok and so ends as nullopt, like an
    // unreadable one.
    auto result = fs_->readFile(path, kMaxAssetBytes);
    if (result.status != FileSystem::ReadStatus::ok) return std::nullopt;
    return std::move(result.data);
}

std::vector<std::string> FileUtils::allPathsForFilename(std::string_view name) const {
    std::vector<std::string> out;
    if (name.empty()) return out;
    if (isAbsolute(name)) {
        if (fs_->isFile(std::string(name))) out.emplace_back(name);
        return out;
    }
    for (const auto& folder : searchPaths_) {
        std::string path = folder + std::string(name);
        if (fs_->isFile(path)) out.push_back(std::move(path));
    }
    std::string path = writablePath_ + std::string(name);
    // The writable folder may also be a search folder; its file is then listed once, at the
    // earlier place.
    if (fs_->isFile(path) && std::find(out.begin(), out.end(), path) == out.end())
        out.push_back(std::move(path));
    return out;
}

std::optional<std::vector<std::uint8_t>> FileUtils::getDataFromFile(std::string_view name) const {
    auto text = readWhole(name);
    if (!text) return std::nullopt;
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

std::optional<std::string> FileUtils::getStringFromFile(std::string_view name) const {
    return readWhole(name);
}

std::string FileUtils::writablePathFor(std::string_view name) const {
    return isAbsolute(name) ? std::string(name) : writablePath_ + std::string(name);
}

bool FileUtils::writeFile(std::string_view name, std::string_view data) {
    if (name.empty()) return false;
    const std::string path = writablePathFor(name);
    // The trace line follows the replacement, so a failed write leaves none.
    if (!fs_->replaceFileAtomically(path, data)) return false;
    Trace::line("file.write").str("path", traceName(path));
    return true;
}

bool FileUtils::writeFile(std::string_view name, std::span<const std::uint8_t> data) {
    return writeFile(name, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

BackgroundWriter& FileUtils::backgroundWriter() {
    if (!writer_) writer_ = std::make_unique<BackgroundWriter>();
    return *writer_;
}

bool FileUtils::writeFileInBackground(std::string_view name, BackgroundWriter::Produce produce) {
    if (name.empty() || !produce) return false;
    std::string path = writablePathFor(name);
    Trace::line("file.write").str("path", traceName(path));
    // This may block until the previous write is finished. The path is moved away here, so it has
    // to be traced before. True means queued, not written; the ticket kept in `reported_` carries
    // the outcome.
    reported_.push_back(backgroundWriter().write(std::move(path), fs_, std::move(produce)));
    return true;
}

void FileUtils::reportFinishedWrites() {
    // Finished tickets are erased, which is why a failure is told once; unfinished ones stay for a
    // later call. The outcome is read only after done().
    for (auto it = reported_.begin(); it != reported_.end();) {
        const auto& ticket = **it;
        if (!ticket.done()) {
            ++it;
            continue;
        }
        if (!ticket.succeeded()) {
            const std::string name = traceName(ticket.path()), why = ticket.error();
            std::cerr << "cannot write " << name << ": " << why << "; the earlier file is kept\n";
            Trace::line("file.error")
                .str("path", name)
                .str("reason", why)
                .str("fallback", "earlier file kept");
        }
        it = reported_.erase(it);
    }
}

void FileUtils::finishWrites() {
    // Waiting first means that the tickets of this instance's own writes are all done when the
    // report runs.
    if (writer_) writer_->waitForAll();
    reportFinishedWrites();
}

std::string FileUtils::traceName(std::string_view path) const {
    // With the writable folder "/data/", "/data/shots/a.png" is shown as "shots/a.png". The folder
    // itself has nothing left after the prefix and falls through.
    if (!writablePath_.empty() && path.starts_with(writablePath_) && path.size() > writablePath_.size())
        return std::string(path.substr(writablePath_.size()));
    if (writablePath_.empty() && !isAbsolute(path)) return std::string(path);
    return FileSystem::fileNameOf(path);
}

void FileUtils::noteMissing(std::string_view file, std::string_view reason) {
    // The key is the name alone: a later note with another reason is dropped as well.
    if (missingNoted_.contains(file)) return;
    missingNoted_.emplace(file);
    auto line = Trace::line("asset.missing");
    line.str("file", file);
    if (!reason.empty()) line.str("reason", reason);
}

void FileUtils::noteWarning(std::string_view file, std::string_view text) {
    if (warningNoted_.contains(file)) return;
    warningNoted_.emplace(file);
    Trace::line("asset.warning").str("file", file).str("text", text);
    std::cerr << "salon: " << file << ": " << text << "\n";
}

void FileUtils::noteWarnings(std::string_view file, std::span<const std::string> warnings) {
    if (warnings.empty()) return;
    // noteWarning() takes one text per file, so several warnings must be joined before the call;
    // passed one by one, all but the first would be lost. Five warnings give "5 problems: a; b; c;
    // and 2 more".
    if (warnings.size() == 1) return noteWarning(file, warnings.front());
    constexpr std::size_t kShown = 3;
    std::string text = std::to_string(warnings.size()) + " problems: ";
    for (std::size_t i = 0; i < std::min(kShown, warnings.size()); ++i)
        text += (i ? "; " : "") + warnings[i];
    if (warnings.size() > kShown) text += "; and " + std::to_string(warnings.size() - kShown) + " more";
    noteWarning(file, text);
}

} // namespace engine
