#!/usr/bin/env bash
# Remakes the game's voice clips with Debian's espeak-ng and sox:
#   tools/voices/make-voices.sh [output folder]      (default: page/audio/voices)
# Each clip is spoken, trimmed of its silences, narrowed to a radio band with a
# little compression and drive, normalised, and then brought into its length
# range: stretched or squeezed in tempo (never pitch) by at most a quarter,
# the rest with trailing silence or a trimmed tail. The output is mono 16-bit
# PCM at 22050 Hz with the plain 44-byte header, written without dither so the
# same tools give the same bytes. The page build only reads the WAV files; run
# this when a clip's words change. Installs espeak-ng and sox when missing.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out=${1:-$repo/page/audio/voices}

if ! command -v espeak-ng >/dev/null || ! command -v sox >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends espeak-ng sox
fi

VOICE=en-us+m3
SPEED=150
PITCH=42

# index|file stem|shortest s|longest s|words. The order is the catalogue's
# (page/audio/voices.cpp); the ranges are the ones the native tests check.
CLIPS=(
  "00|three|0.74|0.80|Three"
  "01|two|0.74|0.80|Two"
  "02|one|0.74|0.80|One"
  "03|mission|1.22|1.36|Mission start"
  "04|mission-mercury|1.08|1.39|Mission Mercury"
  "05|mission-venus|1.08|1.39|Mission Venus"
  "06|mission-earth|1.08|1.39|Mission Earth"
  "07|mission-mars|1.08|1.39|Mission Mars"
  "08|mission-jupiter|1.08|1.39|Mission Jupiter"
  "09|mission-saturn|1.08|1.39|Mission Saturn"
  "10|mission-uranus|1.08|1.39|Mission Uranus"
  "11|mission-neptune|1.08|1.39|Mission Neptune"
  "12|warp-mercury|1.22|1.52|Warp to Mercury"
  "13|warp-venus|1.22|1.52|Warp to Venus"
  "14|warp-earth|1.22|1.52|Warp to Earth"
  "15|warp-mars|1.22|1.52|Warp to Mars"
  "16|warp-jupiter|1.22|1.52|Warp to Jupiter"
  "17|warp-saturn|1.22|1.52|Warp to Saturn"
  "18|warp-uranus|1.22|1.52|Warp to Uranus"
  "19|warp-neptune|1.22|1.52|Warp to Neptune"
  "20|tank-destroyed|9.90|10.20|Warning. Armor breached. Your tank is destroyed. The drone camera is recording. Replaying the final moments of your mission. Stand by, commander."
  "21|warp-centauri|1.78|1.96|Warp to Alpha Centauri"
  "22|mission-centauri|1.64|1.82|Mission Alpha Centauri"
  "23|warp-moon|2.12|3.16|Warp to the Moon, companion of Earth"
  "24|mission-moon|2.12|3.16|Mission: the Moon, companion of Earth"
  "25|warp-io|2.12|3.16|Warp to Io, moon of Jupiter"
  "26|mission-io|2.12|3.16|Mission Io, moon of Jupiter"
  "27|warp-europa|2.12|3.16|Warp to Europa, moon of Jupiter"
  "28|mission-europa|2.12|3.16|Mission Europa, moon of Jupiter"
  "29|warp-ganymede|2.12|3.16|Warp to Ganymede, moon of Jupiter"
  "30|mission-ganymede|2.12|3.16|Mission Ganymede, moon of Jupiter"
  "31|warp-callisto|2.12|3.16|Warp to Callisto, moon of Jupiter"
  "32|mission-callisto|2.12|3.16|Mission Callisto, moon of Jupiter"
  "33|warp-titan|2.12|3.16|Warp to Titan, moon of Saturn"
  "34|mission-titan|2.12|3.16|Mission Titan, moon of Saturn"
  "35|warp-enceladus|2.12|3.16|Warp to Enceladus, moon of Saturn"
  "36|mission-enceladus|2.12|3.16|Mission Enceladus, moon of Saturn"
  "37|warp-triton|2.12|3.16|Warp to Triton, moon of Neptune"
  "38|mission-triton|2.12|3.16|Mission Triton, moon of Neptune"
  "39|warp-pluto|2.12|3.16|Warp to Pluto, the dwarf planet"
  "40|mission-pluto|2.12|3.16|Mission Pluto, the dwarf planet"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
rm -f "$out"/*.wav

# Seconds of a WAV file.
seconds() { soxi -D "$1"; }
# awk for the arithmetic, printing with enough digits for sox.
calc() { awk "BEGIN { printf \"%.5f\", $1 }"; }

# The radio band: trimmed silences, a telephone-like band, firm compression, a
# touch of drive, the level just under full scale.
SHAPE=(silence 1 0.02 0.6% reverse silence 1 0.02 0.6% reverse
  highpass 280 lowpass 3400 compand 0.005,0.12 -70,-70,-40,-24,0,-8 -2 overdrive 3 20
  highpass 200 norm -1)
# The plain 44-byte PCM header, mono, 16 bits, 22050 Hz, no dither.
FORMAT=(-D -t wav -e signed-integer -b 16 -c 1 -r 22050)

for entry in "${CLIPS[@]}"; do
  IFS='|' read -r index stem shortest longest words <<<"$entry"
  raw=$work/raw.wav shaped=$work/shaped.wav timed=$work/timed.wav
  espeak-ng -v "$VOICE" -s "$SPEED" -p "$PITCH" -w "$raw" "$words"
  sox -V1 "$raw" "${FORMAT[@]}" "$shaped" "${SHAPE[@]}"

  # Aim a little inside the range; change the tempo by at most a quarter.
  length=$(seconds "$shaped")
  low=$(calc "$shortest + 0.2 * ($longest - $shortest)")
  high=$(calc "$longest - 0.2 * ($longest - $shortest)")
  target=$(calc "$length < $low ? $low : ($length > $high ? $high : $length)")
  factor=$(calc "$length / $target")
  factor=$(calc "$factor < 0.8 ? 0.8 : ($factor > 1.25 ? 1.25 : $factor)")
  sox -V1 "$shaped" "${FORMAT[@]}" "$timed" tempo -s "$factor"

  # Whatever the tempo left over: silence after the words, or a faded tail.
  length=$(seconds "$timed")
  target=$(calc "$length < $low ? $low : ($length > $high ? $high : $length)")
  file=$out/$index-$stem.wav
  sox -V1 "$timed" "${FORMAT[@]}" "$file" fade t 0.004 -0 0.03 pad 0 1 trim 0 "$target"
  printf '%s  %ss  %s\n' "$(basename "$file")" "$(seconds "$file")" "$words"
done
