// PNG throughput: our decoder beside stb_image and libspng on the same files
// (the whole generated asset set, art as an export tool writes it, flat
// pictures), and encoding a full 640 x 1136 frame with alpha (what saving a
// photo costs).
#include "engine/resources/Image.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <spng.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A frame that compresses like game art: gradients, flat shapes, soft edges
// and a little noise, with varying alpha.
engine::Image makeFrame(int width, int height) {
    engine::Image image;
    image.width = width;
    image.height = height;
    // The cast comes first so the product is computed in size_t. Rows are packed, four bytes to a
    // pixel, with no padding.
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A linear congruential step that relies on unsigned wrap-around. The fixed seed makes
            // each frame of a given size byte-identical between runs. It advances for every pixel,
            // inside the disc or not, so a pixel's noise depends only on its position.
            noise = noise * 1664525u + 1013904223u;
            std::uint8_t* p = image.row(y) + x * 4;
            const int cx = x - width / 2, cy = y - height / 2;
            // Integer radius: a 640-wide frame gives 213, compared squared to avoid a square root.
            const bool disc = cx * cx + cy * cy < (width / 3) * (width / 3);
            p[0] = static_cast<std::uint8_t>(disc ? 230 : x * 255 / width);
            // The shift keeps the top three bits, 0 to 7, so green inside the disc varies from 120
            // to 127. Outside it is a vertical ramp.
            p[1] = static_cast<std::uint8_t>(disc ? 120 + (noise >> 29) : y * 255 / height);
            // A checkerboard of 40-pixel squares: x = 40, y = 0 gives 1 and so 200, while x = 40,
            // y = 40 gives 2 and so 60.
            p[2] = static_cast<std::uint8_t>(((x / 40 + y / 40) % 2) ? 200 : 60);
            // Outside the disc alpha climbs along the diagonal and drops back to 0 after 255, so
            // the alpha channel has sharp edges as well as ramps.
            p[3] = static_cast<std::uint8_t>(disc ? 255 : (x + y) % 256);
        }
    return image;
}

// What an export tool writes: libpng's defaults (adaptive filters, level 6).
std::vector<std::uint8_t> exportPng(const engine::Image& frame) {
    // libpng's simplified API needs this structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(frame.width);
    image.height = static_cast<png_uint_32>(frame.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // This macro takes its arguments by name and stores the needed byte count in size. The stride
    // of 0 tells libpng that the rows are tightly packed, which must stay true of engine::Image.
    png_image_write_get_memory_size(image, size, 0, frame.pixels.data(), 0, nullptr);
    std::vector<std::uint8_t> out(size);
    // Zero means failure. Aborting keeps a broken picture from becoming the input of a
    // measurement.
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, frame.pixels.data(), 0, nullptr))
        std::abort();
    // The write call leaves the number of bytes really written in size, so the buffer is cut to
    // exactly the file.
    out.resize(size);
    return out;
}

// Flat art: panels and buttons of a few plain colours with hard edges.
engine::Image makeFlat(int width, int height) {
    engine::Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.row(y) + x * 4;
            // For 640 x 1136 the panel covers x from 81 to 559 and y from 190 to 945, since all
            // four comparisons are strict.
            const bool panel = x > width / 8 && x < width * 7 / 8 && y > height / 6 && y < height * 5 / 6;
            // One stripe of 96 rows in every three: rows 0 to 95, 288 to 383 and so on. Only the
            // panel's green channel uses it.
            const bool band = (y / 96) % 3 == 0;
            p[0] = panel ? 250 : 40;
            p[1] = panel ? (band ? 200 : 120) : 40;
            p[2] = panel ? 90 : 60;
            // Outside the panel the first 8 columns and rows are fully transparent and the rest is
            // translucent, so the picture holds three alpha levels: 0, 200 and 255.
            p[3] = panel ? 255 : (x < 8 || y < 8 ? 0 : 200);
        }
    return image;
}

// Binary mode keeps the bytes untranslated. A file that cannot be opened yields an empty vector
// rather than an error.
std::vector<std::uint8_t> readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sets decoded side by side: every generated asset, studio-like art
// (two export-tool frames of soft art), flat pictures.
struct PictureSet {
    // Encoded PNG files held in memory, so that decoding is timed without disk reads.
    std::vector<std::vector<std::uint8_t>> files;
    double pixels = 0;
};

const PictureSet& pictureSet(int which) {
    // All three sets are built together on the first call, whichever one is asked for, and then
    // kept for the whole run. Callers fetch their set before the timed loop to keep this work out
    // of the figures. The index must be 0, 1 or 2.
    static const PictureSet sets[3] = {
        [] {
            PictureSet set;
            std::vector<std::filesystem::path> paths;
            for (const auto& e : std::filesystem::directory_iterator(SALON_BINARY_DIR "/assets"))
                if (e.path().extension() == ".png") paths.push_back(e.path());
            // Directory iteration has no defined order; sorting gives every run the same sequence
            // of files.
            std::sort(paths.begin(), paths.end());
            for (const auto& p : paths)
                set.files.push_back(readWhole(p));
            return set;
        }(),
        [] {
            PictureSet set;
            set.files.push_back(exportPng(makeFrame(640, 1136)));
            set.files.push_back(exportPng(makeFrame(1024, 1024)));
            return set;
        }(),
        [] {
            PictureSet set;
            set.files.push_back(exportPng(makeFlat(640, 1136)));
            set.files.push_back(exportPng(makeFlat(1024, 1024)));
            return set;
        }(),
    };
    return sets[which];
}

