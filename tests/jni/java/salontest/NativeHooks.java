package salontest;

/**
 * Test-only natives (libsalon_jni_test_hooks.so, linked against the library
 * under test): they reach the library's installed channels, its game state
 * and its settings store, so the driver can call what the game would call
 * and look at what the natives changed. Every hook that calls into the
 * library checks afterwards that no Java exception was left pending and
 * answers PENDING (or the text PENDING_TEXT) if one was.
 */
final class NativeHooks {
    static final int PENDING = -2;
    static final String PENDING_TEXT = "<exception left pending>";

    private NativeHooks() {}

    /** 1 when the call reached its method, 0 when it was skipped; target is "host" or "ads". */
    static native int callVoid(String target, String method, String signature, int[] args);
    /** 1 / 0 for the answer, -1 when skipped. */
    static native int callBool(String target, String method, String signature);
    /** The answer; null when skipped. */
    static native String callString(String target, String method, String signature);

    // The same from a new native thread that the VM does not know yet.
    static native int callVoidOnNativeThread(String target, String method, String signature, int[] args);
    static native String callStringOnNativeThread(String target, String method, String signature);
    static native int analyticsEventOnNativeThread(String name);
    /** Whether plain FindClass on a new native thread sees `classPath`. */
    static native boolean findClassOnNativeThread(String classPath);

    /** Orders a Java thread's work before what the thread that joined it does next, for ThreadSanitizer. */
    static native void syncPoint();

    static native int analyticsInitialize();
    static native int analyticsScreen(String name, String screenClass);
    static native int analyticsEvent(String name);

    /** Starts keeping the trace in memory (dropping what was kept). */
    static native void traceStart();
    /** Kept trace lines of `kind` whose field `field` equals `value` (any when field is null). */
    static native int traceCount(String kind, String field, String value);

    static native boolean applicationExists();
    /** The library's clock, milliseconds since the epoch. */
    static native long clockMillis();
    /** Replaces the library's clock by one that stands still at `ms`. */
    static native void setFixedClock(long ms);
    static native void setWritablePath(String path);

    static native boolean storeBool(String key);
    static native int storeInt(String key);
    static native float storeFloat(String key);
    static native String storeString(String key);
    static native void setStoreInt(String key, int value);
    static native void setStoreBool(String key, boolean value);
    static native void setStoreFloat(String key, float value);

    static native float musicVolume();
    static native float effectsVolume();

    /** A game-state variable by name ("LockManage", "TapBannerAds" ...) as a double; NaN when unknown. */
    static native double gameState(String name);
    static native void setGameState(String name, double value);
}
