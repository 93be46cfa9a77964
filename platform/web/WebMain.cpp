// The game in a browser page. The page's address says what to play: no
// query plays the game for a person (WebPlay); `?script=NAME` plays a
// headless script (WebScript), `&reset=1` wiping the saves first. Either
// starts once the saves of the last visit are loaded from IndexedDB.
#include "platform/web/WebPage.h"
#include "platform/web/WebPlay.h"
#include "platform/web/WebScript.h"
#include "platform/web/WebStorage.h"

#include "platform/headless/ScriptRunner.h"

#include <iostream>
#include <optional>
#include <string>

namespace {

std::string g_script;

void startScript() {
    salon::web::WebScript::start(g_script);
}

void startPlay() {
    salon::web::WebPlay::start();
}

} // namespace

int main() {
    using salon::web::WebPage;
    const bool reset = WebPage::query("reset").value_or("") == "1";
    if (std::optional<std::string> script = WebPage::query("script")) {
        if (!salon::web::WebScript::validName(*script)) {
            // As a bad command line natively: said once, exit code 2.
            std::cerr << "salon: ?script= takes a script's name (letters, digits, _ and -), not '" << *script
                      << "'\n";
            WebPage::finished(salon::headless::ScriptRunner::kBadScript);
            return 0;
        }
        g_script = *script;
        salon::web::WebStorage::mount(reset, &startScript);
    } else {
        salon::web::WebStorage::mount(reset, &startPlay);
    }
    return 0;
}
