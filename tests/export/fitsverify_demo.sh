#!/usr/bin/env bash
# fitsverify over the FITS files of the demo set: every file must verify with 0 warnings and
# 0 errors, as its summary line says.
#
#   fitsverify_demo.sh KORIMO_CLI
set -euo pipefail
cli=${1:?"usage: fitsverify_demo.sh KORIMO_CLI"}
command -v fitsverify >/dev/null || {
    echo "fitsverify is missing (scripts/install-deps installs it)" >&2
    exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cli" sample "$work/demo" >/dev/null
"$cli" fits "$work/demo" -o "$work/fits"
checked=0
failed=0
for file in "$work"/fits/*.fits; do
    summary=$(fitsverify "$file" | grep 'Verification found' || true)
    checked=$((checked + 1))
    if [[ "$summary" != "**** Verification found 0 warning(s) and 0 error(s). ****" ]]; then
        failed=$((failed + 1))
        echo "$(basename "$file"): ${summary:-no summary}"
        fitsverify -e "$file" | sed 's/^/    /' | head -20
    fi
done
echo "fitsverify: $checked files, $failed with warnings or errors"
[[ $checked -ge 5 && $failed -eq 0 ]]
