#!/usr/bin/env bash
# The setup as a user runs it, silently, in a Wine prefix of its own: it
# installs per user into %LOCALAPPDATA%\Programs\Visage with its Start menu
# entries, its uninstall entry and "Open with" for every picture type; the
# installed visage-cli.exe runs; then uninstall.exe /S takes every file,
# shortcut and registry entry away again.
#   setup_test.sh SETUP_EXE
set -euo pipefail
setup=$(realpath "$1")
source "$(dirname "$0")/../../tools/windows/common.sh"

fail() {
  echo "setup test: $*" >&2
  exit 1
}

work=$(mktemp -d)
# A home of its own: Wine links the user's Pictures and Desktop to $HOME.
export HOME=$work/home WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$HOME"
finish() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
wineboot --init >/dev/null 2>&1
# Wine's warning about its missing 32-bit half is no output of the program.
quiet_wine() { wine "$@" 2> >(grep -v -e wine32 -e multiarch -e 'dpkg --add' -e 'apt-get install' >&2); }
windows_variable() { quiet_wine cmd /c echo "%$1%" | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }

install=$(unix_path "$(windows_variable LOCALAPPDATA)\\Programs\\Visage")
menu=$(unix_path "$(windows_variable APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Visage")
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Visage'
classes='HKCU\Software\Classes'
types=(.bmp .png .jpg .jpeg .webp .heic .heif .avif)
files=(visage.exe visage-cli.exe shape_predictor_68_face_landmarks.landmarks
  mmod_human_face_detector.dat qt.conf LICENSE.txt README.txt translations/qtbase_zh_CN.qm
  uninstall.exe)

registry_value() { quiet_wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | grep -F "$2"; }
registry_default() { quiet_wine reg query "$1" /ve 2>/dev/null | tr -d '\r' | grep -F 'REG_SZ'; }

file "$setup" | grep -q 'PE32+ executable' || fail "$(basename "$setup") is not a 64-bit program: $(file -b "$setup")"
timeout 300 wine "$setup" /S 2>/dev/null || fail "the setup exited with $?"

for f in "${files[@]}"; do
  [ -f "$install/$f" ] || fail "the setup left no $install/$f"
done
ls "$install"/frontal_face_detector-dlib-*.dat >/dev/null 2>&1 || fail "the setup left no frontal detector"
[ ! -e "$install/shape_predictor_68_face_landmarks.dat" ] || fail "the setup installed dlib's landmark file too"
for link in Visage.lnk "Uninstall Visage.lnk"; do
  [ -f "$menu/$link" ] || fail "no Start menu entry $menu/$link"
done
registry_value "$uninstall_key" DisplayName | grep -q 'Visage$' || fail "no uninstall entry $uninstall_key"
registry_value "$uninstall_key" UninstallString | grep -qiF 'uninstall.exe' ||
  fail "the uninstall entry has no UninstallString"
registry_default "$classes\\Applications\\visage.exe\\shell\\open\\command" | grep -qF 'visage.exe" "%1"' ||
  fail "\"Open with\" has no command that hands the file to visage.exe"
for type in "${types[@]}"; do
  registry_value "$classes\\$type\\OpenWithProgids" Visage.Picture >/dev/null ||
    fail "Visage is not offered under \"Open with\" for $type"
  registry_value "$classes\\Applications\\visage.exe\\SupportedTypes" "$type" >/dev/null ||
    fail "visage.exe does not list $type as supported"
done
version=$(quiet_wine "$install/visage-cli.exe" --version | tr -d '\r' | head -1)
[[ $version == "visage-cli "* ]] || fail "the installed visage-cli.exe --version printed '$version'"
echo "installed: ${#files[@]} files, the Start menu entries, the uninstall entry, Open with for ${types[*]}; $version"

# The uninstaller copies itself away and runs from there: wait for the folder to go.
wine "$install/uninstall.exe" /S 2>/dev/null || fail "uninstall.exe exited with $?"
for _ in $(seq 1 120); do
  [ -e "$install" ] || break
  sleep 0.5
done
[ ! -e "$install" ] || fail "the uninstaller left $(find "$install" | head -5 | tr '\n' ' ')"
[ ! -e "$menu" ] || fail "the uninstaller left the Start menu folder $menu"
quiet_wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstaller left $uninstall_key"
quiet_wine reg query 'HKCU\Software\Visage' >/dev/null 2>&1 && fail "the uninstaller left HKCU\\Software\\Visage"
quiet_wine reg query "$classes\\Applications\\visage.exe" >/dev/null 2>&1 &&
  fail "the uninstaller left $classes\\Applications\\visage.exe"
quiet_wine reg query "$classes\\Visage.Picture" >/dev/null 2>&1 && fail "the uninstaller left $classes\\Visage.Picture"
for type in "${types[@]}"; do
  registry_value "$classes\\$type\\OpenWithProgids" Visage.Picture >/dev/null &&
    fail "the uninstaller left Visage under \"Open with\" for $type"
done
echo "uninstalled: no file, shortcut or registry entry left"
