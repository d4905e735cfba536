#!/usr/bin/env bash
# Runs every fuzz target for SECONDS (default 60), JOBS at a time, starting from its
# kept inputs. New inputs go to build/asan/fuzz/<name>/, crashes to
# build/asan/fuzz/crash-*; a crash of any target fails the run. Prints the
# executions of each target.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
SECONDS_EACH=${1:-60}

"$ROOT/scripts/setup.sh"
build_asan

corpus=$ROOT/tests/fuzz/corpus
work=$ASAN_BUILD/fuzz
mkdir -p "$work"
targets=()
for bin in "$ASAN_BUILD"/bin/fuzz_*; do targets+=("$(basename "$bin")"); done

run_one() {
    local target=$1 name=${1#fuzz_}
    mkdir -p "$work/$name"
    "$ASAN_BUILD/bin/$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=1024 \
        -print_final_stats=1 -artifact_prefix="$work/$name-" \
        "$work/$name" "$corpus/$name" >"$work/$name.log" 2>&1
}

pids=()
names=()
failed=0
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
    run_one "$target" &
    pids+=($!)
    names+=("$target")
done
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then result=ok; else result=FAILED; failed=1; fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/${names[$i]#fuzz_}.log")
    printf '%-28s %12s executions  %s\n' "${names[$i]}" "${runs:-?}" "$result"
    [ "$result" = ok ] || tail -n 40 "$work/${names[$i]#fuzz_}.log"
done
exit $failed
