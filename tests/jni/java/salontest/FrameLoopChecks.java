package salontest;

import static salontest.JniTestDriver.check;
import static salontest.JniTestDriver.checkEquals;
import static salontest.JniTestDriver.checkNear;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;

/**
 * Drives the game through the natives of the host's GL view renderer the way
 * the host's GL thread does: folders, the surface without and with a GL
 * context, frames on a hand-moved clock, touches and keys (hostile ones
 * too), pause and resume, a lost context, and the back key that ends the
 * game on its start-up screen.
 */
final class FrameLoopChecks {
    private static final String FIRST_SCENE = "LodingScreen_PortraitQuorvel";
    private static final double FRAME = 1.0 / 60.0;
    private static final double OVERHANG = (1138 * 1.6875 - 1920) / 2;
    private static final float NAN = Float.NaN;
    private static final float INF = Float.POSITIVE_INFINITY;

    private static double clock = 100.0;

    private FrameLoopChecks() {}

    static void run(String writable, String assets) {
        boolean haveAssets = !assets.equals("-");
        Path data = Path.of(writable, "data");
        NativeHooks.traceStart();
        beforeLaunch();
        checkEquals("surface attributes: RGBA8, depth 24, stencil 8, no multisampling",
                Arrays.toString(new int[] {8, 8, 8, 8, 24, 8, 0}),
                Arrays.toString((int[]) renderer("nativeContextAttributes")));

        renderer("nativeSetPaths", null, null);
        renderer("nativeSetPaths", "", "");
        renderer("nativeSetPaths", data.toString(), haveAssets ? assets : null);
        refusedPaths(data, haveAssets ? assets : null);
        FrameHooks.useFrameClock();
        FrameHooks.setFrameClock(clock);

        renderer("nativeInit", 1080, 1920);
        check("the first surface launches the game", FrameHooks.launched());
        check("without a GL context the game draws with the null renderer", !FrameHooks.drawsWithGl());
        checkEquals("the missing context is noted once", 1, NativeHooks.traceCount("render.error", null, null));
        checkEquals("the first scene runs", FIRST_SCENE, FrameHooks.runningScene());
        checkEquals("the surface size is the window", "[1080.0, 1920.0]", Arrays.toString(FrameHooks.frameSize()));
        check("the settings store lives in the writable folder", Files.exists(data.resolve("UserDefault.xml")));
        if (haveAssets) {
            checkEquals("the start-up pictures come from the asset folder", 0,
                    NativeHooks.traceCount("asset.missing", null, null));
        }

        frameDeltas();
        touches();
        keysThatDoNotEnd();
        pauseAndResume();
        glSurfaces(haveAssets);
        backEndsTheGame();
    }

    /** A folder with a NUL or a lone surrogate would name another folder: it is refused and the last one kept. */
    private static void refusedPaths(Path data, String assets) {
        String writable = FrameHooks.writablePath();
        String searched = FrameHooks.firstSearchPath();
        checkEquals("the writable folder is set", data + "/", writable);
        String[][] cases = {
            {"a NUL in the writable folder", data + "\0/../elsewhere", null},
            {"a NUL at the end of the asset folder", null, "/tmp/assets\0"},
            {"a lone high surrogate", data + "/\uD83D", null},
            {"a lone low surrogate in the asset folder", null, "/tmp/\uDE00x"},
            {"a reversed pair in both", "/tmp/\uDE00\uD83D", "/tmp/\uDE00\uD83D"},
        };
        int refusals = 0;
        for (String[] c : cases) {
            renderer("nativeSetPaths", c[1], c[2]);
            refusals += (c[1] != null ? 1 : 0) + (c[2] != null ? 1 : 0);
            checkEquals(c[0] + ": the writable folder is kept", writable, FrameHooks.writablePath());
            checkEquals(c[0] + ": the asset folder is kept", searched, FrameHooks.firstSearchPath());
            checkEquals(c[0] + ": each refusal is traced", refusals, NativeHooks.traceCount("jni.path", null, null));
        }
        checkEquals("a NUL is named as the reason", 2,
                NativeHooks.traceCount("jni.path", "reason", "the writable folder has a NUL; the previous folder is kept")
                        + NativeHooks.traceCount("jni.path", "reason", "the assets folder has a NUL; the previous folder is kept"));
        // A pair outside the BMP is an ordinary folder name.
        String emoji = data.resolve("\uD83D\uDE00").toString();
        renderer("nativeSetPaths", emoji, null);
        checkEquals("a surrogate pair names its folder", emoji + "/", FrameHooks.writablePath());
        renderer("nativeSetPaths", data.toString(), assets);
        checkEquals("and the folder can be set back", writable, FrameHooks.writablePath());
    }

