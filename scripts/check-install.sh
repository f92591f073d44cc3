#!/usr/bin/env bash
# check-install.sh <build dir>
# Installs a finished build into a temporary prefix, compiles every installed header on its own
# (and below C++20, where each must stop at the one error naming the level it needs), and builds
# and runs one small consumer of each library twice, through the CMake package (find_package(vux))
# and through pkg-config, for the plain and the profiling variant; a consumer at C++23 both ways;
# and the README's guide program both ways, with the README's own CMake lines.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build="$(cd "${1:?usage: check-install.sh <build dir>}" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/vux-install-check.XXXXXX")"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
consumer="$VUX_ROOT/scripts/install-check"

vux_step "Installing $build into a temporary prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
    { cat "$work/install.log"; vux_fail "cmake --install"; }
config="$(find "$prefix" -name vuxConfig.cmake)"
[[ -n "$config" ]] || vux_fail "no vuxConfig.cmake installed"
if find "$prefix" -name '*vux-testing*' | grep -q .; then
    vux_fail "the test helpers were installed"
fi

pc="$(find "$prefix" -name vux.pc)"
[[ -n "$pc" ]] || vux_fail "no vux.pc installed"
export PKG_CONFIG_PATH="$(dirname "$pc")"
packages=(vux)
[[ -f "$PKG_CONFIG_PATH/vux_p.pc" ]] && packages+=(vux_p)

