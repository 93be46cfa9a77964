#!/usr/bin/env bash
# Set up and run salon.
#
#   ./salon.sh play [ARGS...]   build the game and open the desktop window
#                               (with no display: run the headless demo script)
#   ./salon.sh test [ARGS...]   build everything (the web page too) and run
#                               every test (ARGS go to ctest, e.g. -L web)
#   ./salon.sh deps [play|web]  install (as root) or list the Debian packages
#                               needed for everything, only for playing, or
#                               for playing and building the web page
#   ./salon.sh packages [play|web]  print those package names, one a line
#   ./salon.sh cross ARCH       build for armhf or arm64 and run the tests under
#                               qemu-user (installs the cross toolchain, the
#                               architecture's libraries and the emulator)
#   ./salon.sh web [--port N] [--no-serve]
#                               build the game as a web page with Emscripten
#                               into build-web/web/ and serve it on 127.0.0.1
#                               (port 8640 or the next free one)
#
# Environment: SALON_BUILD_DIR (default ./build), SALON_CMAKE_ARGS (extra
# arguments for cmake, e.g. "-DSALON_WERROR=ON"), SALON_JOBS (build jobs),
# SALON_WEB_BUILD_DIR (default ./build-web), SALON_WEB=off (test: no web
# page, no browser test).
# cross: arguments after ARCH go to ctest; SALON_CROSS_TARGETS builds only
# those targets.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${SALON_BUILD_DIR:-$ROOT/build}"
JOBS="${SALON_JOBS:-$(nproc)}"

# What building and playing the game needs: compiler, CMake, the libraries
# the engine, the window and the asset generator link, the GL driver and the
# fallback font.
PLAY_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libpng-dev zlib1g-dev libtiff-dev libfreetype-dev fonts-dejavu-core
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libsdl2-dev libmpg123-dev libmp3lame-dev libcairo2-dev
  libpugixml-dev libdeflate-dev libisal-dev
)
# What only the tests, benchmarks, fuzz targets and CI need on top.
TEST_PACKAGES=(
  git
  libgtest-dev libgmock-dev libbenchmark-dev libstb-dev libspng-dev
  openjdk-17-jdk-headless
  clang clang-format libclang-rt-14-dev
  xvfb xauth
)
# What the web page's build and its browser test need: Debian's Emscripten,
# the header-only libraries the web build compiles in, headless Chromium
# with its WebDriver, and Python for the test's driver.
WEB_PACKAGES=(emscripten libstb-dev librapidxml-dev chromium chromium-driver python3)
PACKAGES=("${PLAY_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_PACKAGES[@]}")

missing_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

deps() {
  [ "${1:-}" = play ] && PACKAGES=("${PLAY_PACKAGES[@]}")
  [ "${1:-}" = web ] && PACKAGES=("${PLAY_PACKAGES[@]}" "${WEB_PACKAGES[@]}")
  local missing
  missing="$(missing_packages)"
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "salon: installing Debian packages: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing
  else
    echo "salon: these Debian packages are missing; install them as root:" >&2
    echo "  sudo apt-get install $missing" >&2
    exit 1
  fi
}

configure() {
  # shellcheck disable=SC2086
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja ${SALON_CMAKE_ARGS:-} >/dev/null
}

build() {
  configure
  cmake --build "$BUILD_DIR" -j "$JOBS" "$@"
}

# --- cross builds ----------------------------------------------------------
# The library and its tests for a phone's processor: Debian's cross compiler,
# the target architecture's libraries (multiarch) and qemu-user to run the
# tests. Mesa's software rasteriser softpipe draws the GL tests: llvmpipe's
# JIT code does not run correctly under qemu-user.
cross_triple() {
  case "$1" in
    armhf) echo arm-linux-gnueabihf ;;
    arm64) echo aarch64-linux-gnu ;;
    *) return 1 ;;
  esac
}

