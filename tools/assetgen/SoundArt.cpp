/*
 * Synthesises each sound as a buffer of double samples and hands it to the MP3 encoder. A Track is
 * the mixing buffer: tone(), bell(), noise() and voice() all sum into it through Track::add(), and
 * finish() scales the mix to a fixed peak and converts it to float, so it comes last. sounds()
 * maps file names to a length and a recipe that plays these generators; SoundArt::samples() looks
 * a name up, runs the recipe on a fresh Track and returns the result. The background loop takes
 * its own route, since it needs a circular Track and a lower peak.
 */
#include "tools/assetgen/SoundArt.h"

#include "tools/assetgen/Mp3Encoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

namespace assetgen {
namespace {

// A double copy, so that i / kRate in Track divides in floating point. Inside SoundArt's own
// member functions the same name means the class's int, and that is what encodeMp3() receives
// there.
constexpr double kRate = SoundArt::kRate;

// Mono mixing buffer of fixed length. Generators may overlap freely, because samples are summed
// without clipping and only finish() brings them into range.
class Track {
public:
    explicit Track(double seconds, bool circular = false)
        : data_(static_cast<std::size_t>(seconds * kRate), 0.0), circular_(circular) {}

    [[nodiscard]] std::size_t size() const { return data_.size(); }

    // Adds f(t) for t in [0, dur) starting at `at` seconds.
    void add(double at, double dur, const std::function<double(double)>& f) {
        // Times are truncated to whole samples. f is called in rising time order, once per sample
        // that lands in the buffer, and the generators that keep a phase or filter state between
        // calls depend on that.
        const long start = static_cast<long>(at * kRate);
        const long count = static_cast<long>(dur * kRate);
        for (long i = 0; i < count; ++i) {
            long j = start + i;
            // On a circular track a tail running past the end continues at the start, where it
            // mixes with what is already there.
            if (circular_) j %= static_cast<long>(data_.size());
            // On a plain track whatever falls outside the buffer is dropped, so a recipe may let a
            // note run over the end.
            if (j < 0 || j >= static_cast<long>(data_.size())) continue;
            data_[static_cast<std::size_t>(j)] += f(i / kRate);
        }
    }

    // A sine tone gliding from f0 to f1 with a plucked envelope.
    void tone(double at, double dur, double f0, double f1, double amp, double attack = 0.005) {
        // The phase is summed step by step because the frequency changes. Using sin(2 * pi * f(t)
        // * t) would sweep twice as far: a glide from 900 to 280 Hz would pass through zero and
        // end at -340.
        double phase = 0;
        add(at, dur, [=](double t) mutable {
            const double f = f0 + (f1 - f0) * t / dur;
            phase += 2 * M_PI * f / kRate;
            return amp * env(t, dur, attack) * std::sin(phase);
        });
    }

    // A bell: inharmonic partials decaying at different speeds.
    void bell(double at, double dur, double f, double amp) {
        static constexpr double ratios[4] = {1, 2.76, 5.4, 8.93};
        static constexpr double gains[4] = {1, 0.5, 0.25, 0.12};
        // Each partial is a separate pass over the same span. A bell at 880 Hz sounds at 880,
        // 2428.8, 4752 and 7858.4 Hz.
        for (int k = 0; k < 4; ++k) {
            const double fk = f * ratios[k];
            const double gk = gains[k] * amp;
            add(at, dur, [=](double t) {
                // Higher partials die faster: by the end of dur the first has fallen to exp(-3),
                // about 5 percent, and the second to exp(-5.5), about 0.4 percent. The 2 ms ramp
                // softens the strike, which would otherwise begin abruptly.
                return gk * std::exp(-t * (3 + 2.5 * k) / dur) * std::min(1.0, t / 0.002) *
                       std::sin(2 * M_PI * fk * t);
            });
        }
    }