    private static Object renderer(String name, Object... args) {
        return call(BuildSettings.RENDERER_CLASS, name, args);
    }

    /** Calls the static method `name` of `className`; a Java exception out of it is a failure. */
    private static Object call(String className, String name, Object... args) {
        try {
            for (Method m : Class.forName(className).getMethods()) {
                if (m.getName().equals(name)) return m.invoke(null, args);
            }
            check("the renderer has a native " + name, false);
        } catch (InvocationTargetException e) {
            check(name + Arrays.toString(args) + " threw " + e.getCause(), false);
        } catch (ReflectiveOperationException | LinkageError e) {
            check(name + " cannot be called: " + e, false);
        }
        return null;
    }

    private static boolean render() {
        Object running = renderer("nativeRender");
        return running instanceof Boolean && (Boolean) running;
    }

    private static void beforeLaunch() {
        renderer("nativeTouchesBegin", 1, 10f, 10f);
        renderer("nativeKeyEvent", 4, false);
        renderer("nativeOnPause");
        renderer("nativeOnResume");
        check("before the surface a frame keeps the game alive", render());
        check("nothing launches before the surface", !FrameHooks.launched());
        checkEquals("no frame runs before the surface", 0L, FrameHooks.totalFrames());
    }

    private record Delta(String what, double clockAt, double step) {}

    /** Each frame steps the time since the last one, clamped to [1 ms, 0.25 s]. */
    private static void frameDeltas() {
        Delta[] cases = {
            new Delta("the first frame steps one frame interval", clock + 5, FRAME),
            new Delta("a frame 20 ms later steps 20 ms", clock + 5.02, 0.02),
            new Delta("a clock that stood still steps 1 ms", clock + 5.02, 0.001),
            new Delta("a clock that stepped back steps 1 ms", clock + 1, 0.001),
            new Delta("a ten-second stall steps a quarter second", clock + 11, 0.25),
            new Delta("a quarter second exactly", clock + 11.25, 0.25),
            new Delta("a clock gone mad steps 1 ms", Double.NaN, 0.001),
            new Delta("the frame after it too", clock + 12, 0.001),
            new Delta("then the clock counts again", clock + 12.05, 0.05),
        };
        for (Delta c : cases) {
            long frames = FrameHooks.totalFrames();
            double before = FrameHooks.totalTime();
            FrameHooks.setFrameClock(c.clockAt);
            check(c.what + ": the game keeps running", render());
            checkEquals(c.what + ": one frame", frames + 1, FrameHooks.totalFrames());
            checkNear(c.what, c.step, FrameHooks.totalTime() - before, 1e-9);
        }
        clock += 12.05;
    }

    private static void step() {
        clock += FRAME;
        FrameHooks.setFrameClock(clock);
        render();
    }

    private static void checkTouch(String what, int id, double x, double y) {
        float[] last = FrameHooks.lastTouch();
        checkEquals(what + ": id", (float) id, last[0]);
        checkNear(what + ": x", x, last[1], 1e-3);
        checkNear(what + ": y", y, last[2], 1e-3);
    }

    private record Moves(String what, int[] ids, float[] xs, float[] ys, int delivered) {}

