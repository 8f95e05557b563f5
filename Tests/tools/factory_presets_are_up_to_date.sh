#!/bin/sh
# The shipped factory bank is exactly what the factory presets tool writes
# from its tables: a changed table whose files were not written again, or a
# file edited by hand, fails here with the difference.
#
#     factory_presets_are_up_to_date.sh TOOL SHIPPED-FOLDER
set -eu
tool="$1"
shipped="$2"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$tool" "$out" > /dev/null
diff -r "$shipped" "$out"
