"""How a browser run is held against the native headless runner's run of the
same script: screenshots by mean absolute difference per channel, traces
line by line, saved files by text."""

import json
import operator

from png import PngError, read_png

# Largest mean absolute difference, in levels of 0..255, that a channel of a
# browser screenshot may have from the native one: WebGL and the native GL
# driver round and filter a little differently, a wrong frame differs by far
# more.
MAX_MEAN_DIFFERENCE = 3.0

CHANNELS = "RGBA"


def mean_differences(a, b):
    """Mean absolute difference of each RGBA channel of two pixel buffers of
    the same size."""
    if a == b:
        return [0.0] * 4
    count = len(a) // 4
    return [sum(map(abs, map(operator.sub, a[c::4], b[c::4]))) / count for c in range(4)]


def compare_shot(name, native_png, web_png, limit=MAX_MEAN_DIFFERENCE):
    """(problem or None, the largest channel difference) of one screenshot."""
    try:
        nw, nh, native = read_png(native_png)
    except PngError as e:
        return "%s: the native screenshot cannot be read: %s" % (name, e), None
    try:
        ww, wh, web = read_png(web_png)
    except PngError as e:
        return "%s: the browser's screenshot cannot be read: %s" % (name, e), None
    if (nw, nh) != (ww, wh):
        return "%s: the browser's screenshot is %d x %d, the native one %d x %d" % (name, ww, wh, nw, nh), None
    diffs = mean_differences(native, web)
    worst = max(diffs)
    if worst > limit:
        per = ", ".join("%s %.2f" % (c, d) for c, d in zip(CHANNELS, diffs))
        return "%s: mean difference from the native screenshot %s, more than %g levels" % (name, per, limit), worst
    return None, worst


def compare_shots(native, web, limit=MAX_MEAN_DIFFERENCE):
    """Problems (a list of lines) and the largest difference per shot, for
    two dicts of screenshot name -> PNG bytes. Every screenshot must be in
    both."""
    problems, worst = [], {}
    for name in sorted(set(native) - set(web)):
        problems.append("%s: taken natively, missing in the browser" % name)
    for name in sorted(set(web) - set(native)):
        problems.append("%s: taken in the browser, not natively" % name)
    for name in sorted(set(native) & set(web)):
        problem, largest = compare_shot(name, native[name], web[name], limit)
        if problem:
            problems.append(problem)
        if largest is not None:
            worst[name] = largest
    return problems, worst


def _parse(line):
    try:
        return json.loads(line)
    except ValueError:
        return None


def compare_traces(native, web):
    """None when two traces (lists of JSON lines) hold the same records in
    the same order, else one line that says where they part. Records are
    compared as parsed values, so number spelling and key order do not
    count; a line that is not JSON is compared as text."""
    for number, (n, w) in enumerate(zip(native, web), 1):
        pn, pw = _parse(n), _parse(w)
        same = (pn == pw) if pn is not None and pw is not None else (n == w)
        if not same:
            return "trace line %d differs: native %s, browser %s" % (number, n.strip(), w.strip())
    if len(native) > len(web):
        return "the browser's trace stops after %d lines; native line %d is %s" % (
            len(web), len(web) + 1, native[len(web)].strip())
    if len(web) > len(native):
        return "the browser's trace goes on after the native one's %d lines: line %d is %s" % (
            len(native), len(native) + 1, web[len(native)].strip())
    return None


def compare_text(what, native, web):
    """None when two texts are equal, else which line differs first."""
    if web is None:
        return "%s: missing in the browser" % what
    if native == web:
        return None
    a, b = native.splitlines(), web.splitlines()
    for number, (x, y) in enumerate(zip(a, b), 1):
        if x != y:
            return "%s line %d differs: native %r, browser %r" % (what, number, x, y)
    return "%s: native has %d lines, the browser %d" % (what, len(a), len(b))
