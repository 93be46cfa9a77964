// Where the runners keep things: the writable folder (the game's settings
// and pictures), the asset search paths and the demo script.
//
// The generated asset set and the demo script are found next to the `salon`
// executable, so an installed copy moved to another prefix still finds its
// own: PREFIX/bin/salon reads PREFIX/share/salon/{assets,demo.salon}; in the
// build tree build/salon reads build/assets and build/demo.salon (and a test
// or benchmark one folder below reads the same).
#pragma once

#include <optional>
#include <string>

namespace salon::headless {

class RunnerFolders {
public:
    // `data` when given, else $XDG_DATA_HOME/salon, else ~/.local/share/salon
    // (./salon-data when neither variable is set).
    [[nodiscard]] static std::string dataFolder(const std::string& data);
    // The placeholder asset set generated at build time ("" when none is found).
    [[nodiscard]] static std::string generatedAssets();
    // A reason when `assets` names something other than a folder (a bad
    // command line); nullopt when it is empty or a folder.
    [[nodiscard]] static std::optional<std::string> checkAssets(const std::string& assets);
    // Makes `data` the writable folder and searches `assets` (if any) before
    // the generated set. False, with the reason, when the writable folder
    // cannot be created.
    [[nodiscard]] static bool install(const std::string& data, const std::string& assets, std::string* error);
    // The headless demo script: the installed copy, else the build tree's.
    [[nodiscard]] static std::string demoScript();
    // The folder the running executable lives in ("" when it cannot be told).
    [[nodiscard]] static std::string executableFolder();
};

} // namespace salon::headless
