package salontest;

import static salontest.JniTestDriver.check;
import static salontest.JniTestDriver.checkEquals;
import static salontest.JniTestDriver.checkNear;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.nio.file.Path;
import java.util.HashMap;
import java.util.Map;

/**
 * A host that calls lifecycle, touch, key, ad and SDK natives from its UI
 * thread while its GL thread renders: a second Java thread delivers the
 * surface and the frames, this one makes every other call. Each call must
 * run on the rendering thread, at the start of a frame, in the order made;
 * the first one is noted once. (Run under ThreadSanitizer in CI.)
 */
final class ThreadChecks {
    private static final int ROUNDS = 300;
    private static final int MENU = 82;

    private static final Map<String, Method> methods = new HashMap<>();
    private static volatile boolean launched;
    private static volatile boolean stop;
    private static volatile long frames;
    private static volatile String renderFailure;

    private ThreadChecks() {}

    static void run(String writable, String assets) {
        NativeHooks.traceStart();
        call(BuildSettings.RENDERER_CLASS, "nativeSetPaths", Path.of(writable, "data").toString(),
                assets.equals("-") ? null : assets);
        FrameHooks.useFrameClock();

        Thread gl = new Thread(ThreadChecks::render, "gl-thread");
        gl.start();
        while (!launched && renderFailure == null) Thread.onSpinWait();

        String key = null;
        for (int round = 0; round < ROUNDS; round++) {
            int id = round % 5 + 1;
            renderer("nativeTouchesBegin", id, 540f, 960f);
            renderer("nativeTouchesMove", new int[] {id}, new float[] {600f}, new float[] {900f});
            renderer("nativeTouchesEnd", id, 540f, 960f);
            renderer("nativeKeyEvent", MENU, true);
            renderer("nativeOnPause");
            renderer("nativeOnResume");
            host("soundOff");
            host("soundOn");
            host("rewardAdShowFailed");
            call(BuildSettings.ADS_REWARDED_CLASS, "PelloraOnRewardAdFailedToLoad");
            key = (String) host("applovinIdSet");
            if (round % 50 == 0) Thread.yield();
        }
        stop = true;
        try {
            gl.join();
        } catch (InterruptedException e) {
            check("the GL thread was interrupted", false);
        }
        // The host's GL thread ends and this thread delivers the next surface (as
        // after the view was made anew): the engine is handed over, and what the
        // checks below read was written before the hand-over.
        renderer("nativeInit", 1080, 1920);

        checkEquals("the GL thread rendered without trouble", null, renderFailure);
        check("frames ran while the calls came (" + frames + ")", frames > 2);
        checkEquals("an SDK string is answered at once from any thread", BuildSettings.APPLOVIN_SDK_KEY, key);
        checkEquals("every touch began", ROUNDS, FrameHooks.heard("began"));
        checkEquals("every touch moved after it began", ROUNDS, FrameHooks.heard("moved"));
        checkEquals("every touch ended", ROUNDS, FrameHooks.heard("ended"));
        checkEquals("no finger is left down: each end came after its begin", 0, FrameHooks.activeTouches());
        checkEquals("every key press arrived", ROUNDS, FrameHooks.heard("pressed:" + FrameHooks.keyCode("MENU")));
        checkEquals("all of it on the GL thread", 0, FrameHooks.heardElsewhere());
        check("each pause came before its resume: the game runs", !FrameHooks.directorPaused());
        checkNear("each sound off came before its sound on", 0.1, NativeHooks.musicVolume(), 1e-6);
        checkEquals("every host call ran", ROUNDS, NativeHooks.traceCount("native", "method", "rewardAdShowFailed"));
        checkEquals("every SDK call ran", ROUNDS,
                NativeHooks.traceCount("native", "method", "PelloraOnRewardAdFailedToLoad"));
        checkEquals("every string call ran too", ROUNDS, NativeHooks.traceCount("native", "method", "applovinIdSet"));
        checkEquals("the first call from the other thread is noted once", 1,
                NativeHooks.traceCount("jni.thread", "method", "nativeTouchesBegin"));
        checkEquals("and nothing else is", 1, NativeHooks.traceCount("jni.thread", null, null));
        checkEquals("nothing was dropped", 0, NativeHooks.traceCount("jni.skip", null, null));
    }

    /** The host's GL thread: the surface, then frames on a clock of its own until told to stop. */
    private static void render() {
        try {
            double clock = 100;
            FrameHooks.setFrameClock(clock);
            renderer("nativeInit", 1080, 1920);
            FrameHooks.installProbes();
            launched = true;
            while (!stop) {
                clock += 1.0 / 60;
                FrameHooks.setFrameClock(clock);
                if (!Boolean.TRUE.equals(renderer("nativeRender"))) throw new IllegalStateException("the game ended");
                frames++;
            }
            // Everything the other thread sent before `stop` runs in this frame.
            clock += 1.0 / 60;
            FrameHooks.setFrameClock(clock);
            renderer("nativeRender");
        } catch (RuntimeException e) {
            renderFailure = e.toString();
            launched = true;
        }
    }

    private static Object renderer(String name, Object... args) {
        return call(BuildSettings.RENDERER_CLASS, name, args);
    }

    private static Object host(String name) {
        return call(BuildSettings.HOST_CLASS, name);
    }

    private static Object call(String className, String name, Object... args) {
        try {
            Method method;
            synchronized (methods) {
                method = methods.get(className + "." + name);
                if (method == null) {
                    for (Method m : Class.forName(className).getMethods())
                        if (m.getName().equals(name)) method = m;
                    if (method == null) throw new IllegalStateException(className + " has no " + name);
                    methods.put(className + "." + name, method);
                }
            }
            return method.invoke(null, args);
        } catch (InvocationTargetException e) {
            throw new IllegalStateException(name + " threw " + e.getCause());
        } catch (ReflectiveOperationException e) {
            throw new IllegalStateException(name + " cannot be called: " + e);
        }
    }
}
