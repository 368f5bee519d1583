#!/usr/bin/env bash
# Builds the Debian package build/package/cardenor_<version>_<arch>.deb (CPack; dependencies from
# dpkg-shlibdeps) with Debian's build flags (scripts/configure.sh --debian-flags). It reuses the
# build tree of scripts/test.sh and builds only what is installed: the three programs and their
# manual pages.
#
# scripts/package.sh --smoke  then checks the package as a Debian packager and a user would:
#   lintian --pedantic                      no error and no warning (the infos left on purpose are
#                                           listed, with the reason, in the README's packaging note);
#   appstreamcli validate                   the AppStream entry is valid;
# installs it with apt-get (as on a fresh machine: its dependencies resolve from the archive; a
# cardenor package installed before is removed first), runs it from its installed paths and
# removes it again:
#   cardenor --version, cardenor-cli --version   must print what the build tree's programs print;
#   the examples of /usr/share/cardenor/examples  decode, decode --wireless and build-images run;
#   bash completion                         sourced, it completes cardenor-cli's commands;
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
scripts/configure.sh "$build" --debian-flags -DCARDENOR_WERROR=ON -DCARDENOR_BUILD_UI=ON \
      -DCARDENOR_SANITIZE=OFF -DCARDENOR_TSAN=OFF -DCARDENOR_FUZZ=OFF -DCMAKE_STRIP="$PWD/scripts/debian-strip.sh"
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

# lintian: errors and warnings fail; infos and pedantic notes are printed.
lintian_out=$(lintian --pedantic --display-info --tag-display-limit 0 "$deb" 2>&1) || true
[[ -z "$lintian_out" ]] || echo "$lintian_out"
if grep -qE '^[EW]: ' <<<"$lintian_out"; then fail "lintian reports errors or warnings"; fi
echo "lintian --pedantic: no error, no warning"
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
         /usr/share/man/man1/cardenor.1.gz /usr/share/man/man1/cardenor-cli.1.gz \
         /usr/share/man/man1/cardenor-converter-sim.1.gz \
         /usr/bin/cardenor-converter-sim /usr/share/cardenor/examples/demo-line.json \
         /usr/share/cardenor/examples/README /usr/share/cardenor/examples/Plant1/ParGen.xml \
         /usr/share/metainfo/invalid.cardenor.Cardenor.metainfo.xml \
         /usr/share/bash-completion/completions/cardenor-cli \
         /usr/share/doc/cardenor/user-guide.md /usr/share/doc/cardenor/main-window.png \
         /usr/share/doc/cardenor/copyright /usr/share/doc/cardenor/changelog.gz; do
  [[ -s "$f" ]] || fail "$f is missing"
done
depends=$(dpkg-query -W -f='${Depends}' cardenor)
[[ "$depends" == *libqt6widgets6* && "$depends" == *libc6* ]] || fail "dependencies not from shlibdeps: $depends"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate /usr/share/applications/cardenor.desktop || fail "invalid desktop entry"
fi

appstreamcli validate --no-net /usr/share/metainfo/invalid.cardenor.Cardenor.metainfo.xml ||
  fail "invalid AppStream entry"
for page in cardenor cardenor-cli cardenor-converter-sim; do
  zcat "/usr/share/man/man1/$page.1.gz" | grep -q '^\.SH SYNOPSIS' || fail "man $page has no SYNOPSIS"
done
for section in '"EXIT STATUS"' EXAMPLES COMMANDS; do
  zcat /usr/share/man/man1/cardenor-cli.1.gz | grep -qx "\.SH $section" || fail "man cardenor-cli has no $section"
done

for built in src/cardenor tools/cli/cardenor-cli; do
  program=$(basename "$built")
  version=$(env -u DISPLAY -u WAYLAND_DISPLAY "/usr/bin/$program" --version) || fail "$program --version exited with $?"
  [[ "$version" == "$("$build/$built" --version)" ]] || fail "installed $program prints '$version'"
  echo "$program --version: $version"
done
/usr/bin/cardenor-converter-sim --version >/dev/null || fail "cardenor-converter-sim --version exited with $?"

# The examples, as the manual page gives them.
examples=/usr/share/cardenor/examples
out=$(cardenor-cli decode --wireless --module none --key 000102030405060708090A0B0C0D0E0F \
      "$(cat $examples/wireless-gas-mode7.hex)") || fail "decode --wireless of the example exited with $?"
grep -q "28504.27" <<<"$out" || fail "decode --wireless of the example shows no volume: $out"
cardenor-cli decode --json --file $examples/wired-frames.txt >"$home/frames.json" ||
  fail "decode --file of the example exited with $?"
cardenor-cli decode "$(cat $examples/wired-frame.hex)" >/dev/null || fail "decode of the example exited with $?"
cardenor-cli build-images --out "$home/banks" $examples/Plant1 >/dev/null || fail "build-images of the example failed"
[[ -s "$home/banks/bank1.bin" && -s "$home/banks/bank2.bin" ]] || fail "build-images wrote no bank files"
echo "examples: decode, decode --wireless, build-images run from $examples"

# Bash completion: the installed file defines it, and bash-completion's loader finds it by name.
completion=$(bash -c 'source /usr/share/bash-completion/completions/cardenor-cli && complete -p cardenor-cli') ||
  fail "no bash completion for cardenor-cli"
lazy=$(bash -c 'source /usr/share/bash-completion/bash_completion && _completion_loader cardenor-cli;
                COMP_WORDS=(cardenor-cli de); COMP_CWORD=1; COMP_LINE="cardenor-cli de"; COMP_POINT=15
                _cardenor_cli && echo "${COMPREPLY[@]}"') || fail "bash-completion does not load cardenor-cli's"
[[ "$lazy" == decode ]] || fail "completing 'cardenor-cli de' gives '$lazy'"
echo "bash completion: $completion"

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
[[ ! -e /usr/bin/cardenor && ! -e /usr/bin/cardenor-cli && ! -e /usr/share/cardenor/examples ]] ||
  fail "files left after apt-get remove"
echo "== package smoke test passed (install, run, remove in $((SECONDS - smoke_start)) s; total $((SECONDS - start)) s)"
