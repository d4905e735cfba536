#!/bin/bash
# Checks that each folder of the driver includes only its own headers and those of
# the layers below it: api/ on top, then interpreter/, files/, jobs/, dialogs/, then
# control/, with ui/ and link/ side by side beneath it and base/ at the bottom. The
# public header include/ belongs to the exported surface; the interpreter, whose
# keywords run exports, may include it too. The simulator stands for the firmware and
# shares nothing with the driver.
# Usage: check-layers.sh [SOURCE_DIR]; prints every include that breaks the rule and
# exits 1 if there is one.
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

declare -A allowed=(
    [base]="base"
    [link]="link base"
    [ui]="ui base"
    [control]="control ui link base"
    [dialogs]="dialogs control ui link base"
    [jobs]="jobs dialogs control ui link base"
    [files]="files jobs dialogs control ui link base"
    [interpreter]="interpreter files jobs dialogs control ui link base include"
    [api]="api interpreter files jobs dialogs control ui link base include"
    [sim]="sim"
)

status=0
for layer in "${!allowed[@]}"; do
    [ -d "$root/$layer" ] || continue
    while IFS= read -r hit; do
        file=${hit%%:*}
        rest=${hit#*:}
        line=${rest%%:*}
        target=$(sed -E 's/^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$rest")
        top=${target%%/*}
        [ "$top" = "$target" ] && top=""
        if [[ " ${allowed[$layer]} " != *" $top "* ]]; then
            echo "${file#"$root"/}:$line: $layer/ may not include \"$target\""
            status=1
        fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.h' --include='*.cpp' "$root/$layer")
done
exit $status
