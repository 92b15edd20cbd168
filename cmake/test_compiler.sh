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
for argument in "$@"; do
  case "$argument" in
    -Wno-subobject-linkage) ;;
    *) arguments+=("$argument") ;;
  esac
done
exec "${launcher[@]}" "$clang" "${arguments[@]}"
