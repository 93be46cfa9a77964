/*
 * Loads game assets for tests: PNG pictures, MP3 sounds and property lists, plus the base64, gzip
 * and geometry decoding that values inside a property list may need. Failures in the file readers,
 * the property list parser and gunzip come back as an empty optional, so a test can report a bad
 * asset. parsePlist drives a small recursive parser that walks the text with a single position and
 * builds a tree of PlistValue nodes.
 */
#include "tests/assets/AssetFiles.h"

#include <mpg123.h>
#include <png.h>
#include <zlib.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

namespace assettest {

std::string assetDir() {
    return SALON_ASSET_DIR;
}

std::optional<std::vector<std::uint8_t>> readFile(const std::string& path) {
    // Binary mode keeps the bytes unchanged on platforms that translate line ends. An empty file
    // yields an empty vector, not nullopt.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::optional<Picture> decodePngBytes(const std::vector<std::uint8_t>& bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    // The format must be set before PNG_IMAGE_SIZE, which derives the buffer size from it.
    // Whatever the file's colour type, libpng converts to four bytes a pixel, so 10 x 10 needs 400
    // bytes.
    image.format = PNG_FORMAT_RGBA;
    Picture p;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return p;
}

std::optional<Picture> readPng(const std::string& path) {
    const auto bytes = readFile(path);
    if (!bytes) return std::nullopt;
    return decodePngBytes(*bytes);
}

std::optional<Sound> readMp3(const std::string& path) {
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return std::nullopt;
    Sound s;
    std::optional<Sound> result;
    if (mpg123_open(mh, path.c_str()) == MPG123_OK) {
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(mh, &rate, &channels, &encoding) == MPG123_OK) {
            std::vector<unsigned char> buf(1 << 16);
            std::size_t done = 0;
            long bytes = 0;
            int rc = MPG123_OK;
            // MPG123_NEW_FORMAT reports a format change and is not an error, so reading goes on.
            while ((rc = mpg123_read(mh, buf.data(), buf.size(), &done)) == MPG123_OK ||
                   rc == MPG123_NEW_FORMAT) {
                bytes += static_cast<long>(done);
            }
            // The call that ends the loop may still have delivered a last partial buffer.
            bytes += static_cast<long>(done);
            // Any ending other than MPG123_DONE means that decoding broke off, and the result
            // stays empty.
            if (rc == MPG123_DONE && channels > 0) {
                s.rate = rate;
                s.channels = channels;
                // Counts samples per channel: with 16-bit stereo a sample pair takes 2 * 2 = 4
                // bytes, so 400 bytes make 100 samples.
                s.samples = bytes / (mpg123_encsize(encoding) * channels);
                result = s;
            }
        }
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    return result;
}

namespace {

// A recursive-descent reader over text it only references, so the string must outlive the parser.
// The position i never passes s.size(), because string::compare throws when its start lies beyond
// the end.
struct Parser {
    const std::string& s;
    std::size_t i = 0;
    std::string error;

    void skipSpaceAndComments() {
        // Loops because blanks, comments and declarations can follow one another in any order. An
        // unterminated one moves i to the end of the text.
        for (;;) {
            while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
                ++i;
            if (s.compare(i, 4, "<!--") == 0) {
                const auto end = s.find("-->", i);
                i = end == std::string::npos ? s.size() : end + 3;
            } else if (s.compare(i, 2, "<?") == 0 || s.compare(i, 9, "<!DOCTYPE") == 0) {
                const auto end = s.find('>', i);
                i = end == std::string::npos ? s.size() : end + 1;
            } else {
                return;
            }
        }
    }

    // Reads "<name ...>" or "<name/>"; returns the name, sets selfClosing.
    std::optional<std::string> openTag(bool& selfClosing) {
        skipSpaceAndComments();
        // A closing tag is refused here; callers that expect one test for it first.
        if (i >= s.size() || s[i] != '<' || (i + 1 < s.size() && s[i + 1] == '/')) return std::nullopt;
        const auto end = s.find('>', i);
        if (end == std::string::npos) return std::nullopt;
        std::string inner = s.substr(i + 1, end - i - 1);
        i = end + 1;
        selfClosing = !inner.empty() && inner.back() == '/';
        if (selfClosing) inner.pop_back();
        // Cuts the attributes off: <plist version="1.0"> gives "plist". Without a space, find
        // returns npos and the whole text is kept.
        return inner.substr(0, inner.find(' '));
    }