cross_deps() {
  local arch="$1" triple="$2" cpu
  cpu="${triple%%-*}"
  [ "$cpu" = aarch64 ] || cpu=arm
  local libs=(libgtest-dev libgmock-dev libpng-dev zlib1g-dev libtiff-dev libfreetype-dev
    libpugixml-dev libdeflate-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
    libmpg123-dev openjdk-17-jdk-headless)
  local wanted=("crossbuild-essential-$arch" qemu-user-static binfmt-support) missing=() p
  for p in "${libs[@]}"; do wanted+=("$p:$arch"); done
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "salon: the $arch cross build needs, as root:" >&2
      echo "  sudo dpkg --add-architecture $arch && sudo apt-get update && sudo apt-get install ${missing[*]}" >&2
      exit 1
    fi
    echo "salon: installing the $arch cross build: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    dpkg --add-architecture "$arch"
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  # Test programs start other test programs (the runner, the JVM): the kernel
  # must hand ARM executables to the emulator by itself.
  if [ ! -e "/proc/sys/fs/binfmt_misc/qemu-$cpu" ]; then
    [ -e /proc/sys/fs/binfmt_misc/register ] || mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null || true
    update-binfmts --enable "qemu-$cpu" >/dev/null 2>&1 || update-binfmts --import "qemu-$cpu" >/dev/null 2>&1 || true
  fi
  if [ ! -e "/proc/sys/fs/binfmt_misc/qemu-$cpu" ]; then
    echo "salon: cannot register qemu-$cpu with the kernel (binfmt_misc); ARM test programs cannot start each other" >&2
    exit 1
  fi
}

cross() {
  local arch="${1:-}" triple
  if ! triple="$(cross_triple "$arch")"; then
    echo "salon: cross takes armhf or arm64, not '${arch}'" >&2
    exit 2
  fi
  shift
  deps
  cross_deps "$arch" "$triple"
  # The asset generator is a build-time tool: the build machine's own one.
  configure
  cmake --build "$BUILD_DIR" -j "$JOBS" --target salon_assetgen
  local dir="${SALON_CROSS_BUILD_DIR:-$ROOT/build-$arch}" jvm="/usr/lib/jvm/java-17-openjdk-${arch}"
  # shellcheck disable=SC2086
  JAVA_HOME="$jvm" cmake -S "$ROOT" -B "$dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchains/linux-$arch.cmake" \
    -DSALON_DESKTOP=OFF -DSALON_BENCH=OFF \
    -DSALON_HOST_ASSETGEN="$BUILD_DIR/tools/assetgen/salon_assetgen" \
    -DJava_JAVAC_EXECUTABLE=/usr/lib/jvm/java-17-openjdk-amd64/bin/javac \
    -DJava_JAVA_EXECUTABLE="$jvm/bin/java" ${SALON_CMAKE_ARGS:-} >/dev/null
  # shellcheck disable=SC2086
  cmake --build "$dir" -j "$JOBS" ${SALON_CROSS_TARGETS:+--target $SALON_CROSS_TARGETS}
  GALLIUM_DRIVER=softpipe JAVA_HOME="$jvm" \
    ctest --test-dir "$dir" --output-on-failure -j "$JOBS" --timeout 1800 "$@"
}

# --- the web page -------------------------------------------------------------
WEB_BUILD_DIR="${SALON_WEB_BUILD_DIR:-$ROOT/build-web}"

# Builds build-web/web/ (index.html, salon.js, salon.wasm, salon.data) with
# Emscripten, whose tools run Node scripts that need Debian's Node modules.
# The asset generator is a build-time tool: the build machine's own one.
web_build() {
  deps web
  PACKAGES=("${TEST_PACKAGES[@]}")
  local native_args="${SALON_CMAKE_ARGS:-}"
  [ -n "$(missing_packages)" ] && native_args="-DSALON_TESTS=OFF -DSALON_BENCH=OFF $native_args"
  # shellcheck disable=SC2086
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja $native_args >/dev/null
  cmake --build "$BUILD_DIR" -j "$JOBS" --target salon_assetgen
  # shellcheck disable=SC2086
  NODE_PATH=/usr/share/nodejs emcmake cmake -S "$ROOT" -B "$WEB_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSALON_TESTS=OFF -DSALON_BENCH=OFF -DSALON_DESKTOP=OFF \
    -DSALON_HOST_ASSETGEN="$BUILD_DIR/tools/assetgen/salon_assetgen" ${SALON_WEB_CMAKE_ARGS:-} >/dev/null
  NODE_PATH=/usr/share/nodejs cmake --build "$WEB_BUILD_DIR" -j "$JOBS" --target salon_web
}

