package salontest;

/**
 * Test-only natives of the frame loop checks (in the hooks library): a GL
 * context standing in for the host's surface, the frame clock, probes that
 * count the input reaching the engine, and the director's state.
 */
final class FrameHooks {
    private FrameHooks() {}

    /** Makes a new GL context of width x height current; false when the machine has none. */
    static native boolean createSurface(int width, int height);
    /** Destroys the context, as a host whose GL context is not kept loses it. */
    static native void loseSurface();
    /** glGetError of the current context; -1 without one. */
    static native int glError();
    /** The surface's pixel from the top left as 0xRRGGBBAA; -1 when it cannot be read. */
    static native long pixel(int x, int y);

    /** From now on frame deltas come from setFrameClock. */
    static native void useFrameClock();
    static native void setFrameClock(double seconds);

    /** Listeners before all others that count every touch phase and key. */
    static native void installProbes();
    /** "began", "moved", "ended", "cancelled", "pressed:N", "released:N" (N the engine key number). */
    static native int heard(String what);
    static native int heardTotal();
    /** Events heard on a thread other than the one that installed the probes. */
    static native int heardElsewhere();
    /** The engine's writable folder and first asset search folder, with their trailing '/'. */
    static native String writablePath();
    static native String firstSearchPath();
    /** id, x, y (engine coordinates) of the last touch heard. */
    static native float[] lastTouch();
    /** The engine number of a key by name ("BACK", "MENU", ...); -1 if unknown here. */
    static native int keyCode(String name);

    static native boolean launched();
    static native boolean drawsWithGl();
    static native long rendererId();
    static native int lastFrameQuads();
    static native String runningScene();
    static native long totalFrames();
    static native double totalTime();
    static native float[] frameSize();
    static native boolean directorPaused();
    static native boolean directorEnded();
    static native int activeTouches();
}
