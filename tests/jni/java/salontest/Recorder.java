package salontest;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * What the stand-in Java classes were asked to do: each static method the
 * library calls appends "target.method(args)" and answers what the test set
 * with answer(). Methods may be called from native threads, so everything is
 * synchronized.
 */
public final class Recorder {
    private static final List<String> calls = new ArrayList<>();
    private static final Map<String, Object> answers = new HashMap<>();
    private static String lastThread = "";

    private Recorder() {}

    public static synchronized void call(String target, String method, Object... args) {
        StringBuilder line = new StringBuilder(target).append('.').append(method).append('(');
        for (int i = 0; i < args.length; i++) {
            if (i > 0) line.append(',');
            line.append(args[i]);
        }
        calls.add(line.append(')').toString());
        lastThread = Thread.currentThread().getName();
    }

    /** The name of the thread that made the most recent call. */
    public static synchronized String lastThread() {
        return lastThread;
    }

    /** The calls since the last take(), in order; clears them. */
    public static synchronized List<String> take() {
        List<String> taken = new ArrayList<>(calls);
        calls.clear();
        return taken;
    }

    /** What the stand-in answers for `method` ("ads.bannerHeight"); null removes it. */
    public static synchronized void answer(String method, Object value) {
        if (value == null) answers.remove(method);
        else answers.put(method, value);
    }

    public static synchronized boolean boolAnswer(String method, boolean fallback) {
        Object value = answers.get(method);
        return value instanceof Boolean ? (Boolean) value : fallback;
    }

    /** The string answer; null when the test set none (the method then returns null). */
    public static synchronized String stringAnswer(String method) {
        Object value = answers.get(method);
        return value instanceof String ? (String) value : null;
    }

    public static synchronized void reset() {
        calls.clear();
        answers.clear();
        lastThread = "";
    }
}