    // Noise through a one-pole band filter around `centre` Hz, shaped by `shape`.
    void noise(double at, double dur, double centre, double amp, const std::function<double(double)>& shape,
               std::uint32_t seed) {
        // Spreads small neighbouring seeds far apart; the unsigned arithmetic wraps by design. The
        // same seed always gives the same noise. The result must not be zero, since the xorshift
        // below would then stay at zero.
        std::uint32_t s = seed * 747796405u + 2891336453u;
        double low = 0, band = 0;
        // Filter coefficient for the centre frequency. Capping the centre at a sixth of the sample
        // rate, 7350 Hz, keeps k at or below 2 * sin(pi / 6) = 1, where this form of filter
        // remains stable.
        const double k = 2 * std::sin(M_PI * std::min(centre, kRate / 6) / kRate);
        add(at, dur, [=](double t) mutable {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            // Maps the remainder 0 to 20000 onto -1 to 1.
            const double white = (s % 20001) / 10000.0 - 1.0;
            // State-variable filter, band-pass output.
            low += k * band;
            // The order counts: high uses the low value just updated but the band value of the
            // previous sample. The factor 0.7 is the damping, and a smaller one would narrow the
            // band and make it ring.
            const double high = white - low - 0.7 * band;
            band += k * high;
            return amp * shape(t) * band;
        });
    }

    // A buzzing voice through two vowel formants: syllables of (pitch, formant 1, formant 2, length).
    void voice(double at, const std::vector<std::array<double, 4>>& syllables, double amp) {
        double t0 = at;
        for (const auto& syl : syllables) {
            const double pitch = syl[0], f1 = syl[1], f2 = syl[2], dur = syl[3];
            // Oscillator and filter state start afresh for each syllable; the lambda carries its
            // own copies from sample to sample.
            double phase = 0, l1 = 0, b1 = 0, l2 = 0, b2 = 0;
            const double k1 = 2 * std::sin(M_PI * f1 / kRate), k2 = 2 * std::sin(M_PI * f2 / kRate);
            add(t0, dur, [=](double t) mutable {
                // Vibrato of 6 percent at 5.5 Hz on a pitch that falls from 1.1 to 0.9 times its
                // nominal value over the syllable.
                const double f = pitch * (1 + 0.06 * std::sin(2 * M_PI * 5.5 * t)) * (1.1 - 0.2 * t / dur);
                // Here the phase counts cycles rather than radians, so its fractional part gives
                // the sawtooth directly.
                phase += f / kRate;
                const double saw = 2 * (phase - std::floor(phase)) - 1;
                // Two filters of the kind used in noise() run side by side on the same sawtooth,
                // one tuned to each formant. Their lower damping, 0.12 and 0.15, makes them
                // resonate enough to suggest a vowel.
                l1 += k1 * b1;
                b1 += k1 * (saw - l1 - 0.12 * b1);
                l2 += k2 * b2;
                b2 += k2 * (saw - l2 - 0.15 * b2);
                return amp * env(t, dur, 0.02) * (0.7 * b1 + 0.45 * b2);
            });
            // Syllables overlap by 8 percent so the word does not break up. In "amzing.mp3" they
            // start at 0, 0.2024 and 0.4416 s, and the last ends at 0.8416 s, inside the 0.9 s
            // track.
            t0 += dur * 0.92;
        }
    }

    // Scales so that the loudest sample reaches gain. Amplitudes in a recipe therefore only
    // balance its parts against each other: a lone tone at 0.6 comes out as loud as the same tone
    // at 1.0.
    [[nodiscard]] std::vector<float> finish(double gain = 0.8) const {
        // The tiny floor avoids a division by zero, so a silent track stays silent.
        double peak = 1e-9;
        for (double v : data_)
            peak = std::max(peak, std::abs(v));
        std::vector<float> out(data_.size());
        for (std::size_t i = 0; i < data_.size(); ++i)
            out[i] = static_cast<float>(data_[i] / peak * gain);
        return out;
    }

