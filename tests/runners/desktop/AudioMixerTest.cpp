/*
 * Checks the mixer by comparing the samples it puts out with values worked out by hand, and the
 * MP3 decoder by decoding a generated sound whole, as a stream and damaged. The mixer tests build
 * short clips with clip, pull device frames with mixLeft and compare them with expectNear. Each
 * mix call moves the playing sounds on, so the expected values depend on the calls before it.
 * ListStream stands in for a decoder, which lets streamed music be held against the same music
 * given whole.
 */
#include "platform/desktop/AudioMixer.h"
#include "platform/desktop/Mp3Decoder.h"

#include "engine/base/FileUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

namespace salon::desktop {
namespace {

// Clips use this rate unless told otherwise, so one clip frame gives one output frame and the
// expected lists can be read off the clip.
constexpr int kRate = 1000;

// A clip whose left side holds `left` and whose right side holds its negation.
std::shared_ptr<const PcmClip> clip(std::vector<float> left, int rate = kRate) {
    auto c = std::make_shared<PcmClip>();
    c->rate = rate;
    for (float v : left) {
        // Frames are interleaved, left then right. The negated right side lets a test tell the two
        // sides apart.
        c->frames.push_back(v);
        c->frames.push_back(-v);
    }
    return c;
}

std::vector<float> mixLeft(AudioMixer& m, std::size_t frames) {
    // Filled with a value no test expects, so frames the mixer leaves unwritten show up as a
    // mismatch instead of as silence.
    std::vector<float> out(frames * 2, 99.0f);
    m.mix(out.data(), frames);
    std::vector<float> left;
    for (std::size_t i = 0; i < frames; ++i)
        left.push_back(out[2 * i]);
    return left;
}

void expectNear(const std::vector<float>& got, const std::vector<float>& want) {
    // A length mismatch has to stop here, since the loop indexes both lists by the size of the
    // first.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5) << "frame " << i;
}

TEST(AudioMixer, LoopingMusicWrapsAndATrackThatDoesNotLoopEnds) {
    AudioMixer m(kRate);
    m.playMusic(clip({0.1f, 0.2f, 0.3f}), true);
    // Seven frames from a clip of three cross the loop point twice, so both the wrap and the
    // restart are covered.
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
    // The two silent frames did not use up the track: it goes on with its third frame.
    expectNear(mixLeft(m, 2), {0.3f, 0.4f});
    m.stopMusic();
    expectNear(mixLeft(m, 1), {0});
}

TEST(AudioMixer, EffectsAddUpWithGroupVolumesAndAreDroppedWhenDone) {
    AudioMixer m(kRate);
    m.setMusicVolume(0.5f);
    m.setEffectsVolume(0.25f);
    m.playMusic(clip({0.4f, 0.4f, 0.4f, 0.4f}), true);
    // After the clip come the loop flag, the pitch, the pan and the volume of this one effect,
    // which is multiplied by the group volume.
    m.playEffect(1, clip({0.8f, 0.8f}), false, 1.0f, 0.0f, 1.0f);
    m.playEffect(2, clip({0.4f}), false, 1.0f, 0.0f, 0.5f);
    EXPECT_EQ(m.effectCount(), 2u);
    // 0.5 * 0.4 + 0.25 * (0.8 + 0.5 * 0.4), then the second effect is over.
    expectNear(mixLeft(m, 3), {0.45f, 0.4f, 0.2f});
    EXPECT_EQ(m.effectCount(), 0u);

    // This effect loops and would never end by itself, so the zero count below can only come from
    // stopEffect.
    m.playEffect(3, clip({0.8f}), true, 1.0f, 0.0f, 1.0f);
    m.setEffectsPaused(true);
    // Only the music is left, 0.5 * 0.4 = 0.2, because pausing the effects does not touch it.
    expectNear(mixLeft(m, 1), {0.2f});
    m.setEffectsPaused(false);
    m.stopEffect(3);
    EXPECT_EQ(m.effectCount(), 0u);
}

TEST(AudioMixer, PitchAndSampleRateResampleLinearly) {
    AudioMixer m(kRate);
    // Half the device rate: every source frame covers two output frames.
    m.playEffect(1, clip({0.0f, 0.4f, 0.8f}, kRate / 2), false, 1.0f, 0.0f, 1.0f);
    // Odd outputs lie halfway between two source frames, such as 0.2 between 0 and 0.4. The last
    // one has no following frame to blend with and holds 0.8.
    expectNear(mixLeft(m, 6), {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 0.8f});
    // Pitch 2: every other frame, and done in half the time.
    m.playEffect(2, clip({0.1f, 0.2f, 0.3f, 0.4f, 0.5f}), false, 2.0f, 0.0f, 1.0f);
    // Positions 0, 2 and 4 are read, and the next one, 6, lies past the five frames. The first
    // effect ended with the mix before, so it adds nothing.
    expectNear(mixLeft(m, 4), {0.1f, 0.3f, 0.5f, 0});
}

TEST(AudioMixer, PanMovesAnEffectToOneSideAndTheSumIsClamped) {
    AudioMixer m(kRate);
    m.playEffect(1, clip({0.5f}), false, 1.0f, -1.0f, 1.0f);
    std::vector<float> out(2);
    m.mix(out.data(), 1);
    EXPECT_NEAR(out[0], 0.5f, 1e-6); // left at full gain
    EXPECT_NEAR(out[1], 0.0f, 1e-6); // nothing on the right

    // The panned effect had a single frame and is over, so only the next two sound: 0.9 + 0.9 =
    // 1.8 on the left and -1.8 on the right, held to 1 and -1.
    m.playEffect(2, clip({0.9f}), false, 1.0f, 0.0f, 1.0f);
    m.playEffect(3, clip({0.9f}), false, 1.0f, 0.0f, 1.0f);
    m.mix(out.data(), 1);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], -1.0f);
}

