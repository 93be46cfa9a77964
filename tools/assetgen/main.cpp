// salon_assetgen: writes the placeholder asset set.
//
//   salon_assetgen --out DIR [--jobs N]     generate every file into DIR
//   salon_assetgen --contact-sheets DIR     render one overview PNG per scene
//   salon_assetgen --list                   print the file names, one a line
#include "tools/assetgen/AssetCatalog.h"
#include "tools/assetgen/ContactSheets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    std::string out, sheets;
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
        } else if (arg == "--list") {
            list = true;
        } else {
            std::fprintf(stderr, "usage: %s --out DIR [--jobs N] | --contact-sheets DIR | --list\n", argv[0]);
            return 2;
        }
    }
    if (out.empty() && sheets.empty() && !list) {
        std::fprintf(stderr, "usage: %s --out DIR [--jobs N] | --contact-sheets DIR | --list\n", argv[0]);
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
    if (!sheets.empty() && !assetgen::writeContactSheets(catalog, sheets, jobs, &error)) {
        std::fprintf(stderr, "salon_assetgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
