/*
 * Builds a list of all catalogue assets with their kind, pixel size and the sources that name
 * them, and writes it as JSON and as a text table. buildManifest scans the source folders for
 * string literals, matches them with the catalogue's names, and reads sizes from the PNG files on
 * disk, so the assets must have been generated before it runs. Users that cannot be found by name
 * are filled in from particle definitions and finally from the catalogue's own scene.
 * writeManifest then turns the finished entries into both files.
 */
#include "tools/assetgen/Manifest.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace assetgen {

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string. The callers rely on that: pngHeaderSize then
// reports no size, and the texture search finds nothing.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const char* kindName(AssetKind kind) {
    switch (kind) {
    case AssetKind::Picture:
        return "picture";
    case AssetKind::SpriteSheet:
        return "sprite sheet";
    case AssetKind::Particle:
        return "particle";
    case AssetKind::Sound:
        return "sound";
    case AssetKind::Font:
        return "font";
    }
    return "file";
}

// The name must be longer than the extension, so a bare ".png" literal does not count as an asset.
bool isAssetName(const std::string& s) {
    for (const char* ext : {".png", ".plist", ".mp3", ".ttf", ".otf"})
        if (s.size() > std::char_traits<char>::length(ext) && s.ends_with(ext)) return true;
    return false;
}

// A printf template as a pattern over whole names: each conversion matches
// what it prints, every other character itself.
std::optional<std::regex> templatePattern(const std::string& t) {
    // For example, "Thumb_%d.png" becomes the pattern Thumb_-?[0-9]+\.png. Digits, minus and dot
    // after the percent sign are skipped, so %02d matches like %d. A conversion other than d, i,
    // u, s or %%, or one cut off by the end of the string, gives no pattern and the template is
    // ignored.
    std::string re;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '%') {
            std::size_t j = i + 1;
            while (j < t.size() &&
                   (std::isdigit(static_cast<unsigned char>(t[j])) || t[j] == '-' || t[j] == '.'))
                ++j;
            if (j >= t.size()) return std::nullopt;
            if (t[j] == 'd' || t[j] == 'i' || t[j] == 'u')
                re += "-?[0-9]+";
            else if (t[j] == 's')
                re += ".*";
            else if (t[j] == '%')
                re += "%";
            else
                return std::nullopt;
            i = j;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ' ') {
            re += c;
        } else {
            re += '\\';
            re += c;
        }
    }
    return std::regex(re);
}

// Who names what: each source file's stem and the asset names and templates
// among its string literals.
struct Namers {
    std::map<std::string, std::set<std::string>> byName; // literal name -> stems
    std::vector<std::pair<std::regex, std::string>> templates;
};

Namers scanSources(const std::vector<fs::path>& folders) {
    Namers out;
    // Finds quoted text on one line without backslashes. It also hits include paths, which
    // isAssetName drops afterwards.
    static const std::regex literal("\"([^\"\\\\\\n]*)\"");
    for (const auto& folder : folders) {
        std::error_code ec;
        // A folder that does not exist is skipped without an error.
        if (!fs::is_directory(folder, ec)) continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
            if (entry.is_regular_file() &&
                (entry.path().extension() == ".cpp" || entry.path().extension() == ".h"))
                files.push_back(entry.path());
        // Directory iteration has no defined order; sorting makes the scan the same on each run.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            // A .cpp and a .h file with the same stem count as one user.
            const std::string text = slurp(file), stem = file.stem().string();
            for (auto it = std::sregex_iterator(text.begin(), text.end(), literal);
                 it != std::sregex_iterator(); ++it) {
                const std::string s = (*it)[1].str();
                if (!isAssetName(s)) continue;
                if (s.find('%') == std::string::npos) {
                    out.byName[s].insert(stem);
                } else if (auto re = templatePattern(s)) {
                    out.templates.emplace_back(std::move(*re), stem);
                }
            }
        }
    }
    return out;
}

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string joined(const std::vector<std::string>& parts, const char* sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? sep : "") + parts[i];
    return out;
}

} // namespace

// Returns width and height from a PNG's first 24 bytes: the 8 byte signature, the chunk length,
// the type IHDR at 12, then the two sizes at 16 and 20. Shorter or different data gives no value.
std::optional<std::pair<int, int>> pngHeaderSize(const std::string& b) {
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    // PNG stores numbers with the highest byte first: 00 00 02 A8 is 2 * 256 + 168 = 680. The
    // unsigned cast keeps bytes above 0x7F from setting the upper bits.
    auto be32 = [&](std::size_t at) {
        unsigned v = 0;
        for (int k = 0; k < 4; ++k)
            v = (v << 8) | static_cast<unsigned char>(b[at + k]);
        return static_cast<int>(v);
    };
    return std::pair{be32(16), be32(20)};
}

