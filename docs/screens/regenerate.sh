#!/usr/bin/env bash
# Regenerates the README's screenshots with the headless runner: the demo
# script and the hair spa script (which plays on through every activity),
# both on a 540 x 960 window, keeping one picture of each main screen.
#   docs/screens/regenerate.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
salon="${1:-$root/build}/salon"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$salon" --headless --script "$root/tests/scripts/demo.salon" --data "$work/d1" --shots "$work/demo" >/dev/null
sed 's/^window .*/window 540 960/' "$root/tests/scripts/hair_spa.salon" >"$work/hair_spa.salon"
"$salon" --headless --script "$work/hair_spa.salon" --data "$work/d2" --shots "$work/spa" >/dev/null

while read -r from to; do
  cp "$work/$from" "$here/$to"
done <<'LIST'
demo/02-main.png main.png
demo/03-girls.png girl-selection.png
demo/04-map.png activity-map.png
spa/01-spa-start.png hair-spa.png
spa/11-spa-done.png hair-spa-done.png
spa/style1-15-styled.png hair-styling.png
spa/16-makeup-done.png makeup.png
spa/18-photo-shoot.png photo-shoot.png
LIST
echo "screenshots in $here"
