#!/usr/bin/env bash
# Compiler launcher of the test programs' own code: compiles with clang++ in
# place of the compiler the build was configured with (g++).
#
#   test_compiler.sh <clang++> [<launcher>...] -- <configured compiler> <arguments>...
#
# <launcher> is the build's own launcher (ccache), kept in front of clang++.
# Arguments only g++ knows are dropped.
set -euo pipefail
clang="$1"
shift
launcher=()
while [ "$1" != "--" ]; do
  launcher+=("$1")
  shift
done
shift 2
arguments=()
header=false
output=""
previous=""
for argument in "$@"; do
  case "$argument" in
    -Wno-subobject-linkage) ;;
    *) arguments+=("$argument") ;;
  esac
  if [ "$previous" = "-x" ] && [ "$argument" = "c++-header" ]; then
    header=true
  elif [ "$previous" = "-o" ]; then
    output="$argument"
  fi
  previous="$argument"
done
# A precompiled header is made from `-include <name>` to <name>.gch. clang++
# would take an earlier <name>.gch found there as the header's precompiled
# form and build the new one on top of it, so the earlier one goes first.
if $header && [ -n "$output" ]; then
  rm -f "$output"
fi
exec "${launcher[@]}" "$clang" "${arguments[@]}"
