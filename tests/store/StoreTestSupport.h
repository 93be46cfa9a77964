// Helpers for the store tests: a fresh folder per test, whole-file reads and
// writes that bypass the code under test, and a trace recorder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Trace.h"

namespace storetest {

namespace fs = std::filesystem;

inline std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const fs::path& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// A fresh folder, used as FileUtils' writable folder, with the trace recorded.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "salon-store-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        engine::FileUtils::destroyInstance();
        engine::FileUtils::instance().setWritablePath(dir_.string());
        engine::Trace::attach(&trace_);
    }
    void TearDown() override {
        engine::Trace::detach(&trace_);
        engine::FileUtils::destroyInstance();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    [[nodiscard]] std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // The records of one kind, in order.
    [[nodiscard]] std::vector<engine::TraceRecord> traced(std::string_view kind) const {
        std::vector<engine::TraceRecord> out;
        for (const auto& r : trace_.records)
            if (r.kind == kind) out.push_back(r);
        return out;
    }

    fs::path dir_;
    engine::MemoryTraceSink trace_;
};

} // namespace storetest
