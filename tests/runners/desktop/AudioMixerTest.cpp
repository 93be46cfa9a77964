#include "platform/desktop/AudioMixer.h"
#include "platform/desktop/Mp3Decoder.h"

#include "engine/base/FileUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace salon::desktop {
namespace {

constexpr int kRate = 1000;

// A clip whose left side holds `left` and whose right side holds its negation.
std::shared_ptr<const PcmClip> clip(std::vector<float> left, int rate = kRate) {
    auto c = std::make_shared<PcmClip>();
    c->rate = rate;
    for (float v : left) {
        c->frames.push_back(v);
        c->frames.push_back(-v);
    }
    return c;
}

std::vector<float> mixLeft(AudioMixer& m, std::size_t frames) {
    std::vector<float> out(frames * 2, 99.0f);
    m.mix(out.data(), frames);
    std::vector<float> left;
    for (std::size_t i = 0; i < frames; ++i)
        left.push_back(out[2 * i]);
    return left;
}

void expectNear(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5) << "frame " << i;
}

TEST(AudioMixer, LoopingMusicWrapsAndATrackThatDoesNotLoopEnds) {
    AudioMixer m(kRate);
    m.playMusic(clip({0.1f, 0.2f, 0.3f}), true);
    expectNear(mixLeft(m, 7), {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f});
    EXPECT_FALSE(m.musicFinished());

    m.playMusic(clip({0.1f, 0.2f, 0.3f}), false);
    expectNear(mixLeft(m, 5), {0.1f, 0.2f, 0.3f, 0, 0});
    EXPECT_TRUE(m.musicFinished());
    expectNear(mixLeft(m, 2), {0, 0});

    // A track whose file was missing plays silence but counts as playing.
    m.playMusic(nullptr, true);
    expectNear(mixLeft(m, 3), {0, 0, 0});
    EXPECT_FALSE(m.musicFinished());
}

TEST(AudioMixer, PausedMusicIsSilentAndResumesWhereItStopped) {
    AudioMixer m(kRate);
    m.playMusic(clip({0.1f, 0.2f, 0.3f, 0.4f}), true);
    expectNear(mixLeft(m, 2), {0.1f, 0.2f});
    m.pauseMusic();
    expectNear(mixLeft(m, 2), {0, 0});
    m.resumeMusic();
    expectNear(mixLeft(m, 2), {0.3f, 0.4f});
    m.stopMusic();
    expectNear(mixLeft(m, 1), {0});
}

TEST(AudioMixer, EffectsAddUpWithGroupVolumesAndAreDroppedWhenDone) {
    AudioMixer m(kRate);
    m.setMusicVolume(0.5f);
    m.setEffectsVolume(0.25f);
    m.playMusic(clip({0.4f, 0.4f, 0.4f, 0.4f}), true);
    m.playEffect(1, clip({0.8f, 0.8f}), false, 1.0f, 0.0f, 1.0f);
    m.playEffect(2, clip({0.4f}), false, 1.0f, 0.0f, 0.5f);
    EXPECT_EQ(m.effectCount(), 2u);
    // 0.5 * 0.4 + 0.25 * (0.8 + 0.5 * 0.4), then the second effect is over.
    expectNear(mixLeft(m, 3), {0.45f, 0.4f, 0.2f});
    EXPECT_EQ(m.effectCount(), 0u);

    m.playEffect(3, clip({0.8f}), true, 1.0f, 0.0f, 1.0f);
    m.setEffectsPaused(true);
    expectNear(mixLeft(m, 1), {0.2f});
    m.setEffectsPaused(false);
    m.stopEffect(3);
    EXPECT_EQ(m.effectCount(), 0u);
}

TEST(AudioMixer, PitchAndSampleRateResampleLinearly) {
    AudioMixer m(kRate);
    // Half the device rate: every source frame covers two output frames.
    m.playEffect(1, clip({0.0f, 0.4f, 0.8f}, kRate / 2), false, 1.0f, 0.0f, 1.0f);
    expectNear(mixLeft(m, 6), {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 0.8f});
    // Pitch 2: every other frame, and done in half the time.
    m.playEffect(2, clip({0.1f, 0.2f, 0.3f, 0.4f, 0.5f}), false, 2.0f, 0.0f, 1.0f);
    expectNear(mixLeft(m, 4), {0.1f, 0.3f, 0.5f, 0});
}

TEST(AudioMixer, PanMovesAnEffectToOneSideAndTheSumIsClamped) {
    AudioMixer m(kRate);
    m.playEffect(1, clip({0.5f}), false, 1.0f, -1.0f, 1.0f);
    std::vector<float> out(2);
    m.mix(out.data(), 1);
    EXPECT_NEAR(out[0], 0.5f, 1e-6); // left at full gain
    EXPECT_NEAR(out[1], 0.0f, 1e-6); // nothing on the right

    m.playEffect(2, clip({0.9f}), false, 1.0f, 0.0f, 1.0f);
    m.playEffect(3, clip({0.9f}), false, 1.0f, 0.0f, 1.0f);
    m.mix(out.data(), 1);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], -1.0f);
}

TEST(AudioMixer, TooManyEffectsEndTheOldest) {
    AudioMixer m(kRate);
    for (unsigned id = 1; id <= AudioMixer::kMaxEffects + 1; ++id)
        m.playEffect(id, clip({0.01f, 0.01f}), false, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(m.effectCount(), AudioMixer::kMaxEffects);
    m.stopEffect(1); // already ended to make room
    EXPECT_EQ(m.effectCount(), AudioMixer::kMaxEffects);
    m.stopEffect(2);
    EXPECT_EQ(m.effectCount(), AudioMixer::kMaxEffects - 1);
}

TEST(Mp3Decoder, DecodesAGeneratedSoundAndRefusesWhatIsNotMp3) {
    engine::FileUtils::instance().setSearchPaths({SALON_ASSET_DIR});
    std::string path = engine::FileUtils::instance().fullPathForFilename("HairGameSound.mp3");
    ASSERT_FALSE(path.empty()) << "the generated asset set has no HairGameSound.mp3";
    std::string why;
    auto pcm = Mp3Decoder::decodeFile(path, &why);
    ASSERT_TRUE(pcm.has_value()) << why;
    EXPECT_GT(pcm->rate, 0);
    EXPECT_GT(pcm->frameCount(), static_cast<std::size_t>(pcm->rate / 10));
    float peak = 0;
    for (float s : pcm->frames)
        peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.01f) << "decoded silence";
    EXPECT_LE(peak, 1.5f);

    EXPECT_FALSE(Mp3Decoder::decodeFile(std::string(SALON_SOURCE_DIR) + "/CMakeLists.txt", &why).has_value());
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(Mp3Decoder::decodeFile("/no/such/file.mp3").has_value());
}

} // namespace
} // namespace salon::desktop