// Indexed by the same number as the sets in pictureSet, so the two orders must change together.
const char* const kSetNames[3] = {"asset_set", "studio_art", "flat"};

// Decodes with one of the three readers to 8-bit RGBA; the pixel count, or
// 0 when the file did not decode.
double decodeWith(int reader, const std::vector<std::uint8_t>& png) {
    if (reader == 0) {
        auto image = engine::decodePng(png);
        benchmark::DoNotOptimize(image);
        return image ? double(image->width) * image->height : 0;
    }
    if (reader == 1) {
        int w = 0, h = 0, n = 0;
        // The final 4 forces RGBA output whatever the file stores; n receives the file's own
        // channel count and is not used.
        stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
        return pixels ? double(w) * h : 0;
    }
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, png.data(), png.size());
    std::size_t size = 0;
    double pixels = 0;
    // spng returns 0 for success. Any failure here or in the decode leaves pixels at 0, and both
    // paths reach the free of the context below.
    if (spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
        std::vector<std::uint8_t> out(size);
        // The flag applies a tRNS chunk to the alpha channel. RGBA8 takes four bytes a pixel,
        // hence the division of size by 4.
        if (spng_decode_image(ctx, out.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0)
            pixels = double(size) / 4;
        benchmark::DoNotOptimize(out.data());
    }
    spng_ctx_free(ctx);
    return pixels;
}

// A file that fails to decode adds 0, so a failure shows only as a smaller total and does not stop
// the pass.
double decodeSet(int reader, const PictureSet& set) {
    double pixels = 0;
    for (const auto& file : set.files)
        pixels += decodeWith(reader, file);
    return pixels;
}

