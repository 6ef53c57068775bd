# shellcheck shell=bash disable=SC2154 # tool, cache, log, src: the sourcing script's
# The part shared by the scripts that build libraries from Debian's source
# packages (scripts/vorbis-dlls.sh, scripts/web-libs.sh); they source it.
# The sourcing script sets, before it calls anything here:
#   tool   the name each line it prints starts with
#   cache  the folder of the source packages, shared by every run and clone
#   log    the file that gets the full output of the steps
#   src    the folder the sources are unpacked into, one folder a package
# The source packages are downloaded with apt-get into the cache, through an
# apt state of their own there (the machine's apt configuration is left
# alone), and reused from there as long as each file matches the SHA-256 sum
# its .dsc gives.

fail() {
  echo "$tool: $*; the end of $log:" >&2
  tail -n 60 "$log" >&2
  exit 1
}
# step <what> <command...>: one line, the command's output into the log. The
# command runs in a subshell that stops at its first failure (it would not
# stop inside a condition).
step() {
  local what=$1 status
  shift
  echo "$tool: $what"
  echo "=== $what" >>"$log"
  set +e
  (
    set -e
    "$@"
  ) >>"$log" 2>&1
  status=$?
  set -e
  [ $status = 0 ] || fail "failed: $what"
}
# present <folder> <file...>: whether each file is in the folder, and not
# empty.
present() {
  local dir=$1 f
  shift
  for f in "$@"; do
    [ -s "$dir/$f" ] || return 1
  done
}
# put <file> <path>: the file is written beside its place and renamed into
# it, so a run stopped half way leaves no file that looks whole but is not.
put() {
  cp "$1" "$2.part"
  mv -f "$2.part" "$2"
}

# The newest .dsc of a package in the cache.
dsc_of() {
  find "$cache" -maxdepth 1 -name "$1_*.dsc" | sort -V | tail -n 1
}
# The files a .dsc lists, with their SHA-256 sums ("sum  name" lines).
dsc_sums() {
  sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$1" | awk '{print $1 "  " $3}'
}
# Whether a package's .dsc is whole and each file it lists matches its sum.
complete() {
  local dsc
  dsc=$(dsc_of "$1")
  [ -n "$dsc" ] && grep -q '^-----END PGP SIGNATURE-----' "$dsc" || return 1
  [ -n "$(dsc_sums "$dsc")" ] && (cd "$cache" && dsc_sums "$dsc" | sha256sum --quiet -c - >/dev/null 2>&1)
}
# download <package...>: apt-get with a source list and state of its own
# under the cache: Debian's deb-src of bookworm on the mirror the machine
# already uses.
download() {
  local uri=""
  [ -f /etc/apt/sources.list.d/debian.sources ] &&
    uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  [ -z "$uri" ] && [ -f /etc/apt/sources.list ] &&
    uri=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z+]+:\/\//) { print $i; exit } }' \
      /etc/apt/sources.list)
  if [ -z "$uri" ]; then
    echo "no Debian mirror in /etc/apt/sources.list.d/debian.sources nor /etc/apt/sources.list"
    return 1
  fi
  local apt="$cache/apt"
  mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache"
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: %s\n' \
    "$uri" /usr/share/keyrings/debian-archive-keyring.gpg >"$apt/parts/src.sources"
  local o=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/parts"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  # apt checks what it downloads against the signed index, and downloads
  # again a file already in the folder that does not match.
  apt-get "${o[@]}" update
  (cd "$cache" && apt-get "${o[@]}" source --download-only "$@")
}

# unpack <package>: the upstream tarball into $src/<package>, then Debian's
# folder over it and Debian's patches (fixes of the libraries among them).
unpack() {
  local dsc dir="$src/$1" p opts
  dsc=$(dsc_of "$1")
  mkdir -p "$dir"
  local files
  files=$(dsc_sums "$dsc" | awk '{print $2}')
  # (An upstream signature, .orig.tar.gz.asc, may be listed beside it.)
  tar -xf "$cache/$(grep '\.orig\.tar\.[a-z0-9]*$' <<<"$files")" -C "$dir" --strip-components=1
  tar -xf "$cache/$(grep '\.debian\.tar\.' <<<"$files")" -C "$dir"
  ls "$dir/debian/copyright"
  if [ -f "$dir/debian/patches/series" ]; then
    sed 's/#.*//' "$dir/debian/patches/series" | while read -r p opts; do
      if [ -n "$p" ]; then
        echo "applying $p"
        # shellcheck disable=SC2086 # the series' options, as words
        patch -d "$dir" --forward --batch ${opts:--p1} -i "debian/patches/$p"
      fi
    done
  fi
}

# sources <package...>: the packages in the cache (downloaded when a file is
# missing or does not match its .dsc), unpacked into $src. Runs side by side
# take turns on the cache.
sources() {
  local p i missing=() names
  exec 8>"$cache/.lock"
  flock 8
  for p in "$@"; do
    complete "$p" || missing+=("$p")
  done
  if [ ${#missing[@]} = 0 ]; then
    echo "$tool: the source packages are in $cache"
  else
    # "a", "a and b", "a, b and c"
    names=${missing[0]}
    for ((i = 1; i < ${#missing[@]}; i++)); do
      if [ $i = $((${#missing[@]} - 1)) ]; then names+=" and ${missing[i]}"; else names+=", ${missing[i]}"; fi
    done
    step "downloading Debian's source packages of $names into $cache" download "${missing[@]}"
    for p in "${missing[@]}"; do
      complete "$p" || fail "the source packages in $cache do not match their .dsc"
    done
  fi
  mkdir -p "$src"
  for p in "$@"; do
    step "unpacking $(basename "$(dsc_of "$p")" .dsc)" unpack "$p"
  done
  exec 8>&-
}
