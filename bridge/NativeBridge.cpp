/*
 * Timer and banner-scale changes go through the settings store, where each setter writes one key
 * and flushes before it returns. A new banner scale is stored first and read back by fittedAdScale
 * when the scene action is built, so GameAdsScaleSet has to write before it animates. The timer
 * keeps its period and deadline both in shared variables and as stored text, and start and stop
 * update the two together. Sound, connectivity and quit requests bypass the store and go to the
 * audio engine or the host channel.
 */
#include "bridge/NativeBridge.h"

#include "app/GameState.h"
#include "app/SettingsKeys.h"
#include "bridge/HostNumbers.h"
#include "bridge/Outside.h"
#include "bridge/ProcessNode.h"

#include "engine/actions/IntervalActions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Trace.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/UserDefault.h"

#include <algorithm>
#include <cstdio>

namespace salon {

namespace {

engine::UserDefault& store() {
    return engine::UserDefault::instance();
}

// The banner-factor log lines, printf-formatted as the game has always
// written them.
template <class... Args> void log(const char* format, Args... args) {
    // snprintf cuts longer text to 95 characters plus the terminator, so an oversized line is
    // shortened and never overruns the buffer.
    char text[96];
    std::snprintf(text, sizeof text, format, args...);
    engine::Trace::line("log").str("text", text);
}

// A year in milliseconds bounds the period: longer would only come from
// garbage and could overflow the deadline.
constexpr double kMaxSpinMilliseconds = 365.0 * 24 * 3600 * 1000;

} // namespace

NativeBridge* NativeBridge::getInstance() {
    return ProcessNode<NativeBridge>::get();
}

bool NativeBridge::hasInstance() {
    return ProcessNode<NativeBridge>::exists();
}

void NativeBridge::destroyInstance() {
    ProcessNode<NativeBridge>::destroy();
}

void NativeBridge::SetUserDefaultInt(std::string_view key, int value) {
    store().setIntegerForKey(key, value);
    store().flush();
}

void NativeBridge::SetUserDefaultBool(std::string_view key, bool value) {
    store().setBoolForKey(key, value);
    store().flush();
}

void NativeBridge::SetUserDefaultFloat(std::string_view key, float value) {
    store().setFloatForKey(key, value);
    store().flush();
}

void NativeBridge::SetUserDefaultString(std::string_view key, std::string_view value) {
    store().setStringForKey(key, value);
    store().flush();
}

int NativeBridge::GetUserDefaultInt(std::string_view key) {
    return store().getIntegerForKey(key, 0);
}

bool NativeBridge::GetUserDefaultBool(std::string_view key) {
    return store().getBoolForKey(key, false);
}

float NativeBridge::GetUserDefaultFloat(std::string_view key) {
    return store().getFloatForKey(key, 0.0f);
}

// The day leads, so values suit equality checks but not ordering: 1 January 2027 gives 1012027,
// which is less than 20122026.
int NativeBridge::getDate() {
    engine::LocalDate today = engine::Clock::instance().localDate();
    return today.day * 1000000 + today.month * 10000 + today.year;
}

std::int64_t NativeBridge::getCurrentTime() {
    return engine::Clock::instance().millisecondsSinceEpoch();
}

std::int64_t NativeBridge::getCurrentSeconds() {
    return engine::Clock::instance().secondsSinceEpoch();
}

void NativeBridge::startSpinTimer(float hours) {
    // In double: 0.05f h is 180000.0027 ms, which truncates to exactly 180000.
    double ms = static_cast<double>(hours) * 60.0 * 60000.0;
    // Written as a negated comparison so that NaN, which fails every comparison, also becomes 0
    // before the integer conversion.
    if (!(ms > 0)) ms = 0;
    nextAdmobSeconds = truncateToInt64(std::min(ms, kMaxSpinMilliseconds));
    // Uses the truncated period, so stored deadline minus stored period is exactly the start time.
    // Half an hour gives 0.5 * 60 * 60000 = 1800000 ms.
    nextAdmobTime = getCurrentTime() + nextAdmobSeconds;
    // Stored as text because milliseconds since the epoch do not fit the 32-bit int that the
    // integer setter takes.
    SetUserDefaultString(keys::nextAdmobSeconds, decimalText(nextAdmobSeconds));
    SetUserDefaultString(keys::nextAdmobTime, decimalText(nextAdmobTime));
}

void NativeBridge::stopSpinTimer() {
    nextAdmobSeconds = 0;
    nextAdmobTime = 0;
    SetUserDefaultString(keys::nextAdmobSeconds, decimalText(0));
    SetUserDefaultString(keys::nextAdmobTime, decimalText(0));
}

void NativeBridge::GameAdsScaleSet(float scale, int source) {
    float current = GetUserDefaultFloat(keys::AdScale);
    log("Cur View Scale %f", static_cast<double>(current));
    // A repeated report of the stored scale ends here, so it neither flushes again nor restarts an
    // animation already under way.
    if (current == scale) return;
    if (!(scale > 0.0f && scale <= 1.0f)) return;
    SetUserDefaultFloat(keys::AdScale, scale);
    log("set View Scale %f = %d", static_cast<double>(scale), source);
    resetGameAdsScale();
}

void NativeBridge::resetGameAdsScale() {
    engine::Scene* scene = engine::Director::instance().getRunningScene();
    if (!scene) return;
    // Stopping the tagged action first keeps two scale actions from driving the scene at once when
    // reports arrive close together.
    scene->stopActionByTag(kAdScaleActionTag);
    auto action = engine::ScaleTo::create(1.0f, 1.0f, fittedAdScale());
    action->setTag(kAdScaleActionTag);
    scene->runAction(action);
}

void NativeBridge::clearGameAdsScale() {
    // Stored before the scene check, so the reset holds even when no scene is running.
    SetUserDefaultFloat(keys::AdScale, 1.0f);
    engine::Scene* scene = engine::Director::instance().getRunningScene();
    if (!scene) return;
    // A squeeze still under way would otherwise finish after the reset.
    scene->stopActionByTag(kAdScaleActionTag);
    scene->setScale(1.0f, 1.0f);
}

float NativeBridge::fittedAdScale() {
    float scale = GetUserDefaultFloat(keys::AdScale);
    // An absent key reads 0 and so gives 1, the unsqueezed height; NaN fails both comparisons and
    // gives 1 too.
    return scale > 0.0f && scale < 1.0f ? scale : 1.0f;
}

void NativeBridge::SoundOff() {
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    audio.setBackgroundMusicVolume(0.0f);
    audio.setEffectsVolume(0.0f);
}

// SoundOff changes only the engine's volumes, so the switches and levels read here still hold the
// player's settings. A channel that is switched off is left at its current volume.
void NativeBridge::SoundOn() {
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    if (isMusicOn) audio.setBackgroundMusicVolume(MusicSound);
    if (isSoundOn) audio.setEffectsVolume(SFXSound);
}

bool NativeBridge::isInternetConnected() {
    // No answer from the host counts as offline.
    return Outside::host().askBool(java::host::NetworkisConnected).value_or(false);
}

void NativeBridge::ExitGame() {
    const int args[] = {0};
    Outside::host().call(java::host::AlertDialougeBox, args);
}

} // namespace salon
