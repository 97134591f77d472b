#!/usr/bin/env bash
# Draws Quorrin.ico: a line of text (three dark blocks on a baseline) whose base point, the red dot,
# jumps from the lower left corner to the lower right one along the blue arrow. Needs ImageMagick's
# convert; run it again only when the artwork changes, and commit the result.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Drawn once at 256 pixels, then scaled down for each size an icon carries.
/usr/bin/convert -size 256x256 xc:none \
  -fill 'rgb(192,220,192)' -stroke 'rgb(40,90,40)' -strokewidth 10 -draw 'roundrectangle 8,8 247,247 36,36' \
  -stroke none -fill 'rgb(30,30,30)' \
  -draw 'rectangle 52,122 92,172' -draw 'rectangle 108,122 148,172' -draw 'rectangle 164,122 204,172' \
  -stroke 'rgb(30,30,30)' -strokewidth 6 -draw 'line 44,186 212,186' \
  -stroke 'rgb(30,90,200)' -strokewidth 14 -fill none -draw 'arc 52,40 204,140 195,345' \
  -stroke none -fill 'rgb(30,90,200)' -draw 'polygon 214,62 222,112 176,96' \
  -fill 'rgb(220,30,30)' -stroke white -strokewidth 6 -draw 'circle 44,186 44,210' \
  -fill white -stroke 'rgb(220,30,30)' -strokewidth 8 -draw 'circle 212,186 212,204' \
  "$work/big.png"

for s in 16 24 32 48 256; do
  /usr/bin/convert "$work/big.png" -resize ${s}x${s} "$work/q$s.png"
done
/usr/bin/convert "$work/q16.png" "$work/q24.png" "$work/q32.png" "$work/q48.png" "$work/q256.png" Quorrin.ico
