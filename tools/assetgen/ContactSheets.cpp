#include "tools/assetgen/ContactSheets.h"

#include "tools/assetgen/LabelFont.h"
#include "tools/assetgen/PngWriter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace assetgen {
namespace {

constexpr int kCell = 180, kCaption = 30, kColumns = 8, kPerSheet = 48;

cairo_surface_t* surfaceOf(const std::vector<std::uint8_t>& rgba, int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            const unsigned a = px[3];
            const unsigned r = px[0] * a / 255, g = px[1] * a / 255, b = px[2] * a / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

Bytes sheetFor(const std::string& scene, const std::vector<AssetFile>& pictures) {
    const int count = static_cast<int>(pictures.size());
    const int rows = std::max(1, (count + kColumns - 1) / kColumns);
    const int width = kColumns * kCell, height = 50 + rows * (kCell + kCaption);
    Painter sheet(width, height);
    cairo_t* cr = sheet.cr();
    cairo_identity_matrix(cr);
    cairo_set_source_rgb(cr, 0.22, 0.2, 0.26);
    cairo_paint(cr);
    LabelFont::apply(cr, 26);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, 12, 34);
    cairo_show_text(cr, scene.c_str());
    for (int i = 0; i < count; ++i) {
        const double x0 = (i % kColumns) * kCell, y0 = 50 + (i / kColumns) * (kCell + kCaption);
        for (int cy = 0; cy < kCell / 15; ++cy) {
            for (int cx = 0; cx < kCell / 15; ++cx) {
                const double v = (cx + cy) % 2 ? 0.78 : 0.9;
                cairo_set_source_rgb(cr, v, v, v);
                cairo_rectangle(cr, x0 + 4 + cx * 14.5, y0 + 4 + cy * 14.5, 14.5, 14.5);
                cairo_fill(cr);
            }
        }
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        if (decodePng(pictures[static_cast<std::size_t>(i)].bytes, w, h, rgba)) {
            cairo_surface_t* img = surfaceOf(rgba, w, h);
            const double s = std::min((kCell - 8.0) / w, (kCell - 8.0) / h);
            cairo_save(cr);
            cairo_rectangle(cr, x0 + 4, y0 + 4, kCell - 8, kCell - 8);
            cairo_clip(cr);
            cairo_translate(cr, x0 + 4 + (kCell - 8 - w * s) / 2, y0 + 4 + (kCell - 8 - h * s) / 2);
            cairo_scale(cr, s, s);
            cairo_set_source_surface(cr, img, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(img);
        }
        LabelFont::apply(cr, 11);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, x0 + 4, y0 + kCell + 14);
        cairo_show_text(cr, pictures[static_cast<std::size_t>(i)].name.c_str());
    }
    return sheet.png();
}

} // namespace

bool writeContactSheets(const AssetCatalog& catalog, const std::string& dir, int threads,
                        std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::vector<std::string> scenes = catalog.scenes();
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::string firstError;
    auto worker = [&] {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= scenes.size()) return;
            const auto pictures = catalog.scenePictures(scenes[i]);
            // Big scenes get several pages so that each stays readable.
            const std::size_t pages = (pictures.size() + kPerSheet - 1) / kPerSheet;
            for (std::size_t page = 0; page < pages; ++page) {
                const auto first = pictures.begin() + static_cast<std::ptrdiff_t>(page * kPerSheet);
                const auto last = pictures.begin() + static_cast<std::ptrdiff_t>(
                                                         std::min(pictures.size(), (page + 1) * kPerSheet));
                const std::string title =
                    pages > 1 ? scenes[i] + " " + std::to_string(page + 1) + "/" + std::to_string(pages)
                              : scenes[i];
                const Bytes png = sheetFor(title, std::vector<AssetFile>(first, last));
                const std::string file =
                    "contact_" + scenes[i] + (pages > 1 ? "_" + std::to_string(page + 1) : "") + ".png";
                std::ofstream out(std::filesystem::path(dir) / file, std::ios::binary);
                out.write(reinterpret_cast<const char*>(png.data()),
                          static_cast<std::streamsize>(png.size()));
                if (!out) {
                    std::lock_guard lock(mutex);
                    if (firstError.empty()) firstError = "cannot write " + file;
                }
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < std::max(1, threads); ++t)
        pool.emplace_back(worker);
    for (auto& t : pool)
        t.join();
    if (!firstError.empty() && error) *error = firstError;
    return firstError.empty();
}

} // namespace assetgen
