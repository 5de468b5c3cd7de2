#!/bin/sh
# zan under a memory limit (ulimit -v): input, output, the engine's evaluation, --lines, --csv
# and the REPL each end with "Out of memory" on standard error and status 4 when memory runs
# out, never with an abort.
#   out-of-memory-test.sh ZAN
set -u
zan="$1"
limit=524288 # KB
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# n copies of the letter a.
letters() {
    head -c "$1" /dev/zero | tr '\0' 'a'
}

# check NAME INPUT ARGS...: zan ARGS with INPUT on standard input, under the limit.
check() {
    name="$1"
    input="$2"
    shift 2
    (ulimit -v "$limit" && exec "$zan" "$@") < "$input" > /dev/null 2> "$work/err"
    status=$?
    if [ "$status" -ne 4 ] || ! grep -q "Out of memory" "$work/err"; then
        echo "FAIL $name: status $status, standard error:" >&2
        head -c 500 "$work/err" >&2
        failures=$((failures + 1))
    else
        echo "ok $name"
    fi
}

# A result the engine makes (100 million characters) but that does not fit once more to print.
{ printf "Replace('"; letters 1000000; printf "', 'a', '"; letters 100; printf "')\n"; } > "$work/print.txt"
# A result the engine cannot make (250 million characters).
{ printf "Length(Replace(Replace('"; letters 1000; printf "', 'a', '"; letters 1000; printf "'), 'a', '"; letters 250
  printf "'))\n"; } > "$work/make.txt"
{ printf "s\n"; letters 1000000; printf "\n"; } > "$work/rows.csv"
letters 200000000 > "$work/input.txt"
: > "$work/none.txt"

check "printing a result" "$work/print.txt" eval -
check "making a result" "$work/make.txt" eval -
check "one expression a line" "$work/print.txt" eval --lines
check "the rows of a CSV file" "$work/none.txt" eval --csv "$work/rows.csv" "Replace(s, 'a', '$(letters 100)')"
check "the REPL" "$work/print.txt" repl
check "reading the input" "$work/input.txt" eval -
check "writing a simplified tree" "$work/print.txt" format --simplify -

[ "$failures" -eq 0 ]