TEST(AudioMixer, TooManyEffectsEndTheOldest) {
    AudioMixer m(kRate);
    // One more than the limit, so the last start has to push out id 1.
    for (unsigned id = 1; id <= AudioMixer::kMaxEffects + 1; ++id)
        m.playEffect(id, clip({0.01f, 0.01f}), false, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(m.effectCount(), AudioMixer::kMaxEffects);
    // The two stops show which effect was dropped: stopping 1 changes nothing, while stopping 2
    // lowers the count.
    m.stopEffect(1); // already ended to make room
    EXPECT_EQ(m.effectCount(), AudioMixer::kMaxEffects);
    m.stopEffect(2);
    EXPECT_EQ(m.effectCount(), AudioMixer::kMaxEffects - 1);
}

// A stream of the frames of `clip(left)`, handing out at most `perRead` frames a read.
class ListStream final : public PcmStream {
public:
    // `damage` is what takeDamage tells once; empty for none.
    ListStream(std::vector<float> left, int rate, std::size_t perRead, std::string damage = "")
        : left_(std::move(left)), rate_(rate), perRead_(perRead), damage_(std::move(damage)) {}
    [[nodiscard]] int rate() const override { return rate_; }
    std::size_t read(float* out, std::size_t frames) override {
        // A read may give fewer frames than asked without being at the end; only 0 means the list
        // is used up.
        const std::size_t n = std::min({frames, perRead_, left_.size() - at_});
        for (std::size_t i = 0; i < n; ++i) {
            out[2 * i] = left_[at_ + i];
            out[2 * i + 1] = -left_[at_ + i];
        }
        at_ += n;
        return n;
    }
    // Leaves damage_ alone, so damage already taken is not told again on the next loop.
    bool rewind() override {
        at_ = 0;
        return true;
    }
    std::optional<std::string> takeDamage() override {
        if (damage_.empty()) return std::nullopt;
        // Hands the text out and leaves an empty string behind, which makes the next call return
        // nothing.
        return std::exchange(damage_, std::string());
    }

private:
    std::vector<float> left_;
    int rate_;
    std::size_t perRead_;
    std::size_t at_ = 0;
    std::string damage_;
};

TEST(AudioMixer, StreamedMusicSoundsAsTheSameMusicDecodedWhole) {
    std::vector<float> left;
    // The 9000 frames do not hold a whole number of sine periods, so the wave jumps at the loop
    // point and a wrap in the wrong place would show.
    for (int i = 0; i < 9000; ++i)
        left.push_back(static_cast<float>(std::sin(i * 0.01)) * 0.5f);
    struct Case {
        const char* name;
        bool loop;
        int rate;
        std::size_t perRead;
    };
    const Case cases[] = {
        {"looping, device rate, big reads", true, kRate, 100000},
        {"looping, a frame a read", true, kRate, 1},
        {"looping, half the device rate, odd reads", true, kRate / 2, 7},
        {"looping, a rate above the device's", true, kRate * 3 / 2, 4096},
        {"once, device rate", false, kRate, 333},
        {"once, half the device rate", false, kRate / 2, 4095},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioMixer whole(kRate), streamed(kRate);
        whole.playMusic(clip(left, c.rate), c.loop);
        streamed.playMusicStream(std::make_unique<ListStream>(left, c.rate, c.perRead), c.loop);
        // Long enough to loop more than once, in device buffers of odd sizes.
        for (std::size_t frames : {1u, 1000u, 4097u, 12345u, 3u, 5000u}) {
            expectNear(mixLeft(streamed, frames), mixLeft(whole, frames));
            EXPECT_EQ(streamed.musicFinished(), whole.musicFinished());
        }
        // The buffers add up to 22446 frames. Played once, the music lasts 9000 of them at the
        // device rate and 18000 at half of it, so each track that does not loop is over by now.
        EXPECT_EQ(streamed.musicFinished(), !c.loop);
    }
}

TEST(AudioMixer, AStreamsDamageIsToldOnceAndAnEmptyStreamIsSilence) {
    AudioMixer m(kRate);
    m.playMusicStream(std::make_unique<ListStream>(std::vector<float>{0.1f, 0.2f}, kRate, 8, "cut short"),
                      true);
    // The third frame is the first one again, so the stream has been rewound before the note is
    // asked for.
    expectNear(mixLeft(m, 3), {0.1f, 0.2f, 0.1f});
    EXPECT_EQ(m.takeMusicNote(), std::optional<std::string>("cut short"));
    EXPECT_EQ(m.takeMusicNote(), std::nullopt);

    m.playMusicStream(std::make_unique<ListStream>(std::vector<float>{}, kRate, 8), true);
    expectNear(mixLeft(m, 2), {0, 0});
    EXPECT_FALSE(m.musicFinished()) << "a looping track with nothing in it counts as playing";
    m.playMusicStream(nullptr, false);
    expectNear(mixLeft(m, 2), {0, 0});
}

TEST(Mp3Decoder, DecodesAGeneratedSoundAndRefusesWhatIsNotMp3) {
    engine::FileUtils::instance().setSearchPaths({SALON_ASSET_DIR});
    std::string path = engine::FileUtils::instance().fullPathForFilename("HairGameSound.mp3");
    ASSERT_FALSE(path.empty()) << "the generated asset set has no HairGameSound.mp3";
    std::string why;
    auto pcm = Mp3Decoder::decodeFile(path, &why);
    ASSERT_TRUE(pcm.has_value()) << why;
    EXPECT_GT(pcm->rate, 0);
    // The sound has to last longer than a tenth of a second.
    EXPECT_GT(pcm->frameCount(), static_cast<std::size_t>(pcm->rate / 10));
    float peak = 0;
    for (float s : pcm->frames)
        peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.01f) << "decoded silence";
    // Decoded samples may overshoot 1 a little because the coding is lossy.
    EXPECT_LE(peak, 1.5f);

    EXPECT_FALSE(Mp3Decoder::decodeFile(std::string(SALON_SOURCE_DIR) + "/CMakeLists.txt", &why).has_value());
    EXPECT_FALSE(why.empty());
    // Passes no string for the reason, which the caller may leave out.
    EXPECT_FALSE(Mp3Decoder::decodeFile("/no/such/file.mp3").has_value());
}