    bool closeTag(const std::string& name) {
        skipSpaceAndComments();
        const std::string tag = "</" + name + ">";
        if (s.compare(i, tag.size(), tag) != 0) {
            error = "expected " + tag + " at " + std::to_string(i);
            return false;
        }
        i += tag.size();
        return true;
    }

    // Reads one element and, for dict and array, calls itself for each child. Other elements keep
    // the raw text between their tags, so entities such as &amp; are not decoded.
    std::optional<PlistValue> value() {
        bool selfClosing = false;
        const auto name = openTag(selfClosing);
        if (!name) {
            error = "expected a value at " + std::to_string(i);
            return std::nullopt;
        }
        PlistValue v;
        v.type = *name;
        // An element such as <true/> carries its meaning in the type alone, and <dict/> becomes an
        // empty dictionary.
        if (selfClosing) return v;
        if (v.type == "dict") {
            for (;;) {
                skipSpaceAndComments();
                if (s.compare(i, 7, "</dict>") == 0) {
                    i += 7;
                    return v;
                }
                bool keyClosed = false;
                const auto key = openTag(keyClosed);
                if (!key || *key != "key" || keyClosed) {
                    error = "expected <key> at " + std::to_string(i);
                    return std::nullopt;
                }
                const auto end = s.find("</key>", i);
                if (end == std::string::npos) return std::nullopt;
                const std::string k = s.substr(i, end - i);
                i = end + 6;
                auto item = value();
                if (!item) return std::nullopt;
                // When a key occurs twice, the later value replaces the earlier one.
                v.dict[k] = std::make_shared<PlistValue>(std::move(*item));
            }
        }
        if (v.type == "array") {
            for (;;) {
                skipSpaceAndComments();
                if (s.compare(i, 8, "</array>") == 0) {
                    i += 8;
                    return v;
                }
                auto item = value();
                if (!item) return std::nullopt;
                v.array.push_back(std::make_shared<PlistValue>(std::move(*item)));
            }
        }
        const auto end = s.find("</" + v.type + ">", i);
        if (end == std::string::npos) {
            error = "unclosed <" + v.type + ">";
            return std::nullopt;
        }
        v.text = s.substr(i, end - i);
        i = end;
        if (!closeTag(v.type)) return std::nullopt;
        return v;
    }
};

} // namespace

std::optional<PlistValue> parsePlist(const std::string& xml, std::string* error) {
    Parser p{xml, 0, {}};
    bool selfClosing = false;
    const auto root = p.openTag(selfClosing);
    if (!root || *root != "plist") {
        if (error) *error = "no <plist> element";
        return std::nullopt;
    }
    auto v = p.value();
    if (!v || !p.closeTag("plist")) {
        if (error) *error = p.error;
        return std::nullopt;
    }
    // Blanks and comments may follow the root element; anything else makes the document invalid.
    p.skipSpaceAndComments();
    if (p.i != xml.size()) {
        if (error) *error = "text after </plist>";
        return std::nullopt;
    }
    return v;
}

// Collects six bits per character and emits a byte whenever eight are ready. "TWE=" supplies 19,
// 22 and 4: after two characters 1238 >> 4 = 77 is 'M', and the third completes 'a'. The two bits
// left over are dropped.
std::vector<std::uint8_t> base64Decode(const std::string& text) {
    std::vector<std::uint8_t> out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else
            continue;
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // The cast keeps the low eight bits, which discards older bits still in the buffer.
            out.push_back(static_cast<std::uint8_t>(buffer >> bits));
        }
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> gunzip(const std::vector<std::uint8_t>& bytes) {
    z_stream z;
    std::memset(&z, 0, sizeof z);
    // 15 selects the largest window, and adding 16 makes zlib accept a gzip header only.
    if (inflateInit2(&z, 15 + 16) != Z_OK) return std::nullopt;
    // The output is limited to 1 MiB. Data that unpacks to more does not reach Z_STREAM_END in the
    // single inflate call and returns nullopt.
    std::vector<std::uint8_t> out(1 << 20);
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

// Flattens nested braces into a list of numbers: "{{1,2},{30,40}}" gives 1, 2, 30, 40. Braces
// become blanks, which stod skips in front of a number and ignores behind it. Empty text gives an
// empty list, while a part without a number makes stod throw.
std::vector<double> geometry(const std::string& text) {
    std::string cleaned;
    for (char c : text)
        cleaned += (c == '{' || c == '}') ? ' ' : c;
    std::vector<double> out;
    std::stringstream in(cleaned);
    std::string part;
    while (std::getline(in, part, ','))
        out.push_back(std::stod(part));
    return out;
}

} // namespace assettest
