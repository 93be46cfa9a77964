#!/usr/bin/env bash
# Set up and run salon.
#
#   ./salon.sh play [ARGS...]   build the game and open the desktop window
#                               (with no display: run the headless demo script)
#   ./salon.sh test             build everything and run every test
#   ./salon.sh deps [play]      install (as root) or list the Debian packages
#                               needed for everything, or only for playing
#   ./salon.sh packages [play]  print those package names, one a line
#
# Environment: SALON_BUILD_DIR (default ./build), SALON_CMAKE_ARGS (extra
# arguments for cmake, e.g. "-DSALON_WERROR=ON"), SALON_JOBS (build jobs).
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
PACKAGES=("${PLAY_PACKAGES[@]}" "${TEST_PACKAGES[@]}")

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

cmd="${1:-}"
[ $# -gt 0 ] && shift
case "$cmd" in
  deps)
    deps "${1:-}"
    ;;
  packages)
    if [ "${1:-}" = play ]; then printf '%s\n' "${PLAY_PACKAGES[@]}"; else printf '%s\n' "${PACKAGES[@]}"; fi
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
