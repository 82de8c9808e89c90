#!/bin/sh
# Writes the seed corpus of the picture reader's fuzz target: a small picture in every
# format it reads (one with transparency, one animated, one with an EXIF orientation),
# written by ImageMagick. Run from anywhere; the files go to corpus/picture beside this script.
set -eu
out="$(dirname "$0")/corpus/picture"
mkdir -p "$out"
cd "$out"
convert -size 10x10 gradient:red-blue seed.png
convert -size 12x9 gradient:green-yellow -quality 70 seed.jpg
convert -size 8x8 xc:orange seed.bmp
convert -size 8x8 xc:none -fill blue -draw 'circle 4,4 4,1' alpha.png
convert -delay 10 -size 6x6 xc:red xc:blue anim.gif
convert -size 9x7 gradient:white-black seed.webp
convert -size 7x7 xc:purple -compress lzw seed.tif
convert -size 16x8 gradient:red-green -orient RightTop rotated.jpg