    // Product of a linear attack, an exponential decay to about 8 percent at the end of dur, and a
    // linear release. The release takes 50 ms or 30 percent of dur, whichever is shorter: for 0.12
    // s it is 36 ms. It reaches zero at dur, so a note does not end in a click.
    static double env(double t, double dur, double attack) {
        const double a = std::min(1.0, t / std::max(attack, 1e-4));
        const double release = std::min(0.05, dur * 0.3);
        const double r = std::min(1.0, (dur - t) / release);
        return a * std::max(0.0, r) * std::exp(-2.5 * t / dur);
    }

private:
    std::vector<double> data_;
    bool circular_;
};

// Constant shape for noise(): the burst starts and stops at full level.
double flat(double) {
    return 1.0;
}

std::vector<float> backgroundLoop() {
    // 6.4 s = 245 MP3 frames of 1152 samples; rendered on a circular buffer so
    // that note tails wrap round and the loop joins without a seam.
    Track track(6.4, true);
    // One triad per row: C major, A minor, F major and G major. Each lasts 1.6 s, which fills the
    // 6.4 s exactly.
    const double chords[4][3] = {
        {261.63, 329.63, 392.0}, {220.0, 261.63, 329.63}, {174.61, 220.0, 261.63}, {196.0, 246.94, 293.66}};
    for (int c = 0; c < 4; ++c) {
        for (int n = 0; n < 8; ++n) {
            // The pattern runs through the triad and moves up an octave from the fifth note on.
            // Notes start every 0.2 s but last 0.6 s, so three sound at once; the last starts at
            // 6.2 s and spills 0.4 s into the beginning of the loop.
            const double f = chords[c][n % 3] * (n >= 4 ? 2 : 1);
            track.tone(c * 1.6 + n * 0.2, 0.6, f, f, 0.22, 0.01);
        }
        track.bell(c * 1.6, 1.5, chords[c][0] / 2, 0.25);
    }
    // A drone whose frequencies fit a whole number of cycles into the loop.
    track.add(0, 6.4, [](double t) {
        return 0.05 * std::sin(2 * M_PI * 110 * t) + 0.03 * std::sin(2 * M_PI * 165 * t);
    });
    return track.finish(0.6);
}

using Recipe = std::function<void(Track&)>;

// Length of the track in seconds and the code that fills it. Nothing is rendered until the recipe
// is called.
struct Sound {
    double seconds;
    Recipe recipe;
};

// The keys serve as lookup names and as output file names, so their spelling, case and spaces must
// be kept exactly. Assigning the same key twice would silently replace the earlier sound.
std::map<std::string, Sound> sounds() {
    std::map<std::string, Sound> m;
    // Builds a recipe for a burst of noise as long as the track it is played on. A positive
    // argument makes it swell late, peaking about 71 percent of the way through where u * u = 0.5;
    // otherwise it peaks early, at 25 percent where sqrt(u) = 0.5. The centre moves as well: 1500
    // Hz for 1 and 300 Hz for -1.
    auto whoosh = [](double up) {
        return [up](Track& t) {
            t.noise(
                0, t.size() / kRate, 900 + 600 * up, 1.0,
                [d = t.size() / kRate, up](double x) {
                    const double u = x / d;
                    return std::sin(M_PI * (up > 0 ? u * u : std::sqrt(u)));
                },
                static_cast<std::uint32_t>(7 + up * 10));
        };
    };
    m["click_btn.mp3"] = {0.09, [](Track& t) {
                              t.noise(
                                  0, 0.03, 3000, 1, [](double x) { return std::exp(-x * 120); }, 1);
                              t.tone(0, 0.08, 2200, 1800, 0.6);
                          }};
    m["Tap Button.mp3"] = {0.12, [](Track& t) { t.tone(0, 0.12, 1500, 900, 0.8); }};
    m["bubble pop.mp3"] = {0.12, [](Track& t) { t.tone(0, 0.12, 900, 280, 0.9, 0.002); }};
    m["pop up Window open.mp3"] = {0.4, [](Track& t) {
                                       t.tone(0, 0.3, 300, 900, 0.6);
                                       t.bell(0.25, 0.15, 1320, 0.4);
                                   }};
    m["pop up Window close.mp3"] = {0.35, [](Track& t) { t.tone(0, 0.35, 900, 250, 0.7); }};
    m["Panel Entry.mp3"] = {0.4, whoosh(1)};
    m["Panel Exit.mp3"] = {0.4, whoosh(-1)};
    // whoosh is captured by value because the recipe outlives this function.
    m["Tool Entry & Exit 1.mp3"] = {0.5, [whoosh](Track& t) {
                                        whoosh(0.5)(t);
                                        t.tone(0.05, 0.4, 500, 700, 0.2);
                                    }};
    m["chat.mp3"] = {0.32, [](Track& t) {
                         t.tone(0, 0.12, 880, 880, 0.6);
                         t.tone(0.14, 0.16, 1320, 1320, 0.6);
                     }};
    // The fourth note starts at 0.21 s and would last until 0.61 s, so Track::add() cuts its final
    // 10 ms.
    m["particle 1.mp3"] = {0.6, [](Track& t) {
                               const double notes[4] = {1046.5, 1318.5, 1568, 2093};
                               for (int i = 0; i < 4; ++i)
                                   t.bell(i * 0.07, 0.4, notes[i], 0.5);
                           }};
    m["PARTICLE1.mp3"] = {0.6, [](Track& t) {
                              const double notes[4] = {1568, 1318.5, 1760, 2349};
                              for (int i = 0; i < 4; ++i)
                                  t.bell(i * 0.06, 0.4, notes[i], 0.5);
                          }};
    m["PARTICLE2.mp3"] = {1.1, [](Track& t) {
                              const double notes[6] = {523.25, 659.25, 783.99, 1046.5, 1318.5, 1568};
                              for (int i = 0; i < 6; ++i)
                                  t.bell(i * 0.09, 0.6, notes[i], 0.45);
                          }};
    m["puzzlePut.mp3"] = {0.25, [](Track& t) {
                              t.tone(0, 0.25, 180, 120, 1.0, 0.002);
                              t.noise(0, 0.02, 2500, 0.5, flat, 3);
                          }};
    // Praise voices: syllables of a sung word, each with its own melody.
    m["amzing.mp3"] = {
        0.9, [](Track& t) {
            t.voice(0, {{{260, 750, 1200, 0.22}, {300, 500, 1900, 0.26}, {240, 350, 2200, 0.4}}}, 1);
        }};
    m["GOOD_JOB.mp3"] = {0.7, [](Track& t) {
                             t.voice(0, {{{230, 380, 950, 0.3}, {290, 600, 1000, 0.38}}}, 1);
                         }};
    m["owsome.mp3"] = {0.75, [](Track& t) {
                           t.voice(0, {{{280, 650, 1050, 0.32}, {220, 450, 900, 0.4}}}, 1);
                       }};
    m["perfect.mp3"] = {0.7, [](Track& t) {
                            t.voice(0, {{{250, 550, 1700, 0.3}, {310, 520, 1850, 0.36}}}, 1);
                        }};
    m["Well_Done.mp3"] = {0.8, [](Track& t) {
                              t.voice(0, {{{300, 450, 2000, 0.32}, {240, 500, 1000, 0.45}}}, 1);
                          }};
    m["RingSound.mp3"] = {1.3, [](Track& t) {
                              t.bell(0, 1.3, 880, 0.7);
                              t.bell(0.15, 1.1, 1318.5, 0.4);
                          }};
    m["Spa_shower.mp3"] = {1.5, [](Track& t) {
                               t.noise(
                                   0, 1.5, 4000, 1, [](double x) { return 0.8 + 0.2 * std::sin(x * 40); },
                                   11);
                           }};
    // The hum bypasses env(), but 120 and 240 Hz complete 180 and 360 cycles in 1.5 s, so it
    // starts and ends at a zero crossing.
    m["machine.mp3"] = {1.5, [](Track& t) {
                            t.add(0, 1.5, [](double x) {
                                return 0.4 * std::sin(2 * M_PI * 120 * x) +
                                       0.2 * std::sin(2 * M_PI * 240 * x);
                            });
                            t.noise(0, 1.5, 1200, 0.6, flat, 12);
                        }};
    m["spa_steam machine.mp3"] = {1.5, [](Track& t) {
                                      t.noise(0, 1.5, 6000, 1, flat, 13);
                                      t.add(0, 1.5,
                                            [](double x) { return 0.15 * std::sin(2 * M_PI * 90 * x); });
                                  }};
    m["Smoke Machine.mp3"] = {2.0, [](Track& t) {
                                  t.noise(
                                      0, 2.0, 700, 1, [](double x) { return std::min(1.0, x * 2); }, 14);
                              }};
    m["scissors_cut.mp3"] = {0.3, [](Track& t) {
                                 t.noise(
                                     0, 0.05, 5000, 1, [](double x) { return std::exp(-x * 60); }, 15);
                                 t.noise(
                                     0.14, 0.05, 4500, 1, [](double x) { return std::exp(-x * 60); }, 16);
                             }};
    // abs(sin(18x)) touches zero every 0.175 s, which makes about four strokes in 0.7 s.
    m["towel rub.mp3"] = {0.7, [](Track& t) {
                              t.noise(
                                  0, 0.7, 1500, 1, [](double x) { return std::abs(std::sin(x * 18)); }, 17);
                          }};
    // Twelve ticks of 12 ms, 30 ms apart, with the centre rising from 3500 to 4600 Hz. A seed per
    // tick keeps them from being copies of one another.
    m["comb.mp3"] = {0.4, [](Track& t) {
                         for (int i = 0; i < 12; ++i)
                             t.noise(i * 0.03, 0.012, 3500 + i * 100, 1, flat, 20 + i);
                     }};
    m["blue mask.mp3"] = {0.5, [](Track& t) {
                              t.noise(
                                  0, 0.5, 400, 1, [](double x) { return std::abs(std::sin(x * 12)); }, 18);
                          }};
    // The + 1 shifts the curve so that the sound begins at about 84 percent level instead of
    // fading in from silence.
    m["cream.mp3"] = {0.5, [](Track& t) {
                          t.noise(
                              0, 0.5, 650, 1, [](double x) { return std::abs(std::sin(x * 9 + 1)); }, 19);
                      }};
    m["BraslateSound.mp3"] = {0.5, [](Track& t) {
                                  for (int i = 0; i < 3; ++i)
                                      t.bell(i * 0.08, 0.3, 2600 + i * 400, 0.4);
                              }};
    m["put in dust bin.mp3"] = {0.4, [](Track& t) {
                                    t.tone(0, 0.2, 140, 90, 1.0, 0.002);
                                    for (int i = 0; i < 4; ++i)
                                        t.noise(0.08 + i * 0.06, 0.03, 2000, 0.5, flat, 30 + i);
                                }};
    m["germ 2.mp3"] = {0.3, [](Track& t) {
                           t.tone(0, 0.15, 1200, 1900, 0.7);
                           t.tone(0.15, 0.15, 1900, 1100, 0.7);
                       }};
    // The name contains two spaces, and samples() finds it only when both are given.
    m["oil  pour.mp3"] = {1.5, [](Track& t) {
                              for (int i = 0; i < 10; ++i)
                                  t.tone(i * 0.14, 0.1, 220 + (i % 3) * 40, 420, 0.6);
                          }};
    m["MilkSound.mp3"] = {1.5, [](Track& t) {
                              t.noise(0, 1.5, 900, 0.6, flat, 40);
                              for (int i = 0; i < 8; ++i)
                                  t.tone(i * 0.18, 0.08, 500, 800, 0.3);
                          }};
    m["eating.mp3"] = {0.3, [](Track& t) {
                           for (int i = 0; i < 3; ++i)
                               t.noise(
                                   i * 0.08, 0.05, 2500, 1, [](double x) { return std::exp(-x * 50); },
                                   50 + i);
                       }};
    m["egg_crack.mp3"] = {0.4, [](Track& t) {
                              t.noise(
                                  0, 0.06, 3000, 1, [](double x) { return std::exp(-x * 40); }, 60);
                              for (int i = 0; i < 5; ++i)
                                  t.noise(0.07 + i * 0.04, 0.015, 4000, 0.4, flat, 61 + i);
                          }};
    m["TametoMoveSound.mp3"] = {0.8, [](Track& t) {
                                    t.noise(
                                        0, 0.8, 500, 1, [](double x) { return 0.5 + 0.5 * std::sin(x * 16); },
                                        70);
                                }};
    m["spa_spray.mp3"] = {0.45, [](Track& t) {
                              t.noise(
                                  0, 0.45, 7000, 1, [](double x) { return std::min(1.0, x * 30); }, 71);
                          }};
    m["ArrowMoveSound.mp3"] = {0.5, [](Track& t) {
                                   for (int i = 0; i < 5; ++i)
                                       t.tone(i * 0.07, 0.15, 600 + i * 150, 700 + i * 150, 0.5);
                               }};
    m["LigthTouchSound.mp3"] = {0.3, [](Track& t) { t.bell(0, 0.3, 1760, 0.6); }};
    m["LigthSoundEffect.mp3"] = {
        0.6, [](Track& t) {
            t.noise(0, 0.02, 2500, 1, flat, 80);
            // 100 Hz for 0.55 s is 55 whole cycles, so the hum stops at a zero crossing although
            // it has only decayed to about 19 percent.
            t.add(0.03, 0.55, [](double x) { return 0.3 * std::sin(2 * M_PI * 100 * x) * std::exp(-x * 3); });
        }};
    m["NailPutSound.mp3"] = {0.4, [](Track& t) {
                                 t.noise(0, 0.02, 3000, 1, flat, 81);
                                 t.bell(0.03, 0.35, 2093, 0.5);
                             }};
    m["FruteTap.mp3"] = {0.2, [](Track& t) { t.tone(0, 0.2, 520, 480, 1.0, 0.001); }};
    m["CamaraFocus.mp3"] = {0.5, [](Track& t) {
                                t.tone(0, 0.08, 2600, 2600, 0.5);
                                t.tone(0.12, 0.08, 2600, 2600, 0.5);
                                t.noise(0.2, 0.3, 800, 0.4, flat, 82);
                            }};
    m["CamaraTap.mp3"] = {0.3, [](Track& t) {
                              t.noise(
                                  0, 0.04, 3500, 1, [](double x) { return std::exp(-x * 60); }, 83);
                              t.noise(
                                  0.1, 0.05, 2500, 1, [](double x) { return std::exp(-x * 50); }, 84);
                          }};
    return m;
}

} // namespace

std::vector<float> SoundArt::samples(const std::string& name) {
    // The loop is not in sounds(), because those recipes all get a plain track and the default
    // gain.
    if (name == "HairGameSound.mp3") return backgroundLoop();
    const auto all = sounds();
    const auto it = all.find(name);
    // An unknown name yields an empty vector, not an error.
    if (it == all.end()) return {};
    Track track(it->second.seconds);
    it->second.recipe(track);
    return track.finish();
}

void SoundArt::add(AssetCatalog& catalog) {
    catalog.scene("Sounds");
    catalog.add("HairGameSound.mp3", AssetKind::Sound, [] {
        return std::vector<AssetFile>{{"HairGameSound.mp3", encodeMp3(backgroundLoop(), kRate, 128)}};
    });
    // Sounds are registered in the map's sorted key order, not in the order written above.
    for (const auto& entry : sounds()) {
        const std::string name = entry.first;
        // Only the name is captured, as the map is temporary; samples() builds the table again
        // when the sound is rendered.
        catalog.add(name, AssetKind::Sound, [name] {
            return std::vector<AssetFile>{{name, encodeMp3(samples(name), kRate, 96)}};
        });
    }
}

} // namespace assetgen