// One set through the three readers in turn, each iteration: the figures
// are the milliseconds per pass over the set and the peers' time over ours
// (above 1: ours is faster).
void BM_DecodeSideBySide(benchmark::State& state) {
    // Fetched ahead of the loop so that generating and reading the files is not timed.
    const PictureSet& set = pictureSet(static_cast<int>(state.range(0)));
    if (set.files.empty()) {
        state.SkipWithError("no generated assets: build salon_assets first");
        return;
    }
    double seconds[3] = {0, 0, 0};
    double pixels = 0;
    for (auto _ : state) {
        // Running the readers in turn within an iteration, rather than one after another over the
        // whole run, spreads changes in machine speed over all three.
        for (int reader = 0; reader < 3; ++reader) {
            const auto start = std::chrono::steady_clock::now();
            const double done = decodeSet(reader, set);
            seconds[reader] +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // The reported picture size comes from our decoder alone; the peers' totals are not
            // compared with it.
            if (reader == 0) pixels = done;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.SetLabel(kSetNames[state.range(0)]);
    // An item is one file taken through all three readers, so items per second is not the speed of
    // a single decoder.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(set.files.size()));
    state.counters["files"] = static_cast<double>(set.files.size());
    state.counters["MPix"] = pixels / 1e6;
    state.counters["ours_ms"] = seconds[0] / n * 1e3;
    state.counters["stb_ms"] = seconds[1] / n * 1e3;
    state.counters["spng_ms"] = seconds[2] / n * 1e3;
    // Both sums cover the same iterations, so the count cancels: 25 ms for stb against 10 ms for
    // ours gives 2.5.
    state.counters["stb_over_ours"] = seconds[1] / seconds[0];
    state.counters["spng_over_ours"] = seconds[2] / seconds[0];
}
BENCHMARK(BM_DecodeSideBySide)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Input 0: as our encoder writes it (fast settings); input 1: as libpng's
// defaults write it (adaptive filters, level 6), closer to what art tools export.
const std::vector<std::uint8_t>& framePng(int kind) {
    // Both versions are encoded on the first call, from identical pixels, so the two inputs differ
    // only in how they were compressed. The dereference requires that encodePng succeeds.
    static const std::vector<std::uint8_t> ours = *engine::encodePng(makeFrame(640, 1136));
    static const std::vector<std::uint8_t> exported = exportPng(makeFrame(640, 1136));
    return kind == 0 ? ours : exported;
}

void reportPixels(benchmark::State& state, int width, int height) {
    const double pixels = static_cast<double>(width) * height;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pixels));
    // The library multiplies this value by the iteration count and divides by the time. A 640 x
    // 1136 frame is 0.727 MPix, so 100 iterations in one second report about 72.7.
    state.counters["MPix/s"] =
        benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DecodePngOurs(benchmark::State& state) {
    const auto& png = framePng(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto image = engine::decodePng(png);
        // Keeps the compiler from dropping a decode whose result is otherwise unused. The input
        // has to decode, as the picture is dereferenced without a test.
        benchmark::DoNotOptimize(image->pixels.data());
    }
    reportPixels(state, 640, 1136);
}
BENCHMARK(BM_DecodePngOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DecodePngStb(benchmark::State& state) {
    const auto& png = framePng(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int w = 0, h = 0, n = 0;
        stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
        benchmark::DoNotOptimize(pixels);
        // Freed inside the loop, so releasing the pixels is timed here just as the image's
        // destruction is in BM_DecodePngOurs.
        stbi_image_free(pixels);
    }
    reportPixels(state, 640, 1136);
}
BENCHMARK(BM_DecodePngStb)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EncodePngFrame(benchmark::State& state) {
    const engine::Image frame = makeFrame(640, 1136);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto png = engine::encodePng(frame);
        // Overwritten each time; the frame never changes, so the last size stands for them all.
        bytes = png->size();
        benchmark::DoNotOptimize(png->data());
    }
    reportPixels(state, 640, 1136);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodePngFrame)->Unit(benchmark::kMillisecond);

// Encoders side by side on the same pictures: ours, libpng with its
// defaults (adaptive filters, level 6), libpng as the engine used it before
// (up filter, level 3) and stb_image_write. Input 0: a 640 x 1136 photo-like
// frame; input 1: the largest picture of the generated asset set.
const engine::Image& encodeInput(int which) {
    static const engine::Image frame = makeFrame(640, 1136);
    static const engine::Image art = [] {
        const PictureSet& set = pictureSet(0);
        engine::Image best;
        for (const auto& file : set.files) {
            auto image = engine::decodePng(file);
            // Compares areas in double and strictly, so of two equally large pictures the first in
            // sorted order wins. Files that do not decode are passed over.
            if (image && double(image->width) * image->height > double(best.width) * best.height)
                best = *image;
        }
        return best;
    }();
    return which == 0 ? frame : art;
}

std::size_t encodeWith(int encoder, const engine::Image& image) {
    if (encoder == 0) return engine::encodePng(image)->size();
    if (encoder == 1) return exportPng(image).size();
    if (encoder == 2) {
        std::vector<std::uint8_t> out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng reports errors by jumping back to this point, so it must be set before the calls
        // below that can fail.
        if (setjmp(png_jmpbuf(png))) std::abort();
        // Sends the output to the vector: libpng hands over each chunk of bytes and the callback
        // appends it.
        png_set_write_fn(
            png, &out,
            [](png_structp p, png_bytep data, png_size_t n) {
                auto* o = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
                o->insert(o->end(), data, data + n);
            },
            nullptr);
        png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
                     8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 3);
        // Forces the one filter, which stores each byte as its difference from the byte above,
        // instead of letting libpng choose per row. Like the level, it is set before any row is
        // written.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        png_write_info(png, info);
        for (int y = 0; y < image.height; ++y)
            png_write_row(png, image.row(y));
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        return out.size();
    }
    std::size_t size = 0;
    // The callback only adds up the lengths it is given, so this encoder's file is measured but
    // never stored. The last argument is the row stride in bytes.
    stbi_write_png_to_func(
        [](void* context, void*, int n) { *static_cast<std::size_t*>(context) += std::size_t(n); }, &size,
        image.width, image.height, 4, image.pixels.data(), image.width * 4);
    return size;
}

void BM_EncodeSideBySide(benchmark::State& state) {
    const engine::Image& image = encodeInput(static_cast<int>(state.range(0)));
    double seconds[4] = {0, 0, 0, 0};
    std::size_t bytes[4] = {0, 0, 0, 0};
    for (auto _ : state) {
        for (int encoder = 0; encoder < 4; ++encoder) {
            const auto start = std::chrono::steady_clock::now();
            bytes[encoder] = encodeWith(encoder, image);
            seconds[encoder] +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.SetLabel(state.range(0) == 0 ? "photo_640x1136" : "largest_asset");
    // The rate covers a whole iteration, all four encoders together; use the per-encoder counters
    // below to compare them.
    reportPixels(state, image.width, image.height);
    const char* names[4] = {"ours", "libpng_defaults", "libpng_before", "stb_write"};
    for (int e = 0; e < 4; ++e) {
        state.counters[std::string(names[e]) + "_ms"] = seconds[e] / n * 1e3;
        // Thousands of bytes, not units of 1024.
        state.counters[std::string(names[e]) + "_KB"] = static_cast<double>(bytes[e]) / 1e3;
        // A ratio of times, not of file sizes; ours is left out because it would always be 1.
        if (e > 0) state.counters[std::string(names[e]) + "_over_ours"] = seconds[e] / seconds[0];
    }
}
BENCHMARK(BM_EncodeSideBySide)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
