#!/usr/bin/env python3
"""The browser test: plays headless scripts in the web page in headless
Chromium and holds each run against the native headless runner of the same
build tree.

For each script: a first launch (`?script=NAME&reset=1` in the browser, a
fresh data folder natively) whose screenshots must be within a few levels of
the native ones, whose trace must hold the same records in the same order,
and whose saved settings file must read the same; then, once the page says
its saves are stored, IndexedDB must hold the files of the native data
folder (the settings, the photos); then a second launch (the page reloaded
without `reset`, the native runner again on the same data folder) whose
trace and screenshots must match too, showing the saves survived the
reload.

Prints the page's download size and, for each launch, the time from opening
the page to its first drawn frame. Exits 0 when everything matches, 1 on a
difference, 2 on a bad command line or missing files, 3 when the browser or
the native runner cannot run.

`--tamper SHOT` swaps one native screenshot for another moment's frame
before comparing, to see the test fail on a wrong frame."""

import argparse
import base64
import gzip
import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from browser import Browser, BrowserError, PageServer  # noqa: E402
from compare import MAX_MEAN_DIFFERENCE, compare_shot, compare_shots, compare_text, compare_traces  # noqa: E402

PAGE_FILES = ("salon.js", "salon.wasm", "salon.data")
SETTINGS = "UserDefault.xml"


class Failure(Exception):
    """The browser or the native runner could not play a script."""


def say(line):
    print(line, flush=True)


def page_size(web_dir):
    parts, total, packed = [], 0, 0
    for name in PAGE_FILES:
        with open(os.path.join(web_dir, name), "rb") as f:
            data = f.read()
        size, zipped = len(data), len(gzip.compress(data, 6))
        total, packed = total + size, packed + zipped
        parts.append("%s %.1f KiB" % (name, size / 1024))
    say("page download: %s; total %.2f MiB (%.2f MiB gzipped)" % (", ".join(parts), total / 2**20, packed / 2**20))


