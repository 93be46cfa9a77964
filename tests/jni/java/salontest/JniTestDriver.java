package salontest;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Objects;

/**
 * Loads the game's JNI library into this VM and exercises it from the Java
 * side: the static-method channels against stand-ins of the host activity and
 * the ad SDK, the analytics class, every exported native with hostile
 * arguments, calls from native threads, and what the natives changed in the
 * game; or, in mode "frame", the frame loop of the host's GL view renderer;
 * or, in mode "threads", natives called from a thread other than the one
 * that renders.
 * Arguments: mode ("full", "noads" when the ad SDK's classes are absent,
 * "frame" or "threads"), the library, the test hooks library, a fresh writable folder and
 * the asset folder ("-" when there is none).
 * Prints one line per failed check and exits 1 if any failed.
 */
public final class JniTestDriver {
    /** The clock the game sees once loading has been checked: 2027-03-05 10:00:00 UTC. */
    private static final long NOW_MS = 1_804_240_800_000L;
    private static final int NOW_S = (int) (NOW_MS / 1000);

    private static int checks;
    private static final List<String> failures = new ArrayList<>();

    private JniTestDriver() {}

    public static void main(String[] args) {
        String mode = args[0];
        System.load(args[1]);
        System.load(args[2]);
        NativeHooks.setWritablePath(args[3]);

        check("the entry point created the application at load", NativeHooks.applicationExists());
        checkNear("the library runs on the machine's clock", System.currentTimeMillis(), NativeHooks.clockMillis(),
                60_000);
        NativeHooks.setFixedClock(NOW_MS);
        if (mode.equals("noads")) {
            missingAdsClasses();
        } else if (mode.equals("frame")) {
            FrameLoopChecks.run(args[3], args[4]);
        } else if (mode.equals("threads")) {
            ThreadChecks.run(args[3], args[4]);
        } else {
            skipsAreNotedOnce();
            voidCalls();
            boolCalls();
            stringCalls();
            otherThreads();
            analytics();
            nativesTakeAnyArguments();
            nativeStrings();
            bannerTaps();
            bannerScale();
            appOpenGate();
            soundAndFullScreenAds();
            rewardedAds();
        }

        for (String failure : failures) System.out.println("FAIL: " + failure);
        System.out.println((failures.isEmpty() ? "PASS" : "FAILED") + ": " + (checks - failures.size()) + " of "
                + checks + " checks passed (" + mode + ")");
        System.exit(failures.isEmpty() ? 0 : 1);
    }

    // ---- checks ----

    static void check(String what, boolean ok) {
        checks++;
        if (!ok) failures.add(what);
    }

    static void checkEquals(String what, Object expected, Object actual) {
        checks++;
        if (!Objects.equals(expected, actual)) failures.add(what + ": expected <" + expected + "> but was <" + actual + ">");
    }

    static void checkNear(String what, double expected, double actual, double tolerance) {
        checks++;
        if (!(Math.abs(expected - actual) <= tolerance))
            failures.add(what + ": expected " + expected + " +- " + tolerance + " but was " + actual);
    }

    private static List<String> calls(String... expected) {
        return Arrays.asList(expected);
    }

    private static int[] ints(int... values) {
        return values;
    }

    // ---- the channels ----

    private record VoidCase(String what, String target, String method, String signature, int[] args, int expected,
            List<String> recorded) {}

