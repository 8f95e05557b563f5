# Shared by compare-renders.sh and compare-effect-renders.sh (sourced, not run):
# the commit to compare against, the work folder, and both builds of the
# render tool. Expects root, build and jobs to be set.

# Sets base to the commit named by $2; $1 names the calling script in messages.
# The argument only ever reaches git as a revision to verify, never as an option.
compare_resolve_base() {
    if ! base="$(git -C "$root" rev-parse --verify --quiet --end-of-options "$2^{commit}")"; then
        echo "$1: '$2' is not a commit of this repository" >&2
        exit 2
    fi
}

# Sets work (KELVO_COMPARE_DIR, or a temporary folder removed at exit) and src,
# with empty base-src, base-out and new-out folders in it.
compare_prepare_work() {
    if [ -n "${KELVO_COMPARE_DIR:-}" ]; then
        work="$KELVO_COMPARE_DIR"
        mkdir -p -- "$work"
    else
        work="$(mktemp -d)"
        trap 'rm -rf -- "$work"' EXIT
    fi
    src="$work/base-src"
    rm -rf -- "$src" "$work/base-out" "$work/new-out"
    mkdir -p -- "$src" "$work/base-out" "$work/new-out"
}

# Builds Tools/$1 from base (with this checkout's copy of the tool, so both
# sides render the same cases) into $work/base-build, and $1 and any further
# targets in this checkout's build folder.
compare_build_tool() {
    local tool="$1"
    echo "building $base in $work ..." >&2
    git -C "$root" archive --format=tar "$base" | tar -x -C "$src"
    cp -- "$root/Tools/$tool/main.cpp" "$src/Tools/$tool/main.cpp"
    (
        export CCACHE_BASEDIR="$src" CCACHE_NOHASHDIR=true
        cmake -S "$src" -B "$work/base-build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
        cmake --build "$work/base-build" --target "$tool" --parallel "$jobs" >/dev/null
    )
    (
        export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
        cmake --build "$build" --target "$@" --parallel "$jobs" >/dev/null
    )
}
