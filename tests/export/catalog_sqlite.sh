#!/usr/bin/env bash
# The catalogue of the demo set imported into sqlite3 as its users do: every column keeps the
# name of the CSV header (sqlite3 renames columns whose names differ only in case), there is one
# row per file, and a value can be looked up by its column.
#
#   catalog_sqlite.sh KORIMO_CLI
set -euo pipefail
cli=${1:?"usage: catalog_sqlite.sh KORIMO_CLI"}
command -v sqlite3 >/dev/null || {
    echo "sqlite3 is missing (scripts/install-deps installs it)" >&2
    exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cli" sample "$work/demo" >/dev/null
"$cli" catalog "$work/demo" >"$work/catalog.csv"
header=$(head -n 1 "$work/catalog.csv" | tr -d '\r')
cd "$work"
imported=$(sqlite3 catalog.db ".import --csv catalog.csv catalog" \
    "SELECT group_concat(name, ',') FROM pragma_table_info('catalog');" 2>&1)
status=0
if [[ "$imported" != "$header" ]]; then
    echo "sqlite3 .import changed the columns:"
    diff <(tr ',' '\n' <<<"$header") <(tr ',' '\n' <<<"$imported") | sed 's/^/    /' || true
    status=1
fi
rows=$(sqlite3 catalog.db "SELECT count(*) FROM catalog;")
m42=$(sqlite3 catalog.db "SELECT pixel_type || ' ' || Typ FROM catalog WHERE file LIKE '%m42%';")
if [[ "$rows" != 5 || "$m42" != "32 32" ]]; then
    echo "sqlite3: $rows rows, M42's pixel type and Typ: '$m42'"
    status=1
fi
echo "sqlite3: $(tr ',' '\n' <<<"$header" | wc -l) columns, $rows rows"
exit $status