    private static void voidCalls() {
        final int min = Integer.MIN_VALUE, max = Integer.MAX_VALUE;
        VoidCase[] cases = {
            new VoidCase("void call with one int", "host", "AlertDialougeBox", "(I)V", ints(0), 1,
                    calls("host.AlertDialougeBox(0)")),
            new VoidCase("four ints at the int range's ends", "host", "fourInts", "(IIII)V", ints(min, -1, 0, max), 1,
                    calls("host.fourInts(-2147483648,-1,0,2147483647)")),
            new VoidCase("no arguments", "host", "showAdIfAvailable", "()V", ints(), 1,
                    calls("host.showAdIfAvailable()")),
            new VoidCase("ad SDK icon rectangle", "ads", "showIconAd", "(IIII)V", ints(877, 89, 168, 168), 1,
                    calls("ads.showIconAd(877,89,168,168)")),
            new VoidCase("ad SDK rectangle banner", "ads", "showRectangleBanner", "(I)V", ints(1), 1,
                    calls("ads.showRectangleBanner(1)")),
            new VoidCase("missing method", "host", "noSuchMethod", "()V", ints(), 0, calls()),
            new VoidCase("method of the other class", "host", "bannerAdTop", "()V", ints(), 0, calls()),
            new VoidCase("existing name, fewer parameters", "host", "AlertDialougeBox", "()V", ints(), 0, calls()),
            new VoidCase("existing name, more parameters", "host", "AlertDialougeBox", "(II)V", ints(1, 2), 0,
                    calls()),
            new VoidCase("signature promises more ints than given", "host", "AlertDialougeBox", "(I)V", ints(), 0,
                    calls()),
            new VoidCase("more ints given than the signature takes", "host", "AlertDialougeBox", "(I)V", ints(1, 2),
                    0, calls()),
            new VoidCase("a long parameter cannot be fed ints", "host", "takesLong", "(J)V", ints(5), 0, calls()),
            new VoidCase("real method takes a long", "host", "takesLong", "(I)V", ints(5), 0, calls()),
            new VoidCase("unterminated signature", "host", "AlertDialougeBox", "(I", ints(1), 0, calls()),
            new VoidCase("non-void return", "host", "AlertDialougeBox", "(I)Z", ints(1), 0, calls()),
            new VoidCase("garbage signature", "host", "AlertDialougeBox", "((I))V", ints(1), 0, calls()),
            new VoidCase("instance method", "host", "instanceOnly", "()V", ints(), 0, calls()),
            new VoidCase("empty name", "host", "", "()V", ints(), 0, calls()),
            new VoidCase("name cut short by NUL must not reach the real method", "host", "AlertDialougeBox\0x",
                    "(I)V", ints(1), 0, calls()),
            new VoidCase("non-ASCII name", "host", "AlertDialougeB\u00f6x", "(I)V", ints(1), 0, calls()),
            new VoidCase("throwing method is called, its exception cleared", "host", "throwingVoid", "()V", ints(), 0,
                    calls("host.throwingVoid()")),
            new VoidCase("the channel still works after a throw", "host", "AlertDialougeBox", "(I)V", ints(3), 1,
                    calls("host.AlertDialougeBox(3)")),
        };
        Recorder.take();
        for (VoidCase c : cases) {
            // Twice: the second call is answered from the method cache.
            for (int round = 1; round <= 2; round++) {
                int result = NativeHooks.callVoid(c.target, c.method, c.signature, c.args);
                checkEquals("callVoid " + c.what + " (round " + round + ")", c.expected, result);
                checkEquals("Java calls of callVoid " + c.what + " (round " + round + ")", c.recorded, Recorder.take());
            }
        }
    }

    private static void boolCalls() {
        Recorder.take();
        Recorder.answer("host.NetworkisConnected", true);
        checkEquals("NetworkisConnected answering true", 1, NativeHooks.callBool("host", "NetworkisConnected", "()Z"));
        Recorder.answer("host.NetworkisConnected", false);
        checkEquals("NetworkisConnected answering false", 0, NativeHooks.callBool("host", "NetworkisConnected", "()Z"));
        checkEquals("both bool calls reached Java",
                calls("host.NetworkisConnected()", "host.NetworkisConnected()"), Recorder.take());

        String[][] skipped = {
            {"missing method", "noSuchMethod", "()Z"},
            {"bool call with arguments in the signature", "NetworkisConnected", "(I)Z"},
            {"bool call of a method returning int", "returnsInt", "()Z"},
            {"bool call with an int signature", "returnsInt", "()I"},
            {"bool call of a void method", "showAdIfAvailable", "()V"},
        };
        for (String[] c : skipped) {
            checkEquals("callBool " + c[0], -1, NativeHooks.callBool("host", c[1], c[2]));
        }
        checkEquals("skipped bool calls reached no Java method", calls(), Recorder.take());

        checkEquals("callBool of a throwing method", -1, NativeHooks.callBool("host", "throwingBool", "()Z"));
        checkEquals("the throwing bool method was called", calls("host.throwingBool()"), Recorder.take());
    }

