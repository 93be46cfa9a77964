// Every Java method the library meets across JNI, in one table: the static
// methods the game calls on the host activity, the ad SDK's bridge class and
// the analytics class, and the native methods the library exports to the host
// activity, the host's GL view renderer and the ad SDK's rewarded-ad class.
//
// The bridge names an entry of this table at each call, so it can call
// nothing that is not listed; the JNI library's exported symbols are checked
// against the natives (tests/jni), and the contract a host project must meet
// (docs/android.md) is printed from it by `salon_jni_methods`.
#pragma once

#include <array>
#include <string_view>

namespace salon::java {

// The Java class a method belongs to; each class path is a build setting.
enum class JavaClass { HostActivity, HostRenderer, AdsBridge, AdsRewarded, Analytics };

// Describes one method the way JNI looks it up: the owner selects the class, then name and
// signature together select the method. The views own no text, so an entry must be built from
// strings that outlive it, as the literals in this table do.
struct JavaMethod {
    JavaClass owner;
    // JNI matches this exactly, including case, so an unusual spelling such as "AlertDialougeBox"
    // has to stay the same on the Java side and here.
    std::string_view name;
    // Argument types stand inside the parentheses and the result after them: "(IF)V" takes an int
    // and a float and returns nothing. A descriptor that differs from the Java method makes the
    // lookup fail even when the name is right.
    std::string_view signature;   // JNI descriptor, "(I)V"
    // JNI takes no part in reading this text, so a change to the signature has to be repeated here
    // by hand.
    std::string_view declaration; // the Java declaration, for people
};

// --- static methods the library calls --------------------------------------

namespace host {
// The only host entry with a result: Z is a Java boolean, so it needs a call that returns a value.
inline constexpr JavaMethod NetworkisConnected{JavaClass::HostActivity, "NetworkisConnected", "()Z",
                                               "public static boolean NetworkisConnected()"};
// The only host entry with an argument; the caller has to supply exactly one int to match the I.
inline constexpr JavaMethod AlertDialougeBox{JavaClass::HostActivity, "AlertDialougeBox", "(I)V",
                                             "public static void AlertDialougeBox(int kind)"};
// Requested by AdSponsor::RateGame. The void result means the game does not learn from the call
// whether a popup appeared.
inline constexpr JavaMethod Review_Popup{JavaClass::HostActivity, "Review_Popup", "()V",
                                         "public static void Review_Popup()"};
// AdSponsor::AppOpenMethod sends this without any condition, unlike showAdIfAvailable, which
// AdNetwork::ShowOpenAd sends only after its checks.
inline constexpr JavaMethod AppOpenMethod{JavaClass::HostActivity, "AppOpenMethod", "()V",
                                          "public static void AppOpenMethod()"};
// The Java name ends in "Method" while the AdSponsor function that sends it does not; the lookup
// uses the name given here.
inline constexpr JavaMethod showVideoSponsorAdsMethod{JavaClass::HostActivity, "showVideoSponsorAdsMethod",
                                                      "()V",
                                                      "public static void showVideoSponsorAdsMethod()"};
// Sent last when AdNetwork::IsAdmobDisableChack ends the disable period, after the AppLovin banner
// is hidden and the scene scale cleared.
inline constexpr JavaMethod showBannerAd{JavaClass::HostActivity, "showBannerAd", "()V",
                                         "public static void showBannerAd()"};
// AdNetwork sends this on the third banner tap, and again if an AdMob banner still arrives while
// AdMob is disabled; in both cases it clears the scene scale next.
inline constexpr JavaMethod hideBannerAd{JavaClass::HostActivity, "hideBannerAd", "()V",
                                         "public static void hideBannerAd()"};
// Sent from two places while AdMob is disabled: when an AdMob banner arrives and when the screen
// opened by a banner is dismissed. Both then schedule the check that later switches back.
inline constexpr JavaMethod displayAppLovinBennerAd{JavaClass::HostActivity, "displayAppLovinBennerAd", "()V",
                                                    "public static void displayAppLovinBennerAd()"};
// Has to precede showBannerAd on the switch back to AdMob, so that the host is not asked for both
// banners at once.
inline constexpr JavaMethod hideBannerAppLovin{JavaClass::HostActivity, "hideBannerAppLovin", "()V",
                                               "public static void hideBannerAppLovin()"};
// Sent when the device is online, more than SECOND_AFTER_AD has passed since the stored
// OpenAdCounter, and IsAdsPlay is false. ShowOpenAd clears IsAdsPlay either way, so one banner tap
// holds back only the next request.
inline constexpr JavaMethod showAdIfAvailable{JavaClass::HostActivity, "showAdIfAvailable", "()V",
                                              "public static void showAdIfAvailable()"};
} // namespace host

namespace ads {
// From here on the owner is AdsBridge, so these methods are looked up in a different class from
// the host entries above.
inline constexpr JavaMethod bannerAdTop{JavaClass::AdsBridge, "bannerAdTop", "()V",
                                        "public static void bannerAdTop()"};
// Not interchangeable with host::hideBannerAd, which has a similar name but belongs to the host
// activity.
inline constexpr JavaMethod hideBanner{JavaClass::AdsBridge, "hideBanner", "()V",
                                       "public static void hideBanner()"};
// The result is a Java String, so it must be converted before any arithmetic, and a String
// reference can be null. AdNetwork's own bannerHeight is a separate float, filled by
// bannerAdScaleGet.
inline constexpr JavaMethod bannerHeight{JavaClass::AdsBridge, "bannerHeight", "()Ljava/lang/String;",
                                         "public static String bannerHeight()"};
// Returns nothing, so whether an ad is loaded has to be asked separately through
// isLoadinterstitialAd.
inline constexpr JavaMethod interstitialAd{JavaClass::AdsBridge, "interstitialAd", "()V",
                                           "public static void interstitialAd()"};
// Despite the "is" in its name the result is a String, not a boolean; a "()Z" descriptor would not
// find this method.
inline constexpr JavaMethod isLoadinterstitialAd{JavaClass::AdsBridge, "isLoadinterstitialAd",
                                                 "()Ljava/lang/String;",
                                                 "public static String isLoadinterstitialAd()"};
// No outcome comes back from the call itself; the reward notifications are native methods of the
// AdsRewarded class, listed in the second table.
inline constexpr JavaMethod RewardVideoAD{JavaClass::AdsBridge, "RewardVideoAD", "()V",
                                          "public static void RewardVideoAD()"};
// The descriptor fixes only the type of the position, not its range, so an unsuitable int still
// reaches the Java side.
inline constexpr JavaMethod showRectangleBanner{JavaClass::AdsBridge, "showRectangleBanner", "(I)V",
                                                "public static void showRectangleBanner(int position)"};
// Takes no position, so the caller need not remember the one it passed to showRectangleBanner.
inline constexpr JavaMethod rectangleBannerHide{JavaClass::AdsBridge, "rectangleBannerHide", "()V",
                                                "public static void rectangleBannerHide()"};
// Answers with text, like isLoadinterstitialAd, so the caller has to interpret a String rather
// than test a boolean.
inline constexpr JavaMethod isIconLoaded{JavaClass::AdsBridge, "isIconLoaded", "()Ljava/lang/String;",
                                         "public static String isIconLoaded()"};
// All four arguments are ints, so JNI cannot notice a swapped pair. The order is left, top, width,
// height: 10, 20, 100, 50 means a box 100 wide and 50 high at left 10, top 20.
inline constexpr JavaMethod showIconAd{
    JavaClass::AdsBridge, "showIconAd", "(IIII)V",
    "public static void showIconAd(int left, int top, int width, int height)"};
inline constexpr JavaMethod moreApps{JavaClass::AdsBridge, "moreApps", "()V",
                                     "public static void moreApps()"};
} // namespace ads

namespace analytics {
// Analytics::start leads here; the class differs from the host and ad classes, so it is looked up
// on its own.
inline constexpr JavaMethod initialize{JavaClass::Analytics, "initialize", "()V",
                                       "public static void initialize()"};
// Two Strings in a fixed order, name before class. Analytics::setCurrentScreen passes the same
// text for both, so a swap would go unnoticed there.
inline constexpr JavaMethod setCurrentScreen{
    JavaClass::Analytics, "setCurrentScreen", "(Ljava/lang/String;Ljava/lang/String;)V",
    "public static void setCurrentScreen(String name, String screenClass)"};
// Carries the event name alone; sending parameters as well would need another descriptor and a
// matching Java method.
inline constexpr JavaMethod logEvent{JavaClass::Analytics, "logEvent", "(Ljava/lang/String;)V",
                                     "public static void logEvent(String name)"};
} // namespace analytics

// Gathers the entries above so that code can walk them all. The array takes its size from this
// list, but nothing adds an entry automatically: a method declared above and left out here still
// compiles, yet is absent from whatever iterates the array. The copies share the literals' text
// with the named entries.
inline constexpr std::array kCalledMethods{
    host::NetworkisConnected,
    host::AlertDialougeBox,
    host::Review_Popup,
    host::AppOpenMethod,
    host::showVideoSponsorAdsMethod,
    host::showBannerAd,
    host::hideBannerAd,
    host::displayAppLovinBennerAd,
    host::hideBannerAppLovin,
    host::showAdIfAvailable,
    ads::bannerAdTop,
    ads::hideBanner,
    ads::bannerHeight,
    ads::interstitialAd,
    ads::isLoadinterstitialAd,
    ads::RewardVideoAD,
    ads::showRectangleBanner,
    ads::rectangleBannerHide,
    ads::isIconLoaded,
    ads::showIconAd,
    ads::moreApps,
    analytics::initialize,
    analytics::setCurrentScreen,
    analytics::logEvent,
};

// --- native methods the library exports ------------------------------------

inline constexpr std::array kNativeMethods{
    JavaMethod{JavaClass::HostActivity, "soundOn", "()V", "public static native void soundOn()"},
    JavaMethod{JavaClass::HostActivity, "soundOff", "()V", "public static native void soundOff()"},
    JavaMethod{JavaClass::HostActivity, "admobAdReceive", "(F)V",
               "public static native void admobAdReceive(float kind)"},
    JavaMethod{JavaClass::HostActivity, "adViewWillPresentScreen", "(F)V",
               "public static native void adViewWillPresentScreen(float kind)"},
    JavaMethod{JavaClass::HostActivity, "adViewDidDismissScreen", "(F)V",
               "public static native void adViewDidDismissScreen(float kind)"},
    JavaMethod{JavaClass::HostActivity, "bannerAdScaleGet", "(IF)V",
               "public static native void bannerAdScaleGet(int kind, float height)"},
    JavaMethod{JavaClass::HostActivity, "bannerAdScaleFaild", "()V",
               "public static native void bannerAdScaleFaild()"},
    JavaMethod{JavaClass::HostActivity, "rewardAdShowDone", "()V",
               "public static native void rewardAdShowDone()"},
    JavaMethod{JavaClass::HostActivity, "rewardAdShowFailed", "()V",
               "public static native void rewardAdShowFailed()"},
    JavaMethod{JavaClass::HostActivity, "fulladCloseAnroid", "()V",
               "public static native void fulladCloseAnroid()"},
    JavaMethod{JavaClass::HostActivity, "oppenAdAnroid", "()V", "public static native void oppenAdAnroid()"},
    JavaMethod{JavaClass::HostActivity, "openadCloseAnroid", "()V",
               "public static native void openadCloseAnroid()"},
    JavaMethod{JavaClass::HostActivity, "applovinBannerClick", "()V",
               "public static native void applovinBannerClick()"},
    JavaMethod{JavaClass::HostActivity, "applovinIdSet", "()Ljava/lang/String;",
               "public static native String applovinIdSet()"},
    JavaMethod{JavaClass::HostActivity, "ironSourceIdSet", "()Ljava/lang/String;",
               "public static native String ironSourceIdSet()"},
    JavaMethod{JavaClass::HostActivity, "firebaseid", "()Ljava/lang/String;",
               "public static native String firebaseid()"},
    JavaMethod{JavaClass::HostActivity, "firebasename", "()Ljava/lang/String;",
               "public static native String firebasename()"},
    JavaMethod{JavaClass::HostActivity, "firebasetype", "()Ljava/lang/String;",
               "public static native String firebasetype()"},
    JavaMethod{JavaClass::AdsRewarded, "PelloraOnRewardADLoaded", "()V",
               "public static native void PelloraOnRewardADLoaded()"},
    JavaMethod{JavaClass::AdsRewarded, "PelloraOnRewardAdFailedToLoad", "()V",
               "public static native void PelloraOnRewardAdFailedToLoad()"},
    JavaMethod{JavaClass::AdsRewarded, "PelloraOnUserEarnedReward", "()V",
               "public static native void PelloraOnUserEarnedReward()"},
    JavaMethod{JavaClass::HostRenderer, "nativeContextAttributes", "()[I",
               "native int[] nativeContextAttributes()"},
    JavaMethod{JavaClass::HostRenderer, "nativeSetPaths", "(Ljava/lang/String;Ljava/lang/String;)V",
               "native void nativeSetPaths(String writableDir, String assetDir)"},
    JavaMethod{JavaClass::HostRenderer, "nativeInit", "(II)V",
               "native void nativeInit(int width, int height)"},
    JavaMethod{JavaClass::HostRenderer, "nativeRender", "()Z", "native boolean nativeRender()"},
    JavaMethod{JavaClass::HostRenderer, "nativeTouchesBegin", "(IFF)V",
               "native void nativeTouchesBegin(int id, float x, float y)"},
    JavaMethod{JavaClass::HostRenderer, "nativeTouchesMove", "([I[F[F)V",
               "native void nativeTouchesMove(int[] ids, float[] xs, float[] ys)"},
    JavaMethod{JavaClass::HostRenderer, "nativeTouchesEnd", "(IFF)V",
               "native void nativeTouchesEnd(int id, float x, float y)"},
    JavaMethod{JavaClass::HostRenderer, "nativeTouchesCancel", "([I[F[F)V",
               "native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys)"},
    JavaMethod{JavaClass::HostRenderer, "nativeKeyEvent", "(IZ)V",
               "native void nativeKeyEvent(int keyCode, boolean isPressed)"},
    JavaMethod{JavaClass::HostRenderer, "nativeOnPause", "()V", "native void nativeOnPause()"},
    JavaMethod{JavaClass::HostRenderer, "nativeOnResume", "()V", "native void nativeOnResume()"},
};

} // namespace salon::java
