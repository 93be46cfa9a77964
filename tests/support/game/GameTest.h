// The game-test harness: the scene-test engine plus the game's outside world
// as recording doubles (host activity, ad SDK, analytics), the game state at
// its initial values and no process-wide bridge objects left over from an
// earlier test. relaunch() simulates the next start of the process on the
// same installation: only the settings file survives.
#pragma once

#include "bridge/RecordingAnalytics.h"
#include "bridge/RecordingChannel.h"
#include "tests/support/SceneTest.h"

#include <memory>

namespace salon::test {

class GameTest : public engine::test::SceneTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the application through the native entry point and launches it
    // on a window of the given pixel size; returns whether launch succeeded.
    bool launch(engine::Size windowPixels = {1080, 1920});
    // Ends this "process" (game state, bridge objects, director, open store)
    // and launches again on the same settings file.
    bool relaunch(engine::Size windowPixels = {1080, 1920});

    // A game test fails when the game asked for an asset the set lacks (the
    // generator must grow with the scenes); a test that removes files on
    // purpose says so here.
    void allowMissingAssets() { allowMissingAssets_ = true; }

    // Runs at the start of every launch, after the process objects of an
    // earlier launch are gone (a fixture registers its first scene here).
    virtual void beforeLaunch() {}

    // Every "host.call" of the trace to the target ("host" or "ads"), as
    // method names in order.
    [[nodiscard]] std::vector<std::string> tracedCalls(std::string_view target) const;

    // The audio engine of the current "process" (relaunch installs a new
    // one, since ending the application shuts the old one down).
    engine::RecordingAudioEngine& audio() { return *audio_; }
    RecordingChannel& host() { return *host_; }
    RecordingChannel& ads() { return *ads_; }
    RecordingAnalytics& analytics() { return *analytics_; }

private:
    void installOutside();
    void dropProcessObjects();

    bool allowMissingAssets_ = false;
    engine::RecordingAudioEngine* audio_ = nullptr;
    std::shared_ptr<RecordingChannel> host_;
    std::shared_ptr<RecordingChannel> ads_;
    std::shared_ptr<RecordingAnalytics> analytics_;
};

} // namespace salon::test