# Each installed header is compiled alone, in each variant: it includes all it needs, and nothing
# that stayed in the source tree or needs a build-only definition. The pkg-config flags set no
# language level: the program states its own.
includes="$prefix/include/vux"
mapfile -t headers < <(cd "$includes" && find . -name '*.h' | cut -d/ -f3- | sort)
((${#headers[@]} > 0)) || vux_fail "no header installed"
for package in "${packages[@]}"; do
    vux_step "Compiling each of ${#headers[@]} installed headers alone ($package)"
    export VUX_HEADER_FLAGS="$(pkg-config --cflags "$package")"
    printf '%s\n' "${headers[@]}" | xargs -P "$VUX_JOBS" -I{} bash -c \
        'printf "#include \"%s\"\n" "$1" | g++ -std=c++20 $VUX_HEADER_FLAGS -Wall -Wextra -Werror -fsyntax-only -x c++ - ||
             { echo "*** $1 does not compile on its own"; exit 1; }' _ {} ||
        vux_fail "an installed header does not compile on its own"
done

# Below C++20 the first error, and with -Wfatal-errors the only one, is the one naming the level.
level_error='#error "vux needs C++20 or later (compile with -std=c++20)"'
vux_step "Each installed header alone at C++17: stops at the one error naming the level"
export VUX_HEADER_FLAGS="$(pkg-config --cflags vux)" VUX_LEVEL_ERROR="$level_error"
printf '%s\n' "${headers[@]}" | xargs -P "$VUX_JOBS" -I{} bash -c \
    'first="$(printf "#include \"%s\"\n" "$1" |
        g++ -std=c++17 $VUX_HEADER_FLAGS -Wfatal-errors -fsyntax-only -x c++ - 2>&1 | grep -m1 "error: ")" || true
     [[ "$first" == *"$VUX_LEVEL_ERROR"* ]] || { echo "*** $1 at C++17: ${first:-no error}"; exit 1; }' _ {} ||
    vux_fail "an installed header compiled below C++20 does not stop at the language level"
# And without stopping at the first error: the compiler's first error line is the same one.
printf '#include "Data/Map.h"\nint main() {}\n' >"$work/cxx17.cpp"
if g++ -std=c++17 $VUX_HEADER_FLAGS -fsyntax-only "$work/cxx17.cpp" >"$work/cxx17.log" 2>&1; then
    vux_fail "a program including Data/Map.h compiled at C++17"
fi
first="$(grep -m1 'error: ' "$work/cxx17.log")" || true
echo "first error line at C++17: $first"
echo "(of $(grep -c 'error: ' "$work/cxx17.log") error lines in all)"
[[ "$first" == *"$level_error"* ]] || { cat "$work/cxx17.log"; vux_fail "the first error at C++17 is not the level's"; }

vux_step "One consumer of each library through find_package(vux)"
cmake -S "$consumer" -B "$work/cmake-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >"$work/cmake.log" ||
    { cat "$work/cmake.log"; vux_fail "configuring the consumers"; }
cmake --build "$work/cmake-build" -- -j"$VUX_JOBS"
for program in "$work"/cmake-build/consumer-*; do
    [[ -x "$program" ]] || continue
    "$program" || vux_fail "$(basename "$program") failed"
done

# The .pc files carry the run path of the installed libraries: the programs start as linked.
vux_step "The same consumers through pkg-config"
for package in "${packages[@]}"; do
    read -r -a flags <<<"$(pkg-config --cflags --libs "$package")"
    for source in "$consumer"/*.cpp; do
        program="$work/pc-$package-$(basename "$source" .cpp)"
        g++ -std=c++20 -Wall -Wextra -Werror "$source" "${flags[@]}" -o "$program"
        "$program" || vux_fail "$(basename "$program") failed"
    done
done

# A program that chose C++23, its flag before the package's: the level stays C++23.
vux_step "A consumer at C++23 through pkg-config, -std=c++23 before the package's flags"
for package in "${packages[@]}"; do
    read -r -a flags <<<"$(pkg-config --cflags --libs "$package")"
    g++ -std=c++23 -Wall -Wextra -Werror "$consumer/cxx23/level.cpp" "${flags[@]}" -o "$work/level-$package"
    "$work/level-$package" || vux_fail "level-$package failed"
done

# The guide program in the README, taken from the README itself, built and run through pkg-config
# and through the CMake project the README shows; what it prints must be the text the README shows
# after it.
readme_block() {  # readme_block <heading> <language>: the first fenced block of it after the heading
    awk -v heading="$1" -v lang="$2" '$0 == heading { inside = 1; next }
        inside && $0 == "```" lang { block = 1; next }
        block && /^```/ { exit }
        block { print }' "$VUX_ROOT/README.md"
}
readme_block "## Using the libraries from C++" cpp >"$work/guide.cpp"
readme_block "## Using the libraries from C++" text >"$work/guide.expected"
[[ -s "$work/guide.cpp" && -s "$work/guide.expected" ]] || vux_fail "no guide program found in README.md"
vux_step "The README's guide program through pkg-config"
read -r -a flags <<<"$(pkg-config --cflags --libs vux)"
g++ -std=c++20 -Wall -Wextra -Werror "$work/guide.cpp" "${flags[@]}" -o "$work/guide"
"$work/guide" >"$work/guide.out" || vux_fail "the guide program failed"
diff -u "$work/guide.expected" "$work/guide.out" || vux_fail "the guide program's output is not the README's"

vux_step "The README's guide program through find_package(vux), with the README's CMake lines"
mkdir "$work/guide-project"
readme_block "## Using the installed libraries" cmake >"$work/guide-project/CMakeLists.txt"
[[ -s "$work/guide-project/CMakeLists.txt" ]] || vux_fail "no CMake project found in README.md"
cat "$work/guide-project/CMakeLists.txt"
cp "$work/guide.cpp" "$work/guide-project/guide.cpp"
cmake -S "$work/guide-project" -B "$work/guide-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    >"$work/guide-cmake.log" || { cat "$work/guide-cmake.log"; vux_fail "configuring the README's CMake project"; }
cmake --build "$work/guide-build" -- -j"$VUX_JOBS" || vux_fail "building the guide with the README's CMake project"
"$work/guide-build/guide" >"$work/guide-cmake.out" || vux_fail "the guide program (CMake) failed"
diff -u "$work/guide.expected" "$work/guide-cmake.out" ||
    vux_fail "the guide program's output (CMake) is not the README's"

vux_step "Installed package works"
