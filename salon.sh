#!/usr/bin/env bash
# Set up and run salon.
#
#   ./salon.sh play [ARGS...]   build the game and open the desktop window
#                               (with no display: run the headless demo script)
#   ./salon.sh test             build everything and run every test
#   ./salon.sh deps [play|web]  install (as root) or list the Debian packages
#                               needed for everything, only for playing, or
#                               for playing and building the web page
#   ./salon.sh packages [play|web]  print those package names, one a line
#   ./salon.sh cross ARCH       build for armhf or arm64 and run the tests under
#                               qemu-user (installs the cross toolchain, the
#                               architecture's libraries and the emulator)
#
# Environment: SALON_BUILD_DIR (default ./build), SALON_CMAKE_ARGS (extra
# arguments for cmake, e.g. "-DSALON_WERROR=ON"), SALON_JOBS (build jobs).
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
  libpugixml-dev libdeflate-dev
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
    build
    export JAVA_HOME="${JAVA_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}"
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 900
    ;;
  -h | --help | help)
    sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
    ;;
  *)
    sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
    exit 2
    ;;
esac