    private static void stringCalls() {
        String bmp = "H\u00f6he \u2713";
        String astral = "clef \ud834\udd1e";
        String[][] answers = {
            {"decimal", "150", "150"},
            {"empty", "", ""},
            {"YES", "YES", "YES"},
            {"non-ASCII", bmp, bmp},
            {"outside the BMP", astral, astral},
            {"embedded NUL", "a\0b", "a\0b"},
            {"lone surrogate becomes U+FFFD", "\ud800x", "\ufffdx"},
            {"long text", "7".repeat(200_000), "7".repeat(200_000)},
        };
        Recorder.take();
        for (String[] c : answers) {
            Recorder.answer("ads.bannerHeight", c[1]);
            checkEquals("callString answer " + c[0], c[2],
                    NativeHooks.callString("ads", "bannerHeight", "()Ljava/lang/String;"));
        }
        Recorder.answer("ads.bannerHeight", null);
        checkEquals("callString of a method answering null", null,
                NativeHooks.callString("ads", "bannerHeight", "()Ljava/lang/String;"));
        checkEquals("every string call reached Java", answers.length + 1, Recorder.take().size());

        String[][] skipped = {
            {"missing method", "noSuchMethod", "()Ljava/lang/String;"},
            {"Object return asked as String", "returnsObject", "()Ljava/lang/String;"},
            {"Object signature", "returnsObject", "()Ljava/lang/Object;"},
            {"string call with arguments", "echo", "(I)Ljava/lang/String;"},
        };
        for (String[] c : skipped) {
            checkEquals("callString " + c[0], null, NativeHooks.callString("host", c[1], c[2]));
        }
        checkEquals("skipped string calls reached no Java method", calls(), Recorder.take());
        checkEquals("callString of a throwing method", null,
                NativeHooks.callString("host", "throwingString", "()Ljava/lang/String;"));
        checkEquals("the throwing string method was called", calls("host.throwingString()"), Recorder.take());
    }

    private static void skipsAreNotedOnce() {
        NativeHooks.traceStart();
        for (int i = 0; i < 3; i++) {
            NativeHooks.callVoid("host", "neverThere", "()V", ints());
            NativeHooks.callVoid("host", "throwingVoid", "()V", ints());
        }
        checkEquals("a missing method is noted once", 1, NativeHooks.traceCount("jni.skip", "method", "neverThere"));
        checkEquals("a throwing method is noted once", 1, NativeHooks.traceCount("jni.skip", "method", "throwingVoid"));
        Recorder.take();
    }

    // ---- threads ----