    private static void touches() {
        FrameHooks.installProbes();
        // 1080 x 1920 pixels show the 640-wide design frame: 1.6875 pixels per unit, y up, and the
        // whole 1138 units of height centred, overhanging the window by 0.1875 pixels at each end.
        renderer("nativeTouchesBegin", 1, 540f, 960f);
        checkEquals("a touch waits for the next frame", 0, FrameHooks.heardTotal());
        step();
        checkEquals("the touch began in the engine", 1, FrameHooks.heard("began"));
        checkTouch("window pixels become engine coordinates", 1, 540 / 1.6875, (1920 - 960 + OVERHANG) / 1.6875);

        Moves[] cases = {
            new Moves("one finger", new int[] {1}, new float[] {600f}, new float[] {900f}, 1),
            new Moves("null arrays", null, null, null, 0),
            new Moves("null x array", new int[] {1}, null, new float[] {1f}, 0),
            new Moves("empty arrays", new int[0], new float[0], new float[0], 0),
            new Moves("mismatched lengths use the common part", new int[] {1, 2, 3}, new float[] {5f, 6f},
                    new float[] {7f}, 1),
            new Moves("NaN and infinite locations are dropped", new int[] {1, 1, 1, 1},
                    new float[] {NAN, 1f, INF, 2f}, new float[] {1f, -INF, 1f, NAN}, 0),
            new Moves("good ones among bad ones pass", new int[] {1, 1, 1}, new float[] {NAN, 10f, 11f},
                    new float[] {1f, 20f, NAN}, 1),
        };
        for (Moves c : cases) {
            int before = FrameHooks.heard("moved");
            renderer("nativeTouchesMove", c.ids, c.xs, c.ys);
            step();
            checkEquals("moves, " + c.what, c.delivered, FrameHooks.heard("moved") - before);
        }
        checkTouch("the last good move arrived where it was sent", 1, 10 / 1.6875, (1920 - 20 + OVERHANG) / 1.6875);

        renderer("nativeTouchesEnd", 1, NAN, 0f);
        step();
        checkEquals("an end at NaN is dropped and the finger stays down", 1, FrameHooks.activeTouches());
        renderer("nativeTouchesEnd", 1, 540f, 960f);
        step();
        checkEquals("the touch ended", 1, FrameHooks.heard("ended"));
        checkEquals("no finger is down", 0, FrameHooks.activeTouches());

        renderer("nativeTouchesBegin", Integer.MIN_VALUE, 1f, 1f);
        renderer("nativeTouchesBegin", 7, 1f, 1f);
        step();
        checkEquals("two fingers down", 2, FrameHooks.activeTouches());
        renderer("nativeTouchesCancel", new int[] {7, Integer.MIN_VALUE, 8}, new float[] {2f, 3f, 4f},
                new float[] {2f, 3f});
        renderer("nativeTouchesCancel", null, new float[] {1f}, new float[] {1f});
        step();
        checkEquals("both fingers cancelled, the third has no location", 2, FrameHooks.heard("cancelled"));
        checkEquals("no finger is down after the cancel", 0, FrameHooks.activeTouches());
    }

    /** Pressing keys and releasing unknown ones must not end the game: the start-up screen ends on any release. */
    private static void keysThatDoNotEnd() {
        String[][] pressed = {
            {"4", "BACK"}, {"82", "MENU"}, {"66", "ENTER"}, {"29", "A"}, {"54", "Z"}, {"7", "NUM_0"},
            {"16", "NUM_9"}, {"21", "LEFT_ARROW"},
        };
        for (String[] c : pressed) {
            String heard = "pressed:" + FrameHooks.keyCode(c[1]);
            int before = FrameHooks.heard(heard);
            renderer("nativeKeyEvent", Integer.parseInt(c[0]), true);
            step();
            checkEquals("Android key " + c[0] + " pressed is " + c[1], 1, FrameHooks.heard(heard) - before);
        }
        int total = FrameHooks.heardTotal();
        for (int code : new int[] {0, -1, 6, 24, 25, 28, 55, 1000, Integer.MIN_VALUE, Integer.MAX_VALUE}) {
            renderer("nativeKeyEvent", code, false);
            renderer("nativeKeyEvent", code, true);
        }
        step();
        checkEquals("keys the game has no use for are ignored", total, FrameHooks.heardTotal());
        check("and the game runs on", !FrameHooks.directorEnded());
    }