std::vector<ManifestEntry> buildManifest(const AssetCatalog& catalog, const fs::path& assets,
                                         const std::vector<fs::path>& sources) {
    const Namers namers = scanSources(sources);
    std::vector<ManifestEntry> out;
    for (const AssetJob& job : catalog.jobs()) {
        ManifestEntry e{job.name, kindName(job.kind), std::nullopt, {}};
        if (job.kind == AssetKind::Picture) {
            e.size = pngHeaderSize(slurp(assets / job.name));
        } else if (job.kind == AssetKind::SpriteSheet) {
            // The size comes from the PNG beside the sheet's definition, not from the definition
            // itself.
            e.size = pngHeaderSize(slurp(assets / (shortName(job.name) + ".png")));
        }
        // Exact names and matching templates go into one set, so a source that uses both appears
        // once and the list is sorted.
        std::set<std::string> scenes;
        if (auto it = namers.byName.find(job.name); it != namers.byName.end()) scenes = it->second;
        for (const auto& [re, stem] : namers.templates)
            if (std::regex_match(job.name, re)) scenes.insert(stem);
        e.scenes.assign(scenes.begin(), scenes.end());
        out.push_back(std::move(e));
    }
    // A particle texture is loaded by the scenes of the definitions naming it.
    static const std::regex texture("<key>textureFileName</key>\\s*<string>([^<]+)</string>");
    std::map<std::string, std::set<std::string>> textureUsers;
    for (const ManifestEntry& e : out) {
        // This word must stay equal to what kindName returns for particles.
        if (e.kind != std::string("particle")) continue;
        // The text needs a named variable because the match refers to its characters.
        const std::string text = slurp(assets / e.name);
        std::smatch m;
        if (std::regex_search(text, m, texture))
            textureUsers[m[1].str()].insert(e.scenes.begin(), e.scenes.end());
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        ManifestEntry& e = out[i];
        // Users found through a particle count only when no source names the texture directly.
        if (auto it = textureUsers.find(e.name); it != textureUsers.end() && e.scenes.empty())
            e.scenes.assign(it->second.begin(), it->second.end());
        // The last resort is the scene the job was registered under. Entries and jobs share the
        // index i because exactly one entry was added per job, in order; filtering entries earlier
        // would break this.
        if (e.scenes.empty()) e.scenes.push_back(catalog.jobs()[i].scene);
    }
    return out;
}

std::string manifestJson(const std::vector<ManifestEntry>& entries) {
    std::ostringstream o;
    o << "[\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ManifestEntry& e = entries[i];
        o << "  {\"name\": " << jsonString(e.name) << ", \"kind\": " << jsonString(e.kind);
        // An unknown size is written as null, so each object has the same keys.
        if (e.size)
            o << ", \"width\": " << e.size->first << ", \"height\": " << e.size->second;
        else
            o << ", \"width\": null, \"height\": null";
        o << ", \"scenes\": [";
        for (std::size_t k = 0; k < e.scenes.size(); ++k)
            o << (k ? ", " : "") << jsonString(e.scenes[k]);
        o << "]}" << (i + 1 < entries.size() ? "," : "") << "\n";
    }
    o << "]\n";
    return o.str();
}

std::string manifestTable(const std::vector<ManifestEntry>& entries) {
    // The widths start at 4, the length of the headings "name" and "kind", so the padding in row
    // never becomes negative, even without entries.
    std::size_t nameWidth = 4, kindWidth = 4;
    for (const auto& e : entries) {
        nameWidth = std::max(nameWidth, e.name.size());
        kindWidth = std::max(kindWidth, e.kind.size());
    }
    std::ostringstream o;
    auto row = [&](const std::string& name, const std::string& kind, const std::string& size,
                   const std::string& scenes) {
        o << name << std::string(nameWidth + 2 - name.size(), ' ') << kind
          << std::string(kindWidth + 2 - kind.size(), ' ') << size
          << std::string(size.size() < 11 ? 11 - size.size() : 1, ' ') << scenes << "\n";
    };
    row("name", "kind", "pixels", "loaded by");
    for (const auto& e : entries)
        row(e.name, e.kind,
            e.size ? std::to_string(e.size->first) + "x" + std::to_string(e.size->second) : std::string("-"),
            joined(e.scenes, ", "));
    return o.str();
}

bool writeManifest(const std::vector<ManifestEntry>& entries, const fs::path& dir, std::string* error) {
    std::error_code ec;
    // The error code is not examined here; if the folder is missing, opening the file below fails
    // and is reported.
    fs::create_directories(dir, ec);
    for (const auto& [file, text] : {std::pair{std::string("asset-manifest.json"), manifestJson(entries)},
                                     std::pair{std::string("asset-manifest.txt"), manifestTable(entries)}}) {
        std::ofstream out(dir / file, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            // The caller may pass null for error. After a failure on the second file, the first
            // one stays written.
            if (error) *error = "cannot write " + (dir / file).string();
            return false;
        }
    }
    return true;
}

} // namespace assetgen
