#!/usr/bin/env bash
# Builds the Debian package build/package/cardenor_<version>_<arch>.deb (CPack; dependencies from
# dpkg-shlibdeps). It reuses the build tree of scripts/test.sh and builds only the installed programs.
#
# scripts/package.sh --smoke  then also installs the package with apt-get (as on a fresh machine:
# its dependencies resolve from the archive), runs both programs from their installed paths and
# removes the package again (a cardenor package installed before is removed first):
#   cardenor-cli --version                  must print what the build tree's cardenor-cli prints;
#   cardenor, offscreen, in a fresh $HOME   must start, end cleanly on SIGTERM with exit status 0 and
#                                           leave its settings and workspace in ~/.local/share/Cardenor.
set -euo pipefail
cd "$(dirname "$0")/.."
smoke=0
case "${1:-}" in
  "") ;;
  --smoke) smoke=1 ;;
  *) echo "usage: scripts/package.sh [--smoke]" >&2; exit 2 ;;
esac
start=$SECONDS
scripts/install-deps.sh
build=build
# scripts/test.sh's options, plus what a package must be: the windows built, no sanitizer.
cmake -S . -B "$build" -G Ninja -DCARDENOR_WERROR=ON -DCARDENOR_BUILD_UI=ON \
      -DCARDENOR_SANITIZE=OFF -DCARDENOR_TSAN=OFF -DCARDENOR_FUZZ=OFF >/dev/null
cmake --build "$build" -j2 --target cardenor_programs
rm -f "$build"/package/cardenor_*.deb
(cd "$build" && cpack --config CPackConfig.cmake -B package >/dev/null)
debs=("$build"/package/cardenor_*.deb)
deb=$(realpath "${debs[0]}")
echo "== $deb ($(du -k "$deb" | cut -f1) KiB, built in $((SECONDS - start)) s)"
dpkg-deb --field "$deb" Package Version Architecture Depends
((smoke)) || exit 0

smoke_start=$SECONDS
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
fail() { echo "package smoke test: $*" >&2; exit 1; }
installed() { dpkg-query -W -f='${Status}' cardenor 2>/dev/null | grep -q "install ok installed"; }
home=$(mktemp -d)
pid=""
cleanup() {
  [[ -n "$pid" ]] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$home"
  if installed; then $sudo apt-get remove -y -qq cardenor >/dev/null || true; fi
}
trap cleanup EXIT

if installed; then
  echo "removing the cardenor package installed before"
  $sudo apt-get remove -y -qq cardenor >/dev/null
fi
# apt-get resolves the dependencies; with stale package lists, refresh them once and try again.
if ! $sudo apt-get install -y -qq "$deb" >"$home/apt.log" 2>&1; then
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "$deb" >"$home/apt.log" 2>&1 || { cat "$home/apt.log"; fail "apt-get install failed"; }
fi
installed || fail "cardenor is not installed after apt-get install"
for f in /usr/bin/cardenor /usr/bin/cardenor-cli /usr/share/cardenor/LANGUAGE/English.lng \
         /usr/share/cardenor/LANGUAGE/Italiano.lng /usr/share/cardenor/LANGUAGE/DefaultFlag.bmp \
         /usr/share/applications/cardenor.desktop /usr/share/icons/hicolor/scalable/apps/cardenor.svg \
         /usr/share/icons/hicolor/48x48/apps/cardenor.png \
         /usr/share/man/man1/cardenor-cli.1 /usr/share/man/man1/cardenor-converter-sim.1 \
         /usr/bin/cardenor-converter-sim /usr/share/cardenor/sim/demo-line.json \
         /usr/share/doc/cardenor/user-guide.md /usr/share/doc/cardenor/main-window.png \
         /usr/share/doc/cardenor/copyright; do
  [[ -s "$f" ]] || fail "$f is missing"
done
depends=$(dpkg-query -W -f='${Depends}' cardenor)
[[ "$depends" == *libqt6widgets6* && "$depends" == *libc6* ]] || fail "dependencies not from shlibdeps: $depends"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate /usr/share/applications/cardenor.desktop || fail "invalid desktop entry"
fi

version=$(/usr/bin/cardenor-cli --version) || fail "cardenor-cli --version exited with $?"
[[ "$version" == "$("$build"/tools/cli/cardenor-cli --version)" ]] || fail "installed cardenor-cli prints '$version'"
echo "cardenor-cli --version: $version"

# The configurator in a fresh home: it catches SIGTERM once its main window exists; then it runs a
# little and SIGTERM must close it like its Close button (settings saved, exit status 0).
touch "$home/started"
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" QT_QPA_PLATFORM=offscreen /usr/bin/cardenor \
  >"$home/cardenor.log" 2>&1 &
pid=$!
catches_sigterm() {
  local mask
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null) || return 1
  [[ -n "$mask" ]] && (((16#$mask >> 14) & 1))  # SIGTERM is signal 15
}
for ((i = 0; i < 300; ++i)); do
  catches_sigterm && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
catches_sigterm || { cat "$home/cardenor.log"; fail "cardenor did not start"; }
sleep 2
kill -TERM "$pid"
for ((i = 0; i < 150; ++i)); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
status=0
kill -0 "$pid" 2>/dev/null && fail "cardenor did not end within 30 s of SIGTERM"
wait "$pid" || status=$?
pid=""
[[ $status -eq 0 ]] || { cat "$home/cardenor.log"; fail "cardenor exited with status $status on SIGTERM"; }
beside=$(find /usr/bin -maxdepth 1 -newer "$home/started" \( -name Cardenor.xml -o -name MASTER -o -name PROJECTS \
             -o -name LANGUAGE \) -print)
[[ -z "$beside" ]] || fail "the installed program wrote beside itself: ${beside//$'\n'/ }"
workspace="$home/.local/share/Cardenor"
grep -q "<Conf_Settings>" "$workspace/Cardenor.xml" 2>/dev/null || fail "no settings in $workspace/Cardenor.xml"
for f in MASTER PROJECTS LANGUAGE/English.lng LANGUAGE/Italiano.lng LANGUAGE/DefaultFlag.bmp; do
  [[ -e "$workspace/$f" ]] || fail "$workspace/$f is missing"
done
echo "cardenor: started offscreen, ended on SIGTERM with status 0, settings in ~/.local/share/Cardenor"

$sudo apt-get remove -y -qq cardenor >/dev/null
! installed || fail "cardenor is still installed after apt-get remove"
[[ ! -e /usr/bin/cardenor && ! -e /usr/bin/cardenor-cli ]] || fail "programs left after apt-get remove"
echo "== package smoke test passed (install, run, remove in $((SECONDS - smoke_start)) s; total $((SECONDS - start)) s)"
