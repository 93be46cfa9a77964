package salonlaunch;

import java.lang.reflect.InvocationTargetException;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.HashSet;
import java.util.Set;

/**
 * Runs the JNI test driver in a class loader of its own, the way an Android
 * app's classes live in the app's loader rather than the system one: the
 * library under test then finds the host classes only through the loader that
 * loaded it, and a native thread, which sees only the system loader, cannot
 * find them by name. Arguments: the classes folder, a comma-separated list of
 * classes the loader must pretend not to have ("-" for none), then the
 * driver's own arguments.
 */
public final class IsolatedLauncher {
    private IsolatedLauncher() {}

    public static void main(String[] args) throws Exception {
        URL[] urls = {Path.of(args[0]).toUri().toURL()};
        Set<String> hidden = new HashSet<>();
        if (!args[1].equals("-")) hidden.addAll(Arrays.asList(args[1].split(",")));
        ClassLoader loader = new URLClassLoader(urls, ClassLoader.getPlatformClassLoader()) {
            @Override
            protected Class<?> findClass(String name) throws ClassNotFoundException {
                if (hidden.contains(name)) throw new ClassNotFoundException(name);
                return super.findClass(name);
            }
        };
        Class<?> driver = Class.forName("salontest.JniTestDriver", true, loader);
        String[] rest = Arrays.copyOfRange(args, 2, args.length);
        try {
            driver.getMethod("main", String[].class).invoke(null, (Object) rest);
        } catch (InvocationTargetException e) {
            throw new RuntimeException(e.getCause());
        }
    }
}
