#!/usr/bin/env bash
# Installs what is missing, builds every library in both variants (no tests, benchmarks or
# examples) and installs the libraries, their headers, the CMake package and the pkg-config files.
# Usage: install.sh --prefix DIR [-j N]
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

prefix=""
args=()
while (($# > 0)); do
    case "$1" in
        --prefix) prefix="${2:?--prefix needs a directory}"; shift 2 ;;
        --prefix=*) prefix="${1#--prefix=}"; shift ;;
        *) args+=("$1"); shift ;;
    esac
done
[[ -n "$prefix" ]] || vux_fail "usage: $(basename "$0") --prefix DIR [-j N]"
vux_parse_jobs "${args[@]}"

vux_setup
build="$VUX_BUILD_ROOT/build-install"
vux_configure "$build" g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVUX_WERROR="$VUX_WERROR" \
    -DVUX_BUILD_PROFILING=ON -DVUX_BUILD_TESTS=OFF -DVUX_BUILD_BENCHMARKS=OFF -DVUX_BUILD_EXAMPLES=OFF
vux_build "$build"
vux_step "Installing into $prefix"
cmake --install "$build" --prefix "$prefix"
