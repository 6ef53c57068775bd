#!/usr/bin/env bash
# Runs a command (a Windows program under with-wine.sh) with Wine's sound
# recorded: ALSA's default device, which Wine plays every output on, writes
# what each output plays to <folder>/out-<rate>-<channels>-<bits>.raw, so the
# engine's stream (44.1 kHz 16-bit stereo) and the system's music player
# (opened in its file's own format) land in files of their own. An output
# opened again adds to its file: the media player opens one for every play.
# BRIMEL_AUDIO_DIR names the folder as the Windows program sees it; the
# folder goes when the command ends.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/brimel-audio.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cat >"$dir/asound.conf" <<CONF
</usr/share/alsa/alsa.conf>
pcm.!default { type file  slave.pcm "null"  file "$dir/out-%r-%c-%b.raw"  format "raw"  truncate false }
ctl.!default { type hw card 0 }
CONF
export ALSA_CONFIG_PATH="$dir/asound.conf" BRIMEL_AUDIO_DIR="Z:$dir"
"$@"
