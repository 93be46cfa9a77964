// Writes XML property lists the way the studio's exporters do: the Apple
// header and DOCTYPE, tab-indented dict/array nesting, typed scalar values.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

class PlistWriter {
public:
    explicit PlistWriter(bool olderDoctype = false);

    void beginDict(const std::string& key = {});
    void beginArray(const std::string& key = {});
    void end(); // closes the innermost dict or array

    void string(const std::string& key, const std::string& value);
    void integer(const std::string& key, long long value);
    void real(const std::string& key, double value);
    void boolean(const std::string& key, bool value);
    void data(const std::string& key, const std::string& base64);

    // The finished document (closes whatever is still open).
    [[nodiscard]] std::string finish();

private:
    void keyLine(const std::string& key);
    void indent();

    std::string out_;
    std::vector<std::string> open_;
};

std::string xmlEscape(const std::string& s);
std::string base64(const std::vector<unsigned char>& bytes);
// gzip with a fixed header (no name, no time), as the particle editor embeds textures.
std::vector<unsigned char> gzip(const std::vector<unsigned char>& bytes);

} // namespace assetgen
