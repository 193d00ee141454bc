#!/usr/bin/env bash
# The Python package korimo installed by each route a Python user takes, then imported by a
# python3 that is given no PYTHONPATH: it must find the package by itself, know its version
# (importlib.metadata, from the dist-info) and read a demo file.
#
#   tests/install/check_python_install.sh BUILD DEMO_DIR
#
# Routes: `cmake --install` of BUILD at /usr/local (in a sandbox whose /usr/local is a folder of
# this test, so that the machine's stays as it is) and at a user's prefix ~/.local (a HOME of this
# test); `pip install .` from a copy of the checkout into a virtual environment; and the wheel of
# `python3 -m build --no-isolation` (an sdist, then the wheel built from it) into another. pip and
# build use Debian's setuptools, wheel and CMake: --no-build-isolation, --no-isolation, --no-index,
# so nothing is downloaded. Prints one line per check; exits with 1 when one fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=$(cd "$1" && pwd)
demo=$(cd "$2" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
failures=0
ok() { echo "ok    $*"; }
fail() {
    echo "FAIL  $*"
    failures=$((failures + 1))
}

# The check run by each route's python3: the package from where the route put it, its version,
# a demo file opened, measured and converted in memory.
check_script='
import importlib.metadata, sys, korimo
assert korimo.__file__.startswith(sys.argv[1]), (korimo.__file__, sys.argv[1])
assert importlib.metadata.version("korimo") == korimo.__version__, korimo.__version__
with korimo.open(sys.argv[2]) as exposure:
    assert exposure.stats().count == exposure.data.size
    assert korimo.to_hdulist(sys.argv[2])[0].data.shape == exposure.shape
print(korimo.__version__, korimo.__file__)
'
# check WHAT EXPECTED_FOLDER COMMAND...: runs the check with COMMAND (a python3, after what runs
# it), from a folder that holds no package, without PYTHONPATH.
check() {
    local what=$1 folder=$2
    shift 2
    local output
    if output=$(cd "$work" && env -u PYTHONPATH "$@" -c "$check_script" "$folder" \
        "$demo/m42-orionnebel.oes" 2>&1); then
        ok "$what: import korimo without PYTHONPATH ($output)"
    else
        fail "$what: $output"
    fi
}

# The builds of the routes below reuse the compiler's cache where the machine has one (their
# folders, the sdist's unpacked under TMPDIR too, named relative to this test's folder).
if command -v ccache >/dev/null; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=$work
fi
export TMPDIR=$work

# cmake --install at /usr/local, inside a sandbox in which /usr/local is a folder of this test.
mkdir -p "$work/usr-local"
if bwrap --ro-bind / / true 2>/dev/null; then
    sandbox=(bwrap --dev-bind / / --bind "$work/usr-local" /usr/local --bind "$work" "$work")
    if "${sandbox[@]}" cmake --install "$build" --prefix /usr/local >"$work/usr-local.log" 2>&1; then
        folder=$("${sandbox[@]}" /usr/bin/python3 "$root/python/cmake/site_dir.py" /usr/local)
        check "cmake --install --prefix /usr/local ($folder)" "$folder" "${sandbox[@]}" \
            /usr/bin/python3
    else
        fail "cmake --install --prefix /usr/local: $(tail -5 "$work/usr-local.log")"
    fi
else
    echo "skip  cmake --install --prefix /usr/local: bwrap cannot make a sandbox here"
fi

# cmake --install at a user's prefix: ~/.local of a HOME of this test.
home=$work/home
mkdir -p "$home"
if HOME=$home cmake --install "$build" --prefix "$home/.local" >"$work/user.log" 2>&1; then
    folder=$(HOME=$home /usr/bin/python3 -c 'import site; print(site.getusersitepackages())')
    check "cmake --install --prefix ~/.local ($folder)" "$folder" env HOME="$home" /usr/bin/python3
else
    fail "cmake --install --prefix ~/.local: $(tail -5 "$work/user.log")"
fi

# The checkout as a clone would have it: the files git knows, with the changes not committed.
source=$work/source
mkdir -p "$source"
git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$source"

# pip install . into a virtual environment that sees Debian's packages (setuptools, numpy).
/usr/bin/python3 -m venv --system-site-packages "$work/venv"
if (cd "$source" && "$work/venv/bin/pip" install --no-build-isolation --no-index --no-deps \
    --quiet . >"$work/pip.log" 2>&1); then
    folder=$("$work/venv/bin/python" -c 'import sysconfig; print(sysconfig.get_path("platlib"))')
    check "pip install . ($folder)" "$folder" "$work/venv/bin/python"
else
    fail "pip install .: $(tail -15 "$work/pip.log")"
fi

# python3 -m build --no-isolation: the sdist, the wheel built from it, the wheel installed.
if (cd "$source" && /usr/bin/python3 -m build --no-isolation --outdir "$work/dist" . \
    >"$work/build.log" 2>&1); then
    wheel=$(ls "$work"/dist/korimo-*.whl)
    sdist=$(ls "$work"/dist/korimo-*.tar.gz)
    /usr/bin/python3 -m venv --system-site-packages "$work/venv-wheel"
    if "$work/venv-wheel/bin/pip" install --no-index --no-deps --quiet "$wheel" \
        >"$work/wheel.log" 2>&1; then
        folder=$("$work/venv-wheel/bin/python" -c \
            'import sysconfig; print(sysconfig.get_path("platlib"))')
        check "python3 -m build: $(basename "$sdist"), $(basename "$wheel")" "$folder" \
            "$work/venv-wheel/bin/python"
    else
        fail "pip install $(basename "$wheel"): $(tail -5 "$work/wheel.log")"
    fi
else
    fail "python3 -m build --no-isolation: $(tail -15 "$work/build.log")"
fi

if [[ $failures -ne 0 ]]; then
    echo "Python install test: $failures checks failed"
    exit 1
fi
