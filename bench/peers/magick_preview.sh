#!/usr/bin/env bash
# magick_preview.sh FILE.oes OUT.bmp WIDTHxHEIGHT: the preview job with ImageMagick: the pixel area
# of an OES file of Typ 4 or 9 read as raw grey (8 or 16 bits, little-endian, after the 512-byte
# header), a contrast stretch that clips 1 % at either end, a point sample down to the preview
# size and an 8-bit palette BMP.
set -euo pipefail
file=$1 out=$2 size=$3
read -r dx dy _ _ typ < <(od -An -t d4 -w20 -N 20 "$file")
case $typ in
    4) depth=8 ;;
    9) depth=16 ;;
    *) echo "magick_preview.sh: Typ $typ is not raw grey" >&2; exit 2 ;;
esac
exec /usr/bin/convert -size "${dx}x${dy}+512" -depth "$depth" -endian LSB "gray:$file" \
    -contrast-stretch 1%x1% -sample "${size}!" -depth 8 -type Palette -compress none "BMP3:$out"
