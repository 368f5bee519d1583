#!/usr/bin/env bash
# Configures a build tree with Ninja, and with ccache when it is installed (CCACHE_DISABLE=1 turns
# it off for one run): scripts/configure.sh DIR [--debian-flags] [CMAKE OPTIONS...]
#
# --debian-flags  builds with Debian's build flags, every hardening feature on (dpkg-buildflags with
#                 DEB_BUILD_MAINT_OPTIONS=hardening=+all: _FORTIFY_SOURCE, -fstack-protector-strong,
#                 -Wformat -Werror=format-security, relro, bind-now). scripts/test.sh and
#                 scripts/package.sh share the tree build/ with these flags, so the package holds
#                 exactly the programs the tests ran against.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"
shift
options=()
if [[ "${1:-}" == "--debian-flags" ]]; then
  shift
  flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
  options+=("-DCMAKE_CXX_FLAGS=$(flags CPPFLAGS) $(flags CXXFLAGS)"
            "-DCMAKE_EXE_LINKER_FLAGS=$(flags LDFLAGS)" "-DCMAKE_SHARED_LINKER_FLAGS=$(flags LDFLAGS)")
fi
if command -v ccache >/dev/null; then
  options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
  options+=(-UCMAKE_CXX_COMPILER_LAUNCHER)
fi
cmake -S . -B "$dir" -G Ninja "${options[@]}" "$@" >/dev/null
