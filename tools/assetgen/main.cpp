// salon_assetgen: writes the placeholder asset set.
//
//   salon_assetgen --out DIR [--jobs N]     generate every file into DIR
//   salon_assetgen --contact-sheets DIR     render one overview PNG per scene
//   salon_assetgen --list                   print the file names, one a line
//   salon_assetgen --manifest DIR [--assets GENERATED] [--sources FOLDER]...
//                                           write asset-manifest.json and .txt
//                                           (sizes read from GENERATED, which
//                                           defaults to --out; loaders found
//                                           in the FOLDERs' sources)
#include "tools/assetgen/AssetCatalog.h"
#include "tools/assetgen/ContactSheets.h"
#include "tools/assetgen/Manifest.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {
constexpr const char* kUsage =
    "usage: %s --out DIR [--jobs N] | --contact-sheets DIR | --list | --manifest DIR "
    "[--assets DIR] [--sources DIR]...\n";
} // namespace

int main(int argc, char** argv) {
    std::string out, sheets, manifest, generated;
    std::vector<std::filesystem::path> sources;
    bool list = false;
    int jobs = static_cast<int>(std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--contact-sheets" && i + 1 < argc) {
            sheets = argv[++i];
        } else if (arg == "--jobs" && i + 1 < argc) {
            jobs = std::atoi(argv[++i]);
        } else if (arg == "--manifest" && i + 1 < argc) {
            manifest = argv[++i];
        } else if (arg == "--assets" && i + 1 < argc) {
            generated = argv[++i];
        } else if (arg == "--sources" && i + 1 < argc) {
            sources.emplace_back(argv[++i]);
        } else if (arg == "--list") {
            list = true;
        } else {
            std::fprintf(stderr, kUsage, argv[0]);
            return 2;
        }
    }
    if (generated.empty()) generated = out;
    if (!manifest.empty() && generated.empty()) {
        std::fprintf(stderr, "salon_assetgen: --manifest needs --out or --assets (the generated set)\n");
        return 2;
    }
    if (out.empty() && sheets.empty() && !list && manifest.empty()) {
        std::fprintf(stderr, kUsage, argv[0]);
        return 2;
    }
    const assetgen::AssetCatalog catalog = assetgen::buildCatalog();
    if (list) {
        for (const auto& job : catalog.jobs())
            std::printf("%s\n", job.name.c_str());
    }
    std::string error;
    if (!out.empty() && !catalog.generate(out, jobs, &error)) {
        std::fprintf(stderr, "salon_assetgen: %s\n", error.c_str());
        return 1;
    }
    if (!manifest.empty() &&
        !assetgen::writeManifest(assetgen::buildManifest(catalog, generated, sources), manifest, &error)) {
        std::fprintf(stderr, "salon_assetgen: %s\n", error.c_str());
        return 1;
    }
    if (!sheets.empty() && !assetgen::writeContactSheets(catalog, sheets, jobs, &error)) {
        std::fprintf(stderr, "salon_assetgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
