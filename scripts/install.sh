#!/usr/bin/env bash
# Installs what building the libraries needs where it is missing (g++, CMake, Ninja, pkg-config,
# GMP), builds every library in both variants (no tests, benchmarks or examples) and installs the
# libraries, their headers, the CMake package and the pkg-config files.
# Warnings do not stop the build unless VUX_WERROR=ON is set.
# Usage: install.sh --prefix DIR [-j N]
VUX_WERROR="${VUX_WERROR:-OFF}"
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

vux_setup "${VUX_LIBRARY_PACKAGES[@]}"

# The main build of the test and example scripts (build-main) compiles the same sources with the
# same compiler, type and variants: when it is there, its libraries are brought up to date and
# installed instead of building them all again. Only a build-main the scripts would have made
# qualifies (g++, RelWithDebInfo, both variants, no sanitizer, no extra flags, warnings fatal
# there whenever they are asked to be here); if bringing it up to date fails, the install builds
# its own directory as usual.
main_build_usable() {
    local cache="$VUX_MAIN_BUILD/CMakeCache.txt" gxx
    [[ -f "$cache" ]] || return 1
    gxx="$(command -v g++)" || return 1
    local want=("CMAKE_CXX_COMPILER:[A-Z]*=$gxx" "CMAKE_BUILD_TYPE:[A-Z]*=RelWithDebInfo"
        "CMAKE_CXX_FLAGS:[A-Z]*=" "CMAKE_CXX_FLAGS_RELWITHDEBINFO:[A-Z]*=-O2 -g -DNDEBUG"
        "VUX_BUILD_PROFILING:[A-Z]*=ON" "VUX_SANITIZE:[A-Z]*=" "VUX_TEST_LABEL:[A-Z]*=")
    [[ "$VUX_WERROR" == OFF ]] || want+=("VUX_WERROR:[A-Z]*=ON")
    local line
    for line in "${want[@]}"; do
        grep -qx "$line" "$cache" || return 1
    done
}

build=""
if main_build_usable; then
    if vux_build "$VUX_MAIN_BUILD" vux-libraries; then
        build="$VUX_MAIN_BUILD"
    else
        vux_step "Bringing $VUX_MAIN_BUILD up to date failed: building the libraries apart"
    fi
fi
if [[ -z "$build" ]]; then
    build="$VUX_BUILD_ROOT/build-install"
    vux_configure "$build" g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVUX_WERROR="$VUX_WERROR" \
        -DVUX_BUILD_PROFILING=ON -DVUX_BUILD_TESTS=OFF -DVUX_BUILD_BENCHMARKS=OFF -DVUX_BUILD_EXAMPLES=OFF
    vux_build "$build"
fi
vux_step "Installing $build into $prefix"
cmake --install "$build" --prefix "$prefix"
