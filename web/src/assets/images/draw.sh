#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Draws the page's six small icons with ImageMagick. The PNGs are committed; run this only to
# change them. White glyphs on an accent tile read on both the light and the dark theme.
set -euo pipefail
cd "$(dirname "$0")"

tile() { # name colour draw-commands...
  local name=$1 colour=$2
  shift 2
  convert -size 64x64 xc:none -fill "$colour" -draw 'roundrectangle 0,0 63,63 12,12' \
    -stroke white -strokewidth 4 -fill none "$@" -strip "PNG32:$name.png"
}

# App logo: a sine wave through a measurement window.
tile logo '#1d4ed8' -draw 'rectangle 10,14 54,50' \
  -draw 'path "M 14,32 C 20,14 26,14 32,32 S 44,50 50,32"'
# PELKAR: an instrument front with a display and one knob.
tile pelkar '#0f766e' -draw 'rectangle 10,16 54,48' -draw 'rectangle 16,22 36,34' \
  -fill white -draw 'circle 45,38 45,34'
# QUORIN: an instrument front with a wide display and two knobs.
tile quorin '#6d28d9' -draw 'rectangle 8,14 56,50' -draw 'rectangle 14,20 50,32' \
  -fill white -draw 'circle 22,42 22,39' -draw 'circle 42,42 42,39'
# Capacitor symbol: two plates between leads.
tile capacitor '#1d4ed8' -draw 'line 6,32 27,32' -draw 'line 37,32 58,32' \
  -strokewidth 5 -draw 'line 27,16 27,48' -draw 'line 37,16 37,48'
# Inductor symbol: four loops between leads.
tile inductor '#1d4ed8' -draw 'line 4,36 12,36' -draw 'line 52,36 60,36' \
  -draw 'path "M 12,36 C 12,18 22,18 22,36 C 22,18 32,18 32,36 C 32,18 42,18 42,36 C 42,18 52,18 52,36"'
# Outside the instrument's specified range: a warning triangle.
convert -size 64x64 xc:none -fill '#b45309' -stroke '#b45309' -strokewidth 6 \
  -draw 'polygon 32,6 60,56 4,56' -stroke white -strokewidth 6 -draw 'line 32,22 32,40' \
  -fill white -stroke none -draw 'circle 32,49 32,45.5' -strip PNG32:warning.png
