#!/bin/bash
# Writes the small JPEG seeds of fuzz_jpeg into fuzz/seeds/jpeg: one of each
# kind the decoder meets (grey, colour at each subsampling, progressive,
# optimised tables, CMYK, one pixel), with
# ImageMagick. The transmitter picture is linked beside them.
set -euo pipefail
out="$(dirname "$0")/seeds/jpeg"
mkdir -p "$out"
pattern=(-size 24x16 gradient:red-blue -swirl 90)
make() { local name=$1; shift; convert "${pattern[@]}" "$@" -strip "$out/$name.jpg"; }
make grey -colorspace Gray
make colour-420 -sampling-factor 2x2
make colour-422 -sampling-factor 2x1
make colour-444 -sampling-factor 1x1
make progressive -interlace Plane
make progressive-grey -interlace Plane -colorspace Gray
make optimised -define jpeg:optimize-coding=true -quality 30
make cmyk -colorspace CMYK
convert -size 1x1 xc:white -strip "$out/one-pixel.jpg"
ln -sf ../../../assets/transmitter.jpg "$out/transmitter.jpg"