// Makes room for perRead frames, two floats each, then cuts the vector back to what was read. The
// pointer is taken after the resize because growing may move the data. It stops at a read of 0,
// not at a short one.
std::vector<float> readAll(PcmStream& stream, std::size_t perRead) {
    std::vector<float> frames;
    for (;;) {
        const std::size_t have = frames.size();
        frames.resize(have + 2 * perRead);
        const std::size_t got = stream.read(frames.data() + have, perRead);
        frames.resize(have + 2 * got);
        if (got == 0) return frames;
    }
}

TEST(Mp3Decoder, AStreamGivesTheWholeFilesFramesAndSaysOnceWhenItEndsEarly) {
    engine::FileUtils::instance().setSearchPaths({SALON_ASSET_DIR});
    const std::string path = engine::FileUtils::instance().fullPathForFilename("HairGameSound.mp3");
    ASSERT_FALSE(path.empty());
    const auto whole = Mp3Decoder::decodeFile(path);
    ASSERT_TRUE(whole);
    std::string why;
    auto stream = Mp3Decoder::openStream(path, &why);
    ASSERT_TRUE(stream) << why;
    EXPECT_EQ(stream->rate(), whole->rate);
    // Compared exactly, and with another read size after the rewind, so the size of the reads must
    // not change a single sample.
    EXPECT_EQ(readAll(*stream, 1000), whole->frames);
    EXPECT_EQ(stream->takeDamage(), std::nullopt);
    ASSERT_TRUE(stream->rewind());
    EXPECT_EQ(readAll(*stream, 4096), whole->frames) << "from the start again";

    // The same file cut in half, and with junk in its middle.
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string dir = ::testing::TempDir();
    struct Case {
        const char* name;
        std::string bytes;
        const char* said;
    };
    const Case cases[] = {
        {"cut.mp3", bytes.substr(0, bytes.size() / 2), "the file is cut short or damaged"},
        {"junk.mp3",
         bytes.substr(0, bytes.size() / 2) + std::string(3000, '\x55') + bytes.substr(bytes.size() / 2),
         "damaged data at"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir + "/" + c.name;
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the decoder opens the file.
        std::ofstream(file, std::ios::binary) << c.bytes;
        auto damaged = Mp3Decoder::openStream(file, &why);
        ASSERT_TRUE(damaged) << why;
        const std::vector<float> frames = readAll(*damaged, 1500);
        // Half of the file precedes the damage in both cases; asking for a quarter of the samples
        // leaves room for what is lost around it.
        EXPECT_GT(frames.size(), whole->frames.size() / 4) << "what came before the damage plays";
        const auto note = damaged->takeDamage();
        ASSERT_TRUE(note);
        EXPECT_NE(note->find(c.said), std::string::npos) << *note;
        EXPECT_EQ(damaged->takeDamage(), std::nullopt);
        ASSERT_TRUE(damaged->rewind());
        (void)readAll(*damaged, 1500);
        EXPECT_EQ(damaged->takeDamage(), std::nullopt) << "said once, not at every loop";
    }
}

} // namespace
} // namespace salon::desktop
