#!/usr/bin/env bash
# Runs a command in this checkout inside a fresh Debian 12 root: a minimal
# system (mmdebstrap's minbase variant: the required packages and apt) made
# anew from the package archive for every run, with nothing else installed.
# Whatever the command needs beyond that must come from the project's own
# install scripts, so a package that is only on this machine by chance
# cannot hide a missing install step.
#
#   scripts/fresh-debian.sh ./scripts/windows.sh -R win32_glyphs
#
# The checkout is mounted at the same path inside the root, so what the
# command builds and prints stays valid outside. Kept across runs, as on a
# developer's machine: downloaded packages (~/.cache/brimel/debs) and what the
# scripts build from source (~/.cache/brimel, the Ogg Vorbis DLLs among it).
# The root lives under BRIMEL_FRESH_ROOT_DIR (default /var/tmp) and is
# removed at the end. Needs root (mounts and chroot) and the network to the
# package archive.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }
repo=$(cd "$(dirname "$0")/.." && pwd)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/brimel"
[ "$(id -u)" = 0 ] || { echo "fresh-debian.sh: needs root (mount, chroot)" >&2; exit 2; }

if ! command -v mmdebstrap >/dev/null; then
  echo "Installing mmdebstrap (builds the fresh Debian root)"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update -qq >/dev/null
  apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends mmdebstrap >/dev/null
fi

work=$(mktemp -d "${BRIMEL_FRESH_ROOT_DIR:-/var/tmp}/brimel-fresh.XXXXXX")
root="$work/root"
cleanup() {
  # The mounts live in the command's own mount namespace and are gone with
  # it; refuse to remove anything that is still mounted all the same.
  if findmnt -rn -o TARGET | grep -qF "$root"; then
    echo "fresh-debian.sh: $root still has mounts; left in place" >&2
  else
    rm -rf --one-file-system "$work"
  fi
}
trap cleanup EXIT

# The same archive and suites as this machine's (bookworm with its updates
# and security fixes), so the root gets the packages a fresh machine would.
mirror=http://deb.debian.org/debian
security=http://deb.debian.org/debian-security
echo "Making a fresh Debian 12 root in $root (log: $work/mmdebstrap.log)"
mkdir -p "$cache/debs"
if ! mmdebstrap --variant=minbase --mode=root --skip=cleanup/apt/cache \
     --aptopt='Binary::apt-get::APT::Keep-Downloaded-Packages "true"' \
     bookworm "$root" \
     "deb $mirror bookworm main" "deb $mirror bookworm-updates main" \
     "deb $security bookworm-security main" >"$work/mmdebstrap.log" 2>&1; then
  cat "$work/mmdebstrap.log" >&2
  exit 1
fi

# Inside a private mount namespace: the system's pseudo file systems, the
# checkout at its own path, the caches, and name resolution for apt.
cmd=$(printf '%q ' "$@")
# The environment inside is a login's, plus the project's own settings.
pass=(CI="${CI:-}" BRIMEL_IN_FRESH_ROOT=1)
while IFS= read -r -d '' v; do
  case $v in BRIMEL_*=*|FUZZ_SECONDS=*) pass+=("$v") ;; esac
done < <(env -0)
unshare --mount --propagation private bash -euo pipefail -c '
  root=$1 repo=$2 cache=$3 cmd=$4
  shift 4
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mkdir -p "$root/dev/shm" && mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
  mkdir -p "$root$repo" "$root/root/.cache/brimel" "$root/var/cache/apt/archives"
  mount --bind "$repo" "$root$repo"
  mount --bind "$cache" "$root/root/.cache/brimel"
  mount --bind "$cache/debs" "$root/var/cache/apt/archives"
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    "$@" /bin/bash -c "cd \"$repo\" && exec $cmd"
' fresh-debian "$root" "$repo" "$cache" "$cmd" "${pass[@]}"
