/*
 * Parses one flat JSON object per line into a trace record, and runs a program through the shell
 * while keeping its exit code and output. readTrace walks a file and hands each non-empty line to
 * parseTraceLine, which pulls keys and values out of it with Reader, a cursor that moves forward
 * over the text. runSalon fills in the program path for runProgram, which redirects the output
 * into a TempFolder and reads it back before that folder goes away with the object.
 */
#include "tests/runners/TraceFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace salon::headless::test {

namespace {

// Holds a view, not a copy, so the text must outlive the reader. eat moves past a character only
// on a match and so can be used to probe, while string and value may fail with the cursor midway,
// which is why the caller gives up on the line.
class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}

    void skipSpace() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t'))
            ++i_;
    }
    bool eat(char c) {
        skipSpace();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    bool atEnd() {
        skipSpace();
        return i_ == s_.size();
    }
    std::optional<std::string> string() {
        if (!eat('"')) return std::nullopt;
        std::string out;
        while (i_ < s_.size() && s_[i_] != '"') {
            char c = s_[i_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) return std::nullopt;
            char e = s_[i_++];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                // The length is checked first, so an escape cut off by the end of the text fails
                // the string. The four hex digits become one char: 0041 is 65, an 'A'.
                if (i_ + 4 > s_.size()) return std::nullopt;
                out += static_cast<char>(std::stoi(std::string(s_.substr(i_, 4)), nullptr, 16));
                i_ += 4;
                break;
            }
            default:
                out += e;
            }
        }
        // The loop also stops when the text runs out; without a closing quote the string fails.
        if (i_ >= s_.size()) return std::nullopt;
        ++i_;
        return out;
    }
    std::optional<engine::TraceValue> value() {
        skipSpace();
        if (i_ >= s_.size()) return std::nullopt;
        if (s_[i_] == '"') {
            auto s = string();
            if (!s) return std::nullopt;
            return engine::TraceValue{*s};
        }
        for (auto [word, v] : {std::pair{"true", true}, std::pair{"false", false}}) {
            if (s_.substr(i_).starts_with(word)) {
                i_ += std::string_view(word).size();
                return engine::TraceValue{v};
            }
        }
        if (s_.substr(i_).starts_with("null")) {
            i_ += 4;
            // A bare null has no type of its own here, so it reads the same as the quoted string
            // "null".
            return engine::TraceValue{std::string("null")};
        }
        std::size_t start = i_;
        // A number stays an integer until a point or an exponent turns up: 12 becomes an int64,
        // 12.0 and 1e3 become doubles.
        bool integral = true;
        while (i_ < s_.size() && std::string_view("+-0123456789.eE").find(s_[i_]) != std::string_view::npos) {
            if (s_[i_] == '.' || s_[i_] == 'e' || s_[i_] == 'E') integral = false;
            ++i_;
        }
        if (i_ == start) return std::nullopt;
        std::string text(s_.substr(start, i_ - start));
        if (integral) return engine::TraceValue{static_cast<std::int64_t>(std::stoll(text))};
        return engine::TraceValue{std::stod(text)};
    }

private:
    std::string_view s_;
    std::size_t i_ = 0;
};

// Single-quotes a word for the shell. A quote inside closes the string, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Gives an empty string when the file cannot be opened.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

std::optional<engine::TraceRecord> parseTraceLine(std::string_view line) {
    Reader r(line);
    engine::TraceRecord rec;
    if (!r.eat('{')) return std::nullopt;
    bool first = true;
    while (!r.eat('}')) {
        // A trailing comma fails too, because after it string() needs an opening quote and finds
        // the brace.
        if (!first && !r.eat(',')) return std::nullopt;
        first = false;
        auto key = r.string();
        if (!key || !r.eat(':')) return std::nullopt;
        auto v = r.value();
        if (!v) return std::nullopt;
        if (*key == "t") {
            // A whole number parses as an integer, so "t":3 has to be widened to 3.0 here.
            if (auto* d = std::get_if<double>(&*v))
                rec.t = *d;
            else if (auto* i = std::get_if<std::int64_t>(&*v))
                rec.t = static_cast<double>(*i);
            else
                return std::nullopt;
        } else if (*key == "kind") {
            auto* s = std::get_if<std::string>(&*v);
            if (!s) return std::nullopt;
            rec.kind = *s;
        } else {
            // Other keys keep their order and their duplicates, while a repeated t or kind
            // overwrites the earlier one.
            rec.fields.emplace_back(*key, *v);
        }
    }
    if (!r.atEnd() || rec.kind.empty()) return std::nullopt;
    return rec;
}

std::optional<std::vector<engine::TraceRecord>> readTrace(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "no trace file " + path;
        return std::nullopt;
    }
    std::vector<engine::TraceRecord> out;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Empty lines are counted although they are skipped, so the number in the error matches
        // the file.
        ++number;
        if (line.empty()) continue;
        auto rec = parseTraceLine(line);
        if (!rec) {
            if (error) *error = path + ":" + std::to_string(number) + ": not a trace line: " + line;
            return std::nullopt;
        }
        out.push_back(std::move(*rec));
    }
    return out;
}

RunResult runSalon(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::vector<std::string>& launcher) {
    return runProgram(std::string(SALON_BINARY_DIR) + "/salon", args, env, launcher);
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env, const std::vector<std::string>& launcher) {
    TempFolder capture;
    // The command runs as env, launcher, program, arguments. With env in front, the launcher sees
    // the changed environment as well.
    std::string cmd = "env";
    for (const auto& e : env)
        cmd += e.starts_with("-") ? " -u " + quoted(e.substr(1)) : " " + quoted(e);
    for (const auto& l : launcher)
        cmd += " " + quoted(l);
    cmd += " " + quoted(program);
    for (const auto& a : args)
        cmd += " " + quoted(a);
    cmd += " >" + quoted(capture / "out") + " 2>" + quoted(capture / "err") + " </dev/null";
    int status = std::system(cmd.c_str());
    RunResult r;
    // Anything but a normal exit of the shell gives -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(capture / "out");
    r.err = slurp(capture / "err");
    return r;
}

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "salon-runner-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

} // namespace salon::headless::test