# Serves a folder on 127.0.0.1 from a port (the next free one when it is
# taken, unless the third argument is 1), with the MIME type browsers want
# for WebAssembly.
web_serve() {
  python3 - "$1" "$2" "$3" <<'EOF'
import functools, http.server, sys

folder, port, exact = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "1"


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


server = None
for p in [port] if exact else range(port, min(port + 100, 65536)):
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", p), functools.partial(Handler, directory=folder))
        break
    except OSError:
        continue
if server is None:
    print("salon web: port %d is taken" % port if exact else "salon web: no free port from %d" % port,
          file=sys.stderr)
    sys.exit(1)
print("salon web: serving http://127.0.0.1:%d/" % server.server_address[1], flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
EOF
}

web() {
  local port=8640 exact=0 serve=1
  while [ $# -gt 0 ]; do
    case "$1" in
      --port)
        if [ $# -lt 2 ] || ! [[ "$2" =~ ^[0-9]{1,5}$ ]] || [ "$2" -lt 1 ] || [ "$2" -gt 65535 ]; then
          echo "salon: web --port takes a port number from 1 to 65535" >&2
          exit 2
        fi
        port="$2" exact=1
        shift 2
        ;;
      --no-serve)
        serve=0
        shift
        ;;
      *)
        echo "salon: web takes --port N and --no-serve, not '$1'" >&2
        exit 2
        ;;
    esac
  done
  web_build
  if [ "$serve" = 0 ]; then
    echo "salon web: built $WEB_BUILD_DIR/web/"
    return 0
  fi
  web_serve "$WEB_BUILD_DIR/web" "$port" "$exact"
}

cmd="${1:-}"
[ $# -gt 0 ] && shift
case "$cmd" in
  deps)
    deps "${1:-}"
    ;;
  packages)
    case "${1:-}" in
      play) printf '%s\n' "${PLAY_PACKAGES[@]}" ;;
      web) printf '%s\n' "${PLAY_PACKAGES[@]}" "${WEB_PACKAGES[@]}" ;;
      *) printf '%s\n' "${PACKAGES[@]}" ;;
    esac
    ;;
  cross)
    cross "$@"
    ;;
  web)
    web "$@"
    ;;
  play)
    deps play
    # Without the test packages, configure only what playing builds.
    PACKAGES=("${TEST_PACKAGES[@]}")
    if [ -n "$(missing_packages)" ]; then
      SALON_CMAKE_ARGS="-DSALON_TESTS=OFF -DSALON_BENCH=OFF ${SALON_CMAKE_ARGS:-}"
    fi
    build --target salon
    exec "$BUILD_DIR/salon" "$@"
    ;;
  test)
    deps
    SALON_CMAKE_ARGS="-DSALON_TESTS=ON ${SALON_CMAKE_ARGS:-}"
    # The browser test plays the web page against this tree's native runner.
    if [ "${SALON_WEB:-on}" = off ]; then
      SALON_CMAKE_ARGS="$SALON_CMAKE_ARGS -DSALON_WEB_DIR="
    else
      SALON_CMAKE_ARGS="$SALON_CMAKE_ARGS -DSALON_WEB_DIR=$WEB_BUILD_DIR/web"
    fi
    build
    [ "${SALON_WEB:-on}" = off ] || web_build
    export JAVA_HOME="${JAVA_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}"
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 900 "$@"
    ;;
  -h | --help | help)
    sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
    ;;
  *)
    sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
    exit 2
    ;;
esac
