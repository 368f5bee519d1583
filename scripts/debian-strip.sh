#!/bin/sh
# Strips an installed program as Debian's dh_strip does: its symbols and the .comment and .note
# sections (compiler identification a package does not need). scripts/package.sh makes it CMake's
# strip program (CMAKE_STRIP), which CPack runs on every program it packages.
exec strip --remove-section=.comment --remove-section=.note "$@"