    private static void otherThreads() {
        check("premise: FindClass on a bare native thread cannot see the host classes",
                !NativeHooks.findClassOnNativeThread(BuildSettings.HOST_CLASS_PATH));

        Recorder.take();
        checkEquals("void call from a native thread", 1,
                NativeHooks.callVoidOnNativeThread("host", "AlertDialougeBox", "(I)V", ints(42)));
        checkEquals("the native thread's call reached Java", calls("host.AlertDialougeBox(42)"), Recorder.take());
        checkEquals("the native thread was attached under the library's name", "salon-native", Recorder.lastThread());

        Recorder.answer("ads.bannerHeight", "77");
        checkEquals("string call from a native thread", "77",
                NativeHooks.callStringOnNativeThread("ads", "bannerHeight", "()Ljava/lang/String;"));
        checkEquals("throwing method from a native thread", 0,
                NativeHooks.callVoidOnNativeThread("host", "throwingVoid", "()V", ints()));
        checkEquals("missing method from a native thread", 0,
                NativeHooks.callVoidOnNativeThread("host", "noSuchMethod", "()V", ints()));
        checkEquals("analytics from a native thread", 1, NativeHooks.analyticsEventOnNativeThread("FromThread"));
        Recorder.take();

        boolean stillAttached = Thread.getAllStackTraces().keySet().stream()
                .anyMatch(t -> t.getName().equals("salon-native"));
        check("native threads are detached when they end", !stillAttached);

        int[] result = {0};
        Thread java = new Thread(() -> {
            result[0] = NativeHooks.callVoid("host", "AlertDialougeBox", "(I)V", ints(9));
            NativeHooks.syncPoint();
        }, "java-worker");
        java.start();
        try {
            java.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        NativeHooks.syncPoint();
        checkEquals("void call from another Java thread", 1, result[0]);
        checkEquals("the Java thread's call reached Java", calls("host.AlertDialougeBox(9)"), Recorder.take());
    }

    // ---- analytics ----

    private static void analytics() {
        Recorder.take();
        checkEquals("analytics initialize", 1, NativeHooks.analyticsInitialize());
        checkEquals("analytics screen", 1, NativeHooks.analyticsScreen("HairSpa", "HairSpa"));
        checkEquals("analytics event", 1, NativeHooks.analyticsEvent("HairSpaStart"));
        checkEquals("analytics event, any text", 1, NativeHooks.analyticsEvent("\u00e9v\u00e9nement \ud834\udd1e"));
        checkEquals("analytics calls reached Java",
                calls("analytics.initialize()", "analytics.setCurrentScreen(HairSpa,HairSpa)",
                        "analytics.logEvent(HairSpaStart)", "analytics.logEvent(\u00e9v\u00e9nement \ud834\udd1e)"),
                Recorder.take());

        Recorder.answer("analytics.throw", true);
        checkEquals("throwing analytics screen", 1, NativeHooks.analyticsScreen("A", "B"));
        checkEquals("throwing analytics event", 1, NativeHooks.analyticsEvent("C"));
        checkEquals("throwing analytics initialize", 1, NativeHooks.analyticsInitialize());
        Recorder.answer("analytics.throw", null);
        checkEquals("throwing analytics methods were still called",
                calls("analytics.setCurrentScreen(A,B)", "analytics.logEvent(C)", "analytics.initialize()"),
                Recorder.take());
    }

    // ---- the exported natives ----

    private static final float[] HOSTILE_FLOATS = {
        0f, -0f, 4f, -1f, 0.5f, Float.NaN, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY, Float.MAX_VALUE,
        -Float.MAX_VALUE, Float.MIN_VALUE, 1e30f,
    };
    private static final int[] HOSTILE_INTS = {Integer.MIN_VALUE, -1, 0, 3, Integer.MAX_VALUE};

    /** Calls a native of `className`; a Java exception out of it is a failure. */
    private static Object callNative(String className, String name, Class<?>[] types, Object... args) {
        checks++;
        try {
            Method method = Class.forName(className).getMethod(name, types);
            return method.invoke(null, args);
        } catch (InvocationTargetException e) {
            failures.add(name + Arrays.toString(args) + " threw " + e.getCause());
        } catch (ReflectiveOperationException | LinkageError e) {
            failures.add(name + " cannot be called: " + e);
        }
        return null;
    }

    private static Object host(String name, Object... args) {
        Class<?>[] types = new Class<?>[args.length];
        for (int i = 0; i < args.length; i++) types[i] = args[i] instanceof Integer ? int.class : float.class;
        return callNative(BuildSettings.HOST_CLASS, name, types, args);
    }

    private static void rewarded(String name) {
        callNative(BuildSettings.ADS_REWARDED_CLASS, name, new Class<?>[0]);
    }

    private static final String[] KIND_NATIVES = {"admobAdReceive", "adViewWillPresentScreen", "adViewDidDismissScreen"};
    private static final String[] PLAIN_NATIVES = {
        "soundOn", "soundOff", "bannerAdScaleFaild", "rewardAdShowDone", "rewardAdShowFailed", "fulladCloseAnroid",
        "oppenAdAnroid", "openadCloseAnroid", "applovinBannerClick",
    };
    private static final String[] STRING_NATIVES = {
        "applovinIdSet", "ironSourceIdSet", "firebaseid", "firebasename", "firebasetype",
    };
    private static final String[] REWARDED_NATIVES = {
        "PelloraOnRewardADLoaded", "PelloraOnRewardAdFailedToLoad", "PelloraOnUserEarnedReward",
    };

    /** Every native reaches its own game callback once per call, whatever the arguments. */
    private static void nativesTakeAnyArguments() {
        NativeHooks.traceStart();
        for (String name : KIND_NATIVES) {
            for (float kind : HOSTILE_FLOATS) host(name, kind);
            checkEquals(name + " forwarded each hostile kind", HOSTILE_FLOATS.length,
                    NativeHooks.traceCount("native", "method", name));
        }
        int heights = 0;
        for (int kind : HOSTILE_INTS) {
            for (float height : HOSTILE_FLOATS) {
                host("bannerAdScaleGet", kind, height);
                heights++;
            }
        }
        checkEquals("bannerAdScaleGet forwarded every kind and height", heights,
                NativeHooks.traceCount("native", "method", "bannerAdScaleGet"));
        for (String name : PLAIN_NATIVES) {
            host(name);
            checkEquals(name + " forwarded", 1, NativeHooks.traceCount("native", "method", name));
        }
        for (String name : STRING_NATIVES) {
            host(name);
            checkEquals(name + " forwarded", 1, NativeHooks.traceCount("native", "method", name));
        }
        for (String name : REWARDED_NATIVES) {
            rewarded(name);
            checkEquals(name + " forwarded", 1, NativeHooks.traceCount("native", "method", name));
        }
        float scale = NativeHooks.storeFloat("AdScale");
        check("AdScale stays a usable factor after hostile banner heights (" + scale + ")", scale > 0f && scale <= 1f);
        checkEquals("unknown ad kinds sent nothing to Java but the open-ad probe", calls(),
                Recorder.take().stream().filter(c -> !c.equals("host.NetworkisConnected()")).toList());
    }

    private static void nativeStrings() {
        checkEquals("applovinIdSet", BuildSettings.APPLOVIN_SDK_KEY, host("applovinIdSet"));
        checkEquals("ironSourceIdSet", BuildSettings.IRONSOURCE_APP_KEY, host("ironSourceIdSet"));
        for (String name : new String[] {"firebaseid", "firebasename", "firebasetype"}) {
            checkEquals(name + " is a new empty string", "", host(name));
        }
        check("each call returns a new string", host("applovinIdSet") != host("applovinIdSet"));
    }

    // ---- what the natives do to the game ----

    private static void bannerTaps() {
        NativeHooks.setGameState("isAdmobEnable", 1);
        NativeHooks.setGameState("TapBannerAds", 0);
        NativeHooks.setGameState("IsAdsPlay", 0);
        Recorder.take();

        host("adViewWillPresentScreen", 1f);
        check("a banner tap marks the player as sent out", NativeHooks.gameState("IsAdsPlay") == 1);
        for (float kind : HOSTILE_FLOATS) host("adViewWillPresentScreen", kind);
        host("adViewWillPresentScreen", 1f);
        checkEquals("two taps (unknown kinds between them count for nothing)", 2.0,
                NativeHooks.gameState("TapBannerAds"));
        checkEquals("two taps send nothing to the host", calls(), Recorder.take());

        host("adViewWillPresentScreen", 1f);
        checkEquals("the third tap hides the AdMob banner", calls("host.hideBannerAd()"), Recorder.take());
        checkEquals("the third tap resets the counter", 0.0, NativeHooks.gameState("TapBannerAds"));
        checkEquals("the third tap disables AdMob", 0.0, NativeHooks.gameState("isAdmobEnable"));
        check("the disabled state is stored", !NativeHooks.storeBool("isAdmobEnable"));
        checkEquals("the disable period is stored", "180000", NativeHooks.storeString("nextAdmobSeconds"));
        checkEquals("the disable deadline is stored", Long.toString(NOW_MS + 180000),
                NativeHooks.storeString("nextAdmobTime"));

        host("admobAdReceive", 1f);
        checkEquals("an AdMob banner during the disable period is swapped for AppLovin's",
                calls("host.hideBannerAd()", "host.displayAppLovinBennerAd()"), Recorder.take());
        host("adViewDidDismissScreen", 1f);
        checkEquals("dismissing during the disable period shows AppLovin's banner",
                calls("host.displayAppLovinBennerAd()"), Recorder.take());
        checkEquals("AdScale is 1 while AppLovin's banner shows", 1.0f, NativeHooks.storeFloat("AdScale"));
    }

    private static void bannerScale() {
        NativeHooks.setGameState("isAdmobEnable", 1);
        NativeHooks.setGameState("CurscreenSize.height", 1000);

        host("bannerAdScaleGet", 1, 100f);
        host("admobAdReceive", 1f);
        checkNear("a loaded banner squeezes by the reported height", 0.9, NativeHooks.storeFloat("AdScale"), 1e-6);

        host("bannerAdScaleGet", 2, 200f);
        checkNear("a size report of another kind squeezes at once", 0.8, NativeHooks.storeFloat("AdScale"), 1e-6);

        for (float height : HOSTILE_FLOATS) {
            host("bannerAdScaleGet", 2, height);
            float scale = NativeHooks.storeFloat("AdScale");
            check("a size report of " + height + " leaves a usable factor (" + scale + ")", scale > 0f && scale <= 1f);
            host("bannerAdScaleGet", 1, height);
            host("admobAdReceive", 1f);
            scale = NativeHooks.storeFloat("AdScale");
            check("a banner of height " + height + " leaves a usable factor (" + scale + ")", scale > 0f && scale <= 1f);
        }

        host("bannerAdScaleFaild");
        checkEquals("a failed banner puts the factor back to 1", 1.0f, NativeHooks.storeFloat("AdScale"));
        host("bannerAdScaleFaild");
        checkEquals("a second failure keeps 1", 1.0f, NativeHooks.storeFloat("AdScale"));
        Recorder.take();
    }

    private static void appOpenGate() {
        NativeHooks.setStoreInt("OpenAdCounter", 0);
        NativeHooks.setGameState("IsAdsPlay", 0);
        Recorder.take();

        Recorder.answer("host.NetworkisConnected", false);
        host("oppenAdAnroid");
        check("no network, no app-open ad", !Recorder.take().contains("host.showAdIfAvailable()"));

        Recorder.answer("host.NetworkisConnected", true);
        host("oppenAdAnroid");
        checkEquals("network and a long gap show the app-open ad",
                calls("host.NetworkisConnected()", "host.showAdIfAvailable()"), Recorder.take());

        host("applovinBannerClick");
        checkEquals("a banner click marks the player as sent out", 1.0, NativeHooks.gameState("IsAdsPlay"));
        host("oppenAdAnroid");
        check("coming back from the banner click shows no app-open ad",
                !Recorder.take().contains("host.showAdIfAvailable()"));
        checkEquals("the gate clears the mark", 0.0, NativeHooks.gameState("IsAdsPlay"));
        host("oppenAdAnroid");
        check("the return after that shows the ad again", Recorder.take().contains("host.showAdIfAvailable()"));

        host("openadCloseAnroid");
        checkEquals("closing the app-open ad stores the time", NOW_S, NativeHooks.storeInt("OpenAdCounter"));
        host("oppenAdAnroid");
        check("right after a close the gap is too short", !Recorder.take().contains("host.showAdIfAvailable()"));
        Recorder.answer("host.NetworkisConnected", null);
    }

    private static void soundAndFullScreenAds() {
        NativeHooks.setGameState("isMusicOn", 1);
        NativeHooks.setGameState("isSoundOn", 1);
        NativeHooks.setGameState("MusicSound", 0.25);
        NativeHooks.setGameState("SFXSound", 0.5);

        host("adViewWillPresentScreen", 2f);
        checkEquals("an interstitial mutes the music", 0.0f, NativeHooks.musicVolume());
        checkEquals("an interstitial mutes the effects", 0.0f, NativeHooks.effectsVolume());

        host("fulladCloseAnroid");
        checkNear("closing it restores the music", 0.25, NativeHooks.musicVolume(), 1e-6);
        checkNear("closing it restores the effects", 0.5, NativeHooks.effectsVolume(), 1e-6);
        checkEquals("closing it stores the time", NOW_S, NativeHooks.storeInt("AdCounter"));

        host("soundOff");
        checkEquals("soundOff mutes the music", 0.0f, NativeHooks.musicVolume());
        checkEquals("soundOff mutes the effects", 0.0f, NativeHooks.effectsVolume());
        NativeHooks.setGameState("isMusicOn", 0);
        host("soundOn");
        checkEquals("soundOn leaves switched-off music silent", 0.0f, NativeHooks.musicVolume());
        checkNear("soundOn restores the effects", 0.5, NativeHooks.effectsVolume(), 1e-6);
        NativeHooks.setGameState("isMusicOn", 1);
    }

    private static void rewardedAds() {
        NativeHooks.setStoreBool("IsVideoComplated", false);
        host("rewardAdShowFailed");
        check("a failed video is not a watched one", !NativeHooks.storeBool("IsVideoComplated"));
        host("rewardAdShowDone");
        check("a finished video is stored", NativeHooks.storeBool("IsVideoComplated"));

        NativeHooks.setGameState("LockManage", 0);
        rewarded("PelloraOnRewardAdFailedToLoad");
        rewarded("PelloraOnUserEarnedReward");
        checkEquals("no loaded report, no lock badges", 0.0, NativeHooks.gameState("LockManage"));
        rewarded("PelloraOnRewardADLoaded");
        checkEquals("a loaded report with no listener still sets LockManage", 1.0, NativeHooks.gameState("LockManage"));
    }

    // ---- the ad SDK absent ----

    private static void missingAdsClasses() {
        check("premise: the ad SDK's bridge class is absent", !classPresent(BuildSettings.ADS_BRIDGE_CLASS));
        Recorder.take();
        checkEquals("void call to the absent ad SDK is skipped", 0,
                NativeHooks.callVoid("ads", "bannerAdTop", "()V", ints()));
        checkEquals("string query of the absent ad SDK answers nothing", null,
                NativeHooks.callString("ads", "bannerHeight", "()Ljava/lang/String;"));
        checkEquals("the host still answers", 1, NativeHooks.callVoid("host", "AlertDialougeBox", "(I)V", ints(0)));
        checkEquals("only the host call reached Java", calls("host.AlertDialougeBox(0)"), Recorder.take());
        NativeHooks.traceStart();
        host("admobAdReceive", 1f);
        checkEquals("the host's natives still work", 1, NativeHooks.traceCount("native", "method", "admobAdReceive"));
    }

    private static boolean classPresent(String name) {
        try {
            Class.forName(name);
            return true;
        } catch (ClassNotFoundException | LinkageError e) {
            return false;
        }
    }
}
