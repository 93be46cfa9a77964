// Where the runners keep things: the writable folder (the game's settings
// and pictures), the asset search paths and the demo script.
#pragma once

#include <string>

namespace salon::headless {

class RunnerFolders {
public:
    // `data` when given, else $XDG_DATA_HOME/salon, else ~/.local/share/salon
    // (./salon-data when neither variable is set).
    [[nodiscard]] static std::string dataFolder(const std::string& data);
    // The placeholder asset set generated at build time.
    [[nodiscard]] static std::string generatedAssets();
    // Makes `data` the writable folder and searches `assets` (if any) before
    // the generated set. False, with the reason, when the writable folder
    // cannot be created.
    [[nodiscard]] static bool install(const std::string& data, const std::string& assets, std::string* error);
    // The headless demo script: the installed copy, else the source tree's.
    [[nodiscard]] static std::string demoScript();
};

} // namespace salon::headless
