#!/bin/sh
# Makes data/videoclip1.mp4, the sample clip copied into the Videos folder on first run: ten
# seconds of a generated test pattern with a frame counter and a 1 kHz tone, 640x360, 25 fps.
# Generated content only; run from anywhere. Needs the ffmpeg tool.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/data/videoclip1.mp4"
ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=640x360:rate=25:duration=10" \
    -f lavfi -i "sine=frequency=1000:sample_rate=44100:duration=10" \
    -c:v libx264 -preset veryslow -crf 30 -g 50 -bf 2 -pix_fmt yuv420p \
    -c:a aac -b:a 48k -ac 1 \
    -map_metadata -1 -fflags +bitexact -flags:v +bitexact -flags:a +bitexact \
    -movflags +faststart "$out"
echo "$out: $(wc -c < "$out") bytes"
