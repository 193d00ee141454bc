#!/usr/bin/env bash
# The installed program as a desktop meets it: `cmake --install` of a build into a temporary
# prefix, every file at its freedesktop place, the validators of the menu entry and the AppStream
# data, the file type found by name and by content, the icons and manual pages readable, the
# installed thumbnailer on the demo files, on hostile files and inside GNOME's sandbox, and the
# Python package korimo (when the build has it) installed by cmake --install, pip and build and
# imported by the system's python3 (tests/install/check_python_install.sh).
#
#   tests/install/check_install.sh BUILD [HOSTILE_DIR]
#
# BUILD: a full build (the viewer, korimo-cli, korimo-thumbnailer and thumbnailer_tests built).
# HOSTILE_DIR: more damaged files to give the thumbnailer (scripts/test passes the fuzz seeds).
# Prints one line per check and exits with 1 when one fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=$(cd "$1" && pwd)
hostile=${2:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Open to other users, so that the thumbnailer's test of a file without read permission can run
# the installed program as nobody when the test runs as root.
chmod 755 "$work"
prefix=$work/prefix
failures=0
ok() { echo "ok    $*"; }
fail() {
    echo "FAIL  $*"
    failures=$((failures + 1))
}
# Runs a validator; its output is shown, indented; it fails on a non-zero status or on a line
# that matches the pattern given.
validate() {
    local what=$1 bad=$2
    shift 2
    local output status=0
    output=$("$@" 2>&1) || status=$?
    [[ -n "$output" ]] && sed 's/^/      /' <<<"$output"
    if [[ $status -eq 0 ]] && ! grep -Eq "$bad" <<<"$output"; then
        ok "$what"
    else
        fail "$what (status $status)"
    fi
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log"

# Every file at its place.
expected=(bin/korimo bin/korimo-cli bin/korimo-thumbnailer
          share/applications/de.korimo.Korimo.desktop
          share/metainfo/de.korimo.Korimo.metainfo.xml
          share/mime/packages/korimo-oes.xml
          share/icons/hicolor/scalable/apps/de.korimo.Korimo.svg
          share/icons/hicolor/scalable/mimetypes/image-x-oes.svg
          share/thumbnailers/korimo.thumbnailer
          share/doc/korimo/copyright share/doc/korimo/changelog.gz)
# The manual pages compressed, as Debian's policy wants.
for page in data/man/*.1; do expected+=("share/man/man1/$(basename "$page").gz"); done
missing=()
for file in "${expected[@]}"; do [[ -f "$prefix/$file" ]] || missing+=("$file"); done
for program in korimo korimo-cli korimo-thumbnailer; do
    [[ -x "$prefix/bin/$program" ]] || missing+=("bin/$program executable")
done
if [[ ${#missing[@]} -eq 0 ]]; then
    ok "cmake --install: ${#expected[@]} files at their places"
else
    fail "cmake --install: missing ${missing[*]}"
fi

# The demo files, written by the installed korimo-cli, for the checks below.
demo=$work/demo
"$prefix/bin/korimo-cli" sample "$demo" >/dev/null

# The Python package, installed by each route a Python user takes, imported without PYTHONPATH.
if [[ -f "$build/python/korimo/__init__.py" ]]; then
    bash tests/install/check_python_install.sh "$build" "$demo" || failures=$((failures + 1))
fi

entry=$prefix/share/applications/de.korimo.Korimo.desktop
validate "desktop-file-validate" '(error|warning|hint):' desktop-file-validate "$entry"

# The viewer's windows belong to the menu entry: under a virtual X server, their WM_CLASS (set by
# Qt from the program's name) is the entry's StartupWMClass, by which a desktop groups them under
# the entry's name and icon.
entry_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
window_class=$(QT_QPA_PLATFORM=xcb xvfb-run -a bash -c '
    "$1" "$2" >/dev/null 2>&1 &
    pid=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    [[ -n "$window" ]] && xprop -id "$window" WM_CLASS
    kill "$pid"
    wait "$pid" 2>/dev/null || true' - "$prefix/bin/korimo" "$demo" 2>&1 || true)
# WM_CLASS(STRING) = "instance", "class"
window_class=$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' <<<"$window_class")
if [[ -n "$window_class" && "$window_class" == "$entry_class" ]]; then
    ok "WM_CLASS of the viewer's window: $window_class, the entry's StartupWMClass"
else
    fail "WM_CLASS of the viewer's window: '$window_class', StartupWMClass: '$entry_class'"
fi
validate "appstreamcli validate --no-net" '^[EW]:' \
    appstreamcli validate --no-net "$prefix/share/metainfo/de.korimo.Korimo.metainfo.xml"

# The file type, with no desktop running: xdg-mime then asks `mimetype` (File::MimeInfo), which
# reads the databases of XDG_DATA_DIRS.
if command -v mimetype >/dev/null; then
    # (update-mime-database notes that the prefix is not on the search path: it is not.)
    update-mime-database "$prefix/share/mime" >"$work/update.log" 2>&1 || cat "$work/update.log"
    update-desktop-database "$prefix/share/applications"
    files=$work/files
    mkdir -p "$files"
    oes=$demo/m13-kugelsternhaufen.oes
    cp "$oes" "$files/a.oes"
    cp "$oes" "$files/B.OES"
    cp "$oes" "$files/aufnahme"
    cp "$demo/notizen.txt" "$files/notizen"
    desktop() {
        env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
            XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_DATA_HOME="$work/data-home" \
            XDG_CONFIG_HOME="$work/config-home" "$@"
    }
    for name in a.oes B.OES aufnahme notizen; do
        want=image/x-oes
        [[ $name == notizen ]] && want=text/plain
        got=$(desktop xdg-mime query filetype "$files/$name" 2>&1 || true)
        if [[ "$got" == "$want" ]]; then
            ok "xdg-mime query filetype $name: $got"
        else
            fail "xdg-mime query filetype $name: $got, not $want"
        fi
    done
    got=$(desktop xdg-mime query default image/x-oes 2>&1 || true)
    if [[ "$got" == de.korimo.Korimo.desktop ]]; then
        ok "xdg-mime query default image/x-oes: $got"
    else
        fail "xdg-mime query default image/x-oes: $got"
    fi
else
    fail "xdg-mime: no MIME backend without a desktop (scripts/install-deps installs" \
        "libfile-mimeinfo-perl for mimetype)"
fi

# Icons render at the smallest and the largest usual size; manual pages format without warnings.
for icon in apps/de.korimo.Korimo mimetypes/image-x-oes; do
    for size in 16 256; do
        png=$work/icon.png
        if rsvg-convert -w "$size" -h "$size" "$prefix/share/icons/hicolor/scalable/$icon.svg" \
            -o "$png" 2>"$work/rsvg.log" && [[ $(file -b "$png") == *"$size x $size"* ]]; then
            ok "icon $icon.svg at $size px"
        else
            fail "icon $icon.svg at $size px: $(cat "$work/rsvg.log")"
        fi
    done
done
for page in "$prefix"/share/man/man1/*.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
    if [[ -z "$warnings" ]]; then
        ok "man $(basename "$page")"
    else
        fail "man $(basename "$page"): $warnings"
    fi
done

# The installed thumbnailer: the demo files at 128 and 256, refused and hostile files, names.
thumbnailer=$prefix/bin/korimo-thumbnailer
if KORIMO_THUMBNAILER=$thumbnailer "$build/bin/thumbnailer_tests" --gtest_brief=1 \
    >"$work/thumbnailer.log" 2>&1; then
    ok "installed korimo-thumbnailer: thumbnailer_tests," \
        "$(sed -n 's/^\[  PASSED  \] //p' "$work/thumbnailer.log") (demo files at 128 and 256 px" \
        "against the area average, refused files, names, usage)"
else
    fail "installed korimo-thumbnailer: thumbnailer_tests"
    sed 's/^/      /' "$work/thumbnailer.log" | tail -30
fi
if [[ -n "$hostile" && -d "$hostile" ]]; then
    out=$work/hostile-out
    mkdir -p "$out"
    runs=0 written=0 refused=0 bad=()
    while IFS= read -r -d '' file; do
        status=0
        timeout 30 "$thumbnailer" -s 128 "$file" "$out/t.png" 2>/dev/null || status=$?
        runs=$((runs + 1))
        left=$(find "$out" -mindepth 1 | wc -l)
        if [[ $status -eq 0 && $left -eq 1 ]] && head -c 8 "$out/t.png" | grep -q PNG; then
            written=$((written + 1))
        elif [[ $status -eq 1 && $left -eq 0 ]]; then
            refused=$((refused + 1))
        else
            bad+=("$(basename "$file") (status $status, $left files left)")
        fi
        rm -f "$out"/* "$out"/.[!.]* 2>/dev/null || true
    done < <(find "$hostile" -type f -print0)
    if [[ ${#bad[@]} -eq 0 ]]; then
        ok "korimo-thumbnailer on $runs hostile files: $written written, $refused refused" \
            "(status 1, no file), none crashed or hung"
    else
        fail "korimo-thumbnailer on hostile files: ${bad[*]}"
    fi
fi

# Inside the sandbox GNOME runs thumbnailers in: /usr, /lib* and ld.so.cache read-only, no
# network, no other process, a private /tmp holding the input (under GNOME's name) and the output.
if bwrap --ro-bind / / true 2>"$work/bwrap.log"; then
    sandbox() {  # sandbox TMP INPUT ARGS...: runs ARGS with TMP as /tmp and INPUT bound in it
        local tmp=$1 input=$2
        shift 2
        local args=(--ro-bind /usr /usr --ro-bind-try /etc/ld.so.cache /etc/ld.so.cache)
        for dir in /lib /lib32 /lib64 /libx32 /bin /sbin; do
            if [[ -L $dir ]]; then
                args+=(--symlink "$(readlink "$dir")" "$dir")
            elif [[ -d $dir ]]; then
                args+=(--ro-bind "$dir" "$dir")
            fi
        done
        args+=(--proc /proc --dev /dev --chdir / --unshare-all --die-with-parent --clearenv
               --ro-bind "$prefix" /opt/korimo --bind "$tmp" /tmp
               --ro-bind "$input" /tmp/gnome-desktop-file-to-thumbnail.oes)
        bwrap "${args[@]}" "$@"
    }
    in_sandbox=(/opt/korimo/bin/korimo-thumbnailer -s 256 /tmp/gnome-desktop-file-to-thumbnail.oes
                /tmp/gnome-desktop-thumbnailer.png)
    oes=$work/sandbox-input.oes
    cp "$demo/m51-strudelgalaxie.oes" "$oes"
    "$thumbnailer" -s 256 "$oes" "$work/outside.png"
    mkdir -p "$work/sandbox-tmp"
    status=0
    sandbox "$work/sandbox-tmp" "$oes" "${in_sandbox[@]}" 2>"$work/sandbox.log" || status=$?
    if [[ $status -eq 0 ]] && cmp -s "$work/sandbox-tmp/gnome-desktop-thumbnailer.png" \
        "$work/outside.png"; then
        ok "korimo-thumbnailer inside bwrap (read-only /usr, --unshare-all, private /tmp):" \
            "the same PNG as outside"
    else
        fail "korimo-thumbnailer inside bwrap: status $status, $(cat "$work/sandbox.log")"
    fi
    mkdir -p "$work/sandbox-tmp2"
    cp "$demo/notizen.txt" "$work/not-oes"
    status=0
    sandbox "$work/sandbox-tmp2" "$work/not-oes" "${in_sandbox[@]}" 2>/dev/null || status=$?
    # bwrap leaves the empty mount point of the input behind; nothing else may be there.
    left=$(find "$work/sandbox-tmp2" -mindepth 1 ! -name gnome-desktop-file-to-thumbnail.oes | wc -l)
    if [[ $status -eq 1 && $left -eq 0 ]]; then
        ok "korimo-thumbnailer inside bwrap on a file that is no OES file: status 1, no file"
    else
        fail "korimo-thumbnailer inside bwrap on a file that is no OES file: status $status," \
            "$left files left"
    fi
else
    echo "skip  korimo-thumbnailer inside bwrap: bwrap cannot make a sandbox on this machine" \
        "($(head -1 "$work/bwrap.log"))"
fi

if [[ $failures -ne 0 ]]; then
    echo "install test: $failures checks failed"
    exit 1
fi
echo "install test: all checks passed"
