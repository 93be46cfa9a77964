#!/bin/sh
# Runs every fuzz target of a build for a while on its seed corpus.
#   fuzz/run-all.sh BUILD_DIR SECONDS
# New inputs go to a scratch folder, never into the committed corpus. Exits
# non-zero when any target finds a crash, leak or timeout (the reproducer is
# left in BUILD_DIR/fuzz/artifacts/).
set -u
build=${1:?usage: run-all.sh BUILD_DIR SECONDS}
seconds=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
artifacts="$build/fuzz/artifacts"
mkdir -p "$artifacts"
status=0
found=0
for target in "$build"/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    found=1
    name=$(basename "$target")
    corpus="$here/corpus/${name#fuzz_}"
    scratch=$(mktemp -d)
    dict=""
    [ -f "$here/${name#fuzz_}.dict" ] && dict="-dict=$here/${name#fuzz_}.dict"
    [ -z "$dict" ] && [ -f "$here/plist.dict" ] && case "$name" in
        fuzz_plist|fuzz_spritesheet|fuzz_particle) dict="-dict=$here/plist.dict" ;;
    esac
    echo "== $name: ${seconds}s"
    # A single allocation past 256 MiB is a finding: no file the game reads
    # needs that much at once.
    # shellcheck disable=SC2086
    if ! "$target" "$scratch" "$corpus" $dict -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -malloc_limit_mb=256 \
        -artifact_prefix="$artifacts/$name-" -print_final_stats=1 >"$artifacts/$name.log" 2>&1; then
        echo "!! $name failed; see $artifacts/$name.log"
        tail -n 40 "$artifacts/$name.log"
        status=1
    else
        grep -E "stat::number_of_executed_units|cov:" "$artifacts/$name.log" | tail -n 2
    fi
    rm -rf "$scratch"
done
if [ "$found" = 0 ]; then
    echo "no fuzz targets in $build/fuzz (configure with -DSALON_FUZZ=ON and clang)"
    exit 1
fi
exit $status