    private static void pauseAndResume() {
        checkNear("music plays at the stored volume", 0.1, NativeHooks.musicVolume(), 1e-6);
        renderer("nativeOnPause");
        checkEquals("in the background the music is muted", 0.0f, NativeHooks.musicVolume());
        checkEquals("in the background the effects are muted", 0.0f, NativeHooks.effectsVolume());
        check("the director is paused", FrameHooks.directorPaused());
        renderer("nativeOnPause");
        long frames = FrameHooks.totalFrames();
        clock += 30;
        FrameHooks.setFrameClock(clock);
        check("a frame in the background keeps the game alive", render());
        checkEquals("no frame runs in the background", frames, FrameHooks.totalFrames());

        clock += 100;
        FrameHooks.setFrameClock(clock);
        renderer("nativeOnResume");
        check("back in the foreground the director runs", !FrameHooks.directorPaused());
        checkNear("the music volume comes back", 0.1, NativeHooks.musicVolume(), 1e-6);
        checkNear("the effects volume comes back", 0.7, NativeHooks.effectsVolume(), 1e-6);
        double before = FrameHooks.totalTime();
        step();
        checkNear("the time away is not game time", FRAME, FrameHooks.totalTime() - before, 1e-9);
        call(BuildSettings.HOST_CLASS, "soundOff");
        renderer("nativeOnResume");
        checkEquals("a resume without a pause leaves the volumes alone", 0.0f, NativeHooks.musicVolume());
        call(BuildSettings.HOST_CLASS, "soundOn");
        checkNear("(the sound is back on)", 0.1, NativeHooks.musicVolume(), 1e-6);
    }

    private static long cornerPixel() {
        return FrameHooks.pixel(10, 10);
    }

    private static void glSurfaces(boolean haveAssets) {
        if (!FrameHooks.createSurface(720, 1280)) {
            System.out.println("SKIP: the GL surface checks (no EGL context on this machine)");
            return;
        }
        long nullRenderer = FrameHooks.rendererId();
        renderer("nativeInit", 720, 1280);
        check("a surface with a GL context gets the GL renderer", FrameHooks.drawsWithGl());
        check("the GL renderer replaced the null one", FrameHooks.rendererId() != nullRenderer);
        checkEquals("the game was not launched again", 1, NativeHooks.traceCount("scene", "name", FIRST_SCENE));
        step();
        checkEquals("the frame drew without GL errors", 0, FrameHooks.glError());
        long drawn = cornerPixel();
        if (haveAssets) {
            check("the frame drew the start-up screen", FrameHooks.lastFrameQuads() > 0);
            check("the background picture is on the surface (" + Long.toHexString(drawn) + ")",
                    drawn != -1 && drawn != 0x000000ffL);
        }

        long glRenderer = FrameHooks.rendererId();
        renderer("nativeInit", 720, 1280);
        checkEquals("the same context keeps its renderer", glRenderer, FrameHooks.rendererId());

        FrameHooks.loseSurface();
        renderer("nativeInit", 720, 1280);
        check("a surface without a context falls back to drawing nothing", !FrameHooks.drawsWithGl());
        step();

        FrameHooks.createSurface(720, 1280);
        renderer("nativeInit", 720, 1280);
        check("a new context gets a GL renderer again", FrameHooks.drawsWithGl());
        step();
        checkEquals("the first frame in the new context has no GL errors", 0, FrameHooks.glError());
        checkEquals("the pictures were uploaded again and look the same", Long.toHexString(drawn),
                Long.toHexString(cornerPixel()));

        glRenderer = FrameHooks.rendererId();
        FrameHooks.loseSurface();
        FrameHooks.createSurface(720, 1280);
        renderer("nativeInit", 720, 1280);
        check("a context lost between two surfaces gets a new renderer", FrameHooks.rendererId() != glRenderer);
        step();
        checkEquals("and draws without GL errors", 0, FrameHooks.glError());
        checkEquals("and draws the same pictures", Long.toHexString(drawn), Long.toHexString(cornerPixel()));

        renderer("nativeInit", 1440, 2560);
        checkEquals("a resized surface is the new window", "[1440.0, 2560.0]",
                Arrays.toString(FrameHooks.frameSize()));
        renderer("nativeInit", 0, -5);
        checkEquals("a surface of no size keeps the last window", "[1440.0, 2560.0]",
                Arrays.toString(FrameHooks.frameSize()));
        renderer("nativeInit", 720, 1280);
        step();
    }

    private static void backEndsTheGame() {
        checkEquals("still on the start-up screen", FIRST_SCENE, FrameHooks.runningScene());
        renderer("nativeKeyEvent", 4, true);
        step();
        check("pressing back does not end the game", !FrameHooks.directorEnded());
        renderer("nativeKeyEvent", 4, false);
        clock += FRAME;
        FrameHooks.setFrameClock(clock);
        check("releasing back on the start-up screen ends the game: the frame says so", !render());
        check("the director ended", FrameHooks.directorEnded());
        check("the next frame says so too", !render());
        checkEquals("the start-up screen has exited", "", FrameHooks.runningScene());
        FrameHooks.loseSurface();
    }
}