def run_native(salon, script, out, data, timeout):
    """(exit code, trace lines, {shot name: PNG bytes}) of one native run."""
    trace, shots = out + ".jsonl", out + "-shots"
    shutil.rmtree(shots, ignore_errors=True)
    os.makedirs(shots)
    try:
        done = subprocess.run([salon, "--headless", "--script", script, "--trace", trace, "--shots", shots,
                               "--data", data], capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure("the native runner took more than %d s on %s" % (timeout, script))
    if done.returncode not in (0, 1):
        raise Failure("the native runner exited with %d on %s:\n%s" % (done.returncode, script, done.stderr.strip()))
    with open(trace) as f:
        lines = f.read().splitlines()
    return done.returncode, lines, read_shots(shots)


def read_shots(folder):
    shots = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            shots[name] = f.read()
    return shots


def tamper(shots, name):
    """Puts another moment's frame in place of screenshot `name`: the next
    one the script takes (the one before, for the last)."""
    names = sorted(shots)
    if name not in shots or len(names) < 2:
        return None
    i = names.index(name)
    other = names[i + 1] if i + 1 < len(names) else names[i - 1]
    shots[name] = shots[other]
    return other


def run_web(browser, url, timeout):
    """(status, exit code, trace lines, {shot: PNG bytes}, first frame ms,
    seconds taken) of one page load, once the page says it is done."""
    started = time.monotonic()
    browser.open(url)
    state = None
    while time.monotonic() - started < timeout:
        state = browser.run("const s = window.salon; return s ? [s.status, s.exitCode] : null;")
        if state and state[0] in ("done", "failed"):
            break
        time.sleep(0.25)
    else:
        raise Failure("%s: not done after %d s (status %s)" % (url, timeout, state[0] if state else "no window.salon"))
    seconds = time.monotonic() - started
    trace = browser.run("return window.salon.trace;") or []
    names = browser.run("return Object.keys(window.salon.shots || {});") or []
    shots = {n: base64.b64decode(browser.run("return window.salon.shots[arguments[0]];", n)) for n in names}
    first = browser.run("return window.salon.firstFrameMs;")
    return state[0], state[1], trace, shots, first, seconds


def wait_synced(browser, timeout=60):
    deadline = time.monotonic() + timeout
    while not browser.run("return window.salon.synced === true;"):
        if time.monotonic() > deadline:
            raise Failure("the page's saves were not stored in IndexedDB within %d s" % timeout)
        time.sleep(0.1)


# The files of the page's /data folder as IndexedDB holds them, which is what
# a reload loads: path -> contents in base64 (folders left out).
STORED_FILES = """
const done = arguments[arguments.length - 1];
const open = indexedDB.open(arguments[0]);
open.onerror = () => done({error: String(open.error)});
open.onsuccess = () => {
  const db = open.result, files = {};
  const stores = Array.from(db.objectStoreNames);
  if (!stores.length) return done({files});
  const cursor = db.transaction(stores[0], 'readonly').objectStore(stores[0]).openCursor();
  cursor.onerror = () => done({error: String(cursor.error)});
  cursor.onsuccess = () => {
    const c = cursor.result;
    if (!c) return done({files});
    const stored = c.value && c.value.contents;  // a typed array, signed or not
    try {
      if (stored) {
        const bytes = new Uint8Array(stored.buffer, stored.byteOffset, stored.byteLength);
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000)
          text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        files[c.key] = btoa(text);
      }
    } catch (e) {
      return done({error: c.key + ': ' + e});
    }
    c.continue();
  };
};
"""


def stored_files(browser, folder="/data"):
    reply = browser.run_async(STORED_FILES, folder)
    if "error" in reply:
        raise Failure("the page's IndexedDB cannot be read: %s" % reply["error"])
    return {os.path.relpath(path, folder): base64.b64decode(data) for path, data in reply["files"].items()}


def compare_saves(label, native_dir, stored, limit):
    """Problems of the saved files: the same files as the native data folder,
    pictures (the photos) within the screenshots' limit, the rest as text."""
    native = read_shots(native_dir)
    problems = []
    for name in sorted(set(native) - set(stored)):
        problems.append("%s: /data/%s is saved natively, not in the page's IndexedDB" % (label, name))
    for name in sorted(set(stored) - set(native)):
        problems.append("%s: /data/%s is in the page's IndexedDB, not saved natively" % (label, name))
    for name in sorted(set(native) & set(stored)):
        if name.endswith(".png"):
            problem, _ = compare_shot("/data/" + name, native[name], stored[name], limit)
        else:
            problem = compare_text("/data/" + name, native[name].decode("utf-8", "replace"),
                                   stored[name].decode("utf-8", "replace"))
        if problem:
            problems.append("%s: stored %s" % (label, problem))
    if not problems:
        say("%s: IndexedDB holds the native data folder's files: %s" % (label, ", ".join(sorted(native))))
    return problems


def save_run(out, trace, shots):
    with open(out + ".jsonl", "w") as f:
        f.write("".join(line + "\n" for line in trace))
    folder = out + "-shots"
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in shots.items():
        with open(os.path.join(folder, os.path.basename(name)), "wb") as f:
            f.write(data)


def check_launch(label, native, web, limit):
    """Problems of one launch: the exit code, the trace, the screenshots."""
    n_code, n_trace, n_shots = native
    status, w_code, w_trace, w_shots = web
    problems = []
    if status != "done":
        problems.append("%s: the page's status is %s" % (label, status))
    if w_code != n_code:
        problems.append("%s: the page's runner exited with %s, the native one with %d" % (label, w_code, n_code))
    trace = compare_traces(n_trace, w_trace)
    if trace:
        problems.append("%s: %s" % (label, trace))
    shot_problems, worst = compare_shots(n_shots, w_shots, limit)
    problems += ["%s: %s" % (label, p) for p in shot_problems]
    if not problems:
        largest = max(worst.items(), key=lambda kv: kv[1]) if worst else ("-", 0.0)
        say("%s: %d trace lines equal; %d screenshots within %g levels (largest mean difference %.2f, %s)"
            % (label, len(n_trace), len(worst), limit, largest[1], largest[0]))
    return problems


def play(args, browser, server, script, tampered):
    source = os.path.join(args.scripts_dir, script + ".salon")
    if not os.path.isfile(source):
        raise Failure("no script %s" % source)
    out = os.path.join(args.out, script)
    data = os.path.join(out, "native-data")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(data)
    problems = []

    native1 = run_native(args.native, source, os.path.join(out, "native-1"), data, args.timeout)
    native_saves = os.path.join(out, "native-1-data")
    shutil.copytree(data, native_saves)
    with open(os.path.join(data, SETTINGS)) as f:
        native_settings = f.read()
    native2 = run_native(args.native, source, os.path.join(out, "native-2"), data, args.timeout)
    if args.tamper and args.tamper in native1[2] and args.tamper not in tampered:
        other = tamper(native1[2], args.tamper)
        if other:
            tampered[args.tamper] = other
            say("%s: --tamper: the native %s replaced with %s" % (script, args.tamper, other))

    for launch, query, native in ((1, "&reset=1", native1), (2, "", native2)):
        label = "%s launch %d" % (script, launch)
        url = "%s?script=%s%s" % (server.url, script, query)
        status, code, trace, shots, first, seconds = run_web(browser, url, args.timeout)
        save_run(os.path.join(out, "web-%d" % launch), trace, shots)
        first_text = "%.0f ms" % first if isinstance(first, (int, float)) else "not reported"
        say("%s: played in the browser in %.1f s; first frame drawn %s after opening the page"
            % (label, seconds, first_text))
        launch_problems = check_launch(label, native, (status, code, trace, shots), args.limit)
        if status != "done":
            launch_problems += ["  console: " + line for line in browser.console()[-20:]]
        problems += launch_problems
        if launch == 1:
            if status == "done":
                wait_synced(browser)
            settings = compare_text("%s: /data/%s" % (label, SETTINGS), native_settings,
                                    browser.run("return window.salon.readFile(arguments[0]);", "/data/" + SETTINGS))
            if settings:
                problems.append(settings)
            if status == "done":
                problems += compare_saves(label, native_saves, stored_files(browser), args.limit)
    return problems


def find(program, given):
    path = given or shutil.which(program)
    if not path or not os.access(path, os.X_OK):
        raise SystemExit("web_test: %s not found (give --%s)" % (program, program))
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("scripts", nargs="*", default=["demo", "hair_spa"], help="scripts to play (default: demo hair_spa)")
    parser.add_argument("--web-dir", required=True, help="the served folder (build-web/web)")
    parser.add_argument("--native", required=True, help="the native salon executable")
    parser.add_argument("--scripts-dir", required=True, help="the folder of the .salon scripts")
    parser.add_argument("--out", required=True, help="a folder for both runs' traces and screenshots")
    parser.add_argument("--chromedriver", help="chromedriver (default: on PATH)")
    parser.add_argument("--chromium", help="the browser chromedriver starts (default: chromedriver's choice)")
    parser.add_argument("--timeout", type=int, default=600, help="seconds one run may take")
    parser.add_argument("--limit", type=float, default=MAX_MEAN_DIFFERENCE, help="largest mean difference per channel")
    parser.add_argument("--tamper", metavar="SHOT", help="replace native screenshot SHOT with a wrong frame")
    args = parser.parse_args()

    for name in PAGE_FILES + ("index.html",):
        if not os.path.isfile(os.path.join(args.web_dir, name)):
            print("web_test: %s is not in %s: build the web tree first" % (name, args.web_dir), file=sys.stderr)
            return 2
    if not os.access(args.native, os.X_OK):
        print("web_test: %s is not an executable" % args.native, file=sys.stderr)
        return 2
    chromedriver = find("chromedriver", args.chromedriver)
    os.makedirs(args.out, exist_ok=True)

    page_size(args.web_dir)
    problems, tampered = [], {}
    try:
        with PageServer(args.web_dir) as server, \
                Browser(chromedriver, args.chromium, os.path.join(args.out, "chromedriver.log")) as browser:
            say("Chromium %s, page served at %s" % (browser.version, server.url))
            for script in args.scripts:
                problems += play(args, browser, server, script, tampered)
    except (Failure, BrowserError, OSError) as e:
        print("web_test: %s" % e, file=sys.stderr)
        return 3
    if args.tamper and args.tamper not in tampered:
        problems.append("--tamper %s: no script took that screenshot" % args.tamper)
    for p in problems:
        say("FAIL " + p)
    if problems:
        say("web_test: %d difference(s) from the native runner; runs kept in %s" % (len(problems), args.out))
        return 1
    say("web_test: the browser matches the native runner on %s" % ", ".join(args.scripts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
