/*
 * Collects asset makers as jobs and runs them later. Registration only stores a closure under the
 * current scene and a unique name; the picture helpers end in add(), with the drawing function
 * wrapped in one that paints, captions and encodes a PNG. Nothing is cached, so each request for
 * bytes runs the maker again. generate() shares the jobs among threads through an atomic counter,
 * and one mutex guards the set of written names and the first error.
 */
#include "tools/assetgen/AssetCatalog.h"

#include "tools/assetgen/Ui.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace assetgen {

std::string shortName(const std::string& file) {
    const auto dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

std::string fmt(const char* pattern, int a) {
    char buf[256];
    // The pattern must use just as many int conversions as the call passes; a result over 255
    // characters is cut off.
    std::snprintf(buf, sizeof buf, pattern, a);
    return buf;
}

std::string fmt(const char* pattern, int a, int b) {
    char buf[256];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}

std::string fmt(const char* pattern, int a, int b, int c) {
    char buf[256];
    std::snprintf(buf, sizeof buf, pattern, a, b, c);
    return buf;
}

void AssetCatalog::add(std::string name, AssetKind kind, std::function<std::vector<AssetFile>()> make) {
    // Only the job's own name is checked, before it is moved away; clashes between companion files
    // show up in generate().
    if (!names_.insert(name).second) throw std::logic_error("asset registered twice: " + name);
    jobs_.push_back({scene_, std::move(name), kind, std::move(make)});
}

void AssetCatalog::picture(const std::string& name, int w, int h, double cx, double cy,
                           std::function<void(Painter&)> draw, Labelling labelling) {
    // Captured by value because the maker runs later, perhaps on a worker thread, when the
    // caller's arguments may be gone.
    add(name, AssetKind::Picture, [name, w, h, cx, cy, draw = std::move(draw), labelling] {
        Painter p(w, h, cx, cy);
        draw(p);
        // A full-screen picture's caption would sit on the bottom edge of a
        // long phone's screen, so backgrounds and overlays go without one.
        const bool fullScreen = w >= kScreenW && h >= kScreenH;
        if (labelling.show && !fullScreen && w >= 48 && h >= 32) p.label(shortName(name), labelling.row);
        return std::vector<AssetFile>{{name, p.png()}};
    });
}

void AssetCatalog::picture(const std::string& name, int w, int h, std::function<void(Painter&)> draw,
                           Labelling labelling) {
    picture(name, w, h, w / 2.0, h / 2.0, std::move(draw), labelling);
}

void AssetCatalog::shared(const std::string& name, int w, int h, std::function<void(Painter&)> draw,
                          Labelling labelling) {
    // The first registration wins: a later drawing is ignored, and the job stays with the scene
    // that added it first.
    if (!has(name)) picture(name, w, h, std::move(draw), labelling);
}

std::vector<std::string> AssetCatalog::scenes() const {
    std::vector<std::string> out;
    for (const auto& job : jobs_) {
        // The linear search keeps the scenes in the order they were registered, where a set would
        // sort them.
        if (std::find(out.begin(), out.end(), job.scene) == out.end()) out.push_back(job.scene);
    }
    return out;
}

std::vector<AssetFile> AssetCatalog::scenePictures(const std::string& scene) const {
    std::vector<AssetFile> out;
    for (const auto& job : jobs_) {
        if (job.scene != scene) continue;
        if (job.kind != AssetKind::Picture && job.kind != AssetKind::SpriteSheet) continue;
        auto files = job.make();
        for (auto& f : files) {
            // A job may bring companions that are not pictures; the size test also keeps the
            // offset from wrapping below zero.
            if (f.name.size() > 4 && f.name.compare(f.name.size() - 4, 4, ".png") == 0)
                out.push_back(std::move(f));
        }
    }
    return out;
}

Bytes AssetCatalog::make(const std::string& name) const {
    // Jobs are found by their own name, so asking for a companion file gives empty bytes.
    for (const auto& job : jobs_) {
        if (job.name != name) continue;
        for (auto& f : job.make()) {
            if (f.name == name) return std::move(f.bytes);
        }
    }
    return {};
}

bool AssetCatalog::generate(const std::filesystem::path& dir, int threads, std::string* error) const {
    std::error_code ec;
    // Stale files are removed only from a folder the generator owns: a new or
    // empty one, or one it has marked before. Any other folder is only added to.
    const std::filesystem::path marker = dir / ".salon-assets";
    // Decided before any file is written, since afterwards a new folder would no longer be empty.
    const bool owned = !std::filesystem::exists(dir) || std::filesystem::is_empty(dir, ec) ||
                       std::filesystem::exists(marker);
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        if (error) *error = "cannot create " + dir.string() + ": " + ec.message();
        return false;
    }
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::set<std::string> written;
    std::string firstError;
    auto worker = [&] {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= jobs_.size()) return;
            std::vector<AssetFile> files;
            try {
                files = jobs_[i].make();
            } catch (const std::exception& e) {
                std::lock_guard lock(mutex);
                if (firstError.empty()) firstError = jobs_[i].name + ": " + e.what();
                // A failed job does not stop the others; generate() returns false once all are
                // done.
                continue;
            }
            for (const auto& f : files) {
                std::ofstream out(dir / f.name, std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<const char*>(f.bytes.data()),
                          static_cast<std::streamsize>(f.bytes.size()));
                std::lock_guard lock(mutex);
                if (!out && firstError.empty()) firstError = "cannot write " + (dir / f.name).string();
                if (!written.insert(f.name).second && firstError.empty())
                    firstError = "file made twice: " + f.name;
            }
        }
    };
    std::vector<std::thread> pool;
    const int n = std::max(1, threads);
    for (int t = 0; t < n; ++t)
        pool.emplace_back(worker);
    for (auto& t : pool)
        t.join();
    if (!firstError.empty()) {
        // A failed run returns before marking or cleaning, so old files are kept when their
        // replacements may be missing.
        if (error) *error = firstError;
        return false;
    }
    if (!owned) return true;
    std::ofstream(marker, std::ios::trunc) << "generated by salon_assetgen\n";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Subfolders and dot files, the marker among them, stay; any other regular file this run
        // did not write is removed.
        if (entry.is_regular_file() && name[0] != '.' && !written.count(name))
            std::filesystem::remove(entry.path());
    }
    return true;
}

} // namespace assetgen
