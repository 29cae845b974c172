# Settings shared by the Windows scripts; sourced, not run.
# VISAGE_WINDOWS_CACHE: where libraries are built once, outside the tree.
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
triplet=x86_64-w64-mingw32
toolchain_file=$repo_root/cmake/mingw-w64-x86_64.cmake
if [ -z "${VISAGE_WINDOWS_CACHE:-}" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    VISAGE_WINDOWS_CACHE=/var/cache/visage-windows
  else
    VISAGE_WINDOWS_CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/visage-windows
  fi
fi
jobs=${VISAGE_WINDOWS_JOBS:-2}
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

# The cross compiler, Wine, and what the library builds and the installer need.
windows_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
  wine wine64 nasm dpkg-dev meson)

say() { echo "windows: $*" >&2; }

# Source packages need a deb-src entry; one is added beside each deb entry of
# Debian's sources file, with the same archive, suites, components and key.
ensure_deb_src() {
  if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  local sources=/etc/apt/sources.list.d/debian.sources
  [ -f "$sources" ] || { say "no deb-src entry and no $sources to derive one from"; exit 1; }
  say "adding a deb-src entry (/etc/apt/sources.list.d/visage-deb-src.sources)"
  sed -n 's/^Types: deb$/Types: deb-src/; /^#/d; p' "$sources" |
    $sudo tee /etc/apt/sources.list.d/visage-deb-src.sources >/dev/null
  $sudo apt-get update -qq
}

# The versions of a source package the archive offers, newest first.
source_versions() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -rV -u
}

# Unpacks a Debian source package (with Debian's patches) into $3, once;
# returns 1 when the archive does not have it.
fetch_source() {
  local package=$1 version=$2 into=$3
  [ -f "$into/.unpacked" ] && return
  rm -rf "$into" "$into.tmp"
  mkdir -p "$into.tmp"
  if ! (cd "$into.tmp" && apt-get source -qq "$package=$version" >"$into.tmp.log" 2>&1); then
    say "apt-get source $package=$version: $(grep -m1 '^E:' "$into.tmp.log" || tail -1 "$into.tmp.log")"
    rm -rf "$into.tmp" "$into.tmp.log"
    return 1
  fi
  local dir
  dir=$(find "$into.tmp" -mindepth 1 -maxdepth 1 -type d | head -1)
  mv "$dir" "$into"
  rm -rf "$into.tmp" "$into.tmp.log"
  touch "$into/.unpacked"
}

# Wine, with a prefix of its own in the cache, made once, and a server that
# stays a while after the last program ends, so that the next starts fast
# (about 0.2 s instead of 4).
prepare_wine() {
  export WINEPREFIX=$VISAGE_WINDOWS_CACHE/wine-prefix WINEARCH=win64 WINEDEBUG=-all
  # No Mono or Gecko: nothing here needs them, and installing them asks.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/.ready" ]; then
    mkdir -p "$VISAGE_WINDOWS_CACHE"
    (
      flock 9
      if [ ! -f "$WINEPREFIX/.ready" ]; then
        rm -rf "$WINEPREFIX"
        wineboot --init >/dev/null 2>&1
        wineserver -w
        touch "$WINEPREFIX/.ready"
      fi
    ) 9>"$VISAGE_WINDOWS_CACHE/.wine-lock"
  fi
  # Started here with no terminal or pipe of ours: whatever starts the server
  # and Wine's services holds their output open as long as they run, and a
  # test runner waits for its pipes to close. It stays ten minutes after the
  # last program ends.
  if ! wine_server_running; then
    wineserver -p600 </dev/null >/dev/null 2>&1 || true
    wine wineboot </dev/null >/dev/null 2>&1 || true
  fi
}

# The Windows libheif decodes only: the photo tests' HEIC and AVIF sources are
# the files the Linux build's encoders write, recorded afresh by its own run of
# the same tests (tests/photos/heif_recording.h) in LINUX_BUILD.
record_heif_sources() {
  local linux_build=$1
  local recordings=$linux_build/tests/photos/heif-recordings
  rm -rf "$recordings"
  echo "Linux: the photo tests, recording their HEIC and AVIF sources in $recordings"
  VISAGE_HEIF_RECORDINGS=$recordings "$linux_build/tests/photos/visage_photos_tests" --gtest_brief=1
}

# Whether the server of the prefix runs: it works in a folder named after
# the prefix's device and inode.
wine_server_running() {
  local want pid
  want=server-$(stat -c '%D' "$WINEPREFIX")-$(printf '%x' "$(stat -c '%i' "$WINEPREFIX")")
  for pid in $(pgrep -x wineserver64; pgrep -x wineserver); do
    [[ $(readlink "/proc/$pid/cwd" 2>/dev/null) == */"$want" ]] && return 0
  done
  return 1
}
