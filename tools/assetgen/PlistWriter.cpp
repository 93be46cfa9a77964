/*
 * Builds property list text by appending to one string, with a stack of open tags that sets the
 * indentation and names the closing tags. The constructor writes the header and opens the root
 * dict, the value methods append in call order, and finish() closes what is left. The two free
 * functions turn binary data into text that can be stored as a value: gzip first, then base64.
 */
#include "tools/assetgen/PlistWriter.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace assetgen {

// Works in one pass over the input, so the ampersands it adds are not escaped again: a<b becomes
// a&lt;b.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

PlistWriter::PlistWriter(bool olderDoctype) {
    out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out_ += olderDoctype ? "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                         : "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    out_ += "<plist version=\"1.0\">\n";
    out_ += "<dict>\n";
    // The root counts as a level, so its entries are indented by one tab.
    open_.push_back("dict");
}

void PlistWriter::indent() {
    out_.append(open_.size(), '\t');
}

void PlistWriter::keyLine(const std::string& key) {
    // Array elements have no key; an empty key therefore writes the bare value.
    if (key.empty()) return;
    indent();
    out_ += "<key>" + xmlEscape(key) + "</key>\n";
}

void PlistWriter::beginDict(const std::string& key) {
    keyLine(key);
    indent();
    out_ += "<dict>\n";
    open_.push_back("dict");
}

void PlistWriter::beginArray(const std::string& key) {
    keyLine(key);
    indent();
    out_ += "<array>\n";
    open_.push_back("array");
}

void PlistWriter::end() {
    // The root dict stays open here, so surplus calls do nothing; only finish() closes it.
    if (open_.size() <= 1) return;
    const std::string tag = open_.back();
    // Popped before indenting, so the closing tag lines up with its opening tag.
    open_.pop_back();
    indent();
    out_ += "</" + tag + ">\n";
}

void PlistWriter::string(const std::string& key, const std::string& value) {
    keyLine(key);
    indent();
    out_ += value.empty() ? "<string></string>\n" : "<string>" + xmlEscape(value) + "</string>\n";
}

void PlistWriter::integer(const std::string& key, long long value) {
    keyLine(key);
    indent();
    out_ += "<integer>" + std::to_string(value) + "</integer>\n";
}

void PlistWriter::real(const std::string& key, double value) {
    keyLine(key);
    indent();
    char buf[64];
    // Six significant digits without trailing zeros: 244 / 255 becomes 0.956863 and 50.0 becomes
    // 50.
    std::snprintf(buf, sizeof buf, "%.6g", value);
    out_ += std::string("<real>") + buf + "</real>\n";
}

void PlistWriter::boolean(const std::string& key, bool value) {
    keyLine(key);
    indent();
    out_ += value ? "<true/>\n" : "<false/>\n";
}

void PlistWriter::data(const std::string& key, const std::string& b64) {
    keyLine(key);
    indent();
    // Written unescaped, so the caller must pass base64 text, whose alphabet has no XML special
    // characters.
    out_ += "<data>" + b64 + "</data>\n";
}

// Has to be the last call: it writes the footer into out_ and empties the tag stack.
std::string PlistWriter::finish() {
    while (open_.size() > 1)
        end();
    out_ += "</dict>\n</plist>\n";
    open_.clear();
    return out_;
}

std::string base64(const std::vector<unsigned char>& bytes) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Adding to i instead of subtracting from size() avoids unsigned wraparound for inputs under
    // two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += table[v & 63];
    }
    // One or two bytes remain: M gives TQ== and Ma gives TWE=.
    if (i < bytes.size()) {
        const unsigned v = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0);
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::vector<unsigned char> gzip(const std::vector<unsigned char>& bytes) {
    z_stream z;
    std::memset(&z, 0, sizeof z);
    std::vector<unsigned char> out;
    // Adding 16 to the window bits selects a gzip wrapper instead of a zlib one. Failure yields an
    // empty vector.
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return out;
    gz_header header;
    std::memset(&header, 0, sizeof header);
    // Set explicitly so that the header does not vary with the build platform.
    header.os = 3;
    deflateSetHeader(&z, &header);
    // Sized to the worst case, so a single deflate call can finish the stream; the surplus is
    // trimmed afterwards.
    out.resize(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32);
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

} // namespace assetgen
