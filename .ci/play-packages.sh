#!/usr/bin/env bash
# CI: `./salon.sh play` installs only what playing needs. The play list names
# none of the test-only packages, every play package is a real Debian
# package, and the configuration `play` uses (no tests, no benchmarks) looks
# for none of the test-only libraries: with them declared absent it still
# configures the `salon` target.
set -euo pipefail
cd "$(dirname "$0")/.."

play="$(./salon.sh packages play)"
echo "./salon.sh play installs: $(echo $play)"
for p in libgtest-dev libgmock-dev libbenchmark-dev libspng-dev libstb-dev openjdk-17-jdk-headless \
    clang clang-format libclang-rt-14-dev xvfb xauth emscripten chromium chromium-driver; do
  if grep -qx "$p" <<<"$play"; then
    echo "play-packages: ./salon.sh play would install the test-only package $p" >&2
    exit 1
  fi
done
# shellcheck disable=SC2086
unknown="$(apt-cache show --no-all-versions $play 2>&1 >/dev/null | grep -o "package '[^']*'" || true)"
if [ -n "$unknown" ]; then
  echo "play-packages: not Debian packages: $unknown" >&2
  exit 1
fi

dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cmake -S . -B "$dir" -G Ninja -DSALON_TESTS=OFF -DSALON_BENCH=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_JNI=ON >"$dir/configure.log" 2>&1 || {
  cat "$dir/configure.log" >&2
  echo "play-packages: the play configuration needs a test-only library" >&2
  exit 1
}
# Listed into a file first: grep -q stops reading at its match, and under
# pipefail the lister's broken pipe would then fail the check.
ninja -C "$dir" -t targets all >"$dir/targets.txt"
grep -q '^salon:' "$dir/targets.txt" || {
  echo "play-packages: the play configuration has no salon target" >&2
  exit 1
}
echo "play-packages: ok"
