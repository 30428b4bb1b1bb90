#!/usr/bin/env bash
# The bash completion, loaded in bash, completes commands, options and format names.
# Usage: completion_test.sh COMPLETION_FILE FOLDER_OF_VANTORY
set -u
source "$1"
PATH="$2:$PATH"
failures=0
# expect "WORDS..." "EXPECTED": completes the last word of WORDS; EXPECTED is the candidates, one a line.
expect() {
    local line=$1 expected=$2
    read -r -a COMP_WORDS <<< "$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
    COMPREPLY=()
    _vantory
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}")
    if [[ $got != "$expected" ]]; then
        printf 'completing "%s" gave:\n%s\nexpected:\n%s\n' "$line" "$got" "$expected"
        failures=$((failures + 1))
    fi
}
expect "vantory export --f" "--format"
expect "vantory export -f pl" $'Plain Text\nPLS'
expect "vantory export --format htm" $'HTML\nHTML5 Page'
expect "vantory export --format m" $'M3U8\nMarkdown Table'
expect "vantory fo" "formats"
expect "vantory help f" $'formats\nfields\nfunctions'
expect "vantory export --input-format x" "xspf"
expect "vantory formats --" $'--no-extras\n--plugin\n--help'
expect "vantory export --jo" "--jobs"
expect "vantory about --p" "--plugin"
complete -p vantory > /dev/null || { echo "no completion registered for vantory"; failures=$((failures + 1)); }
[[ $failures -eq 0 ]] && echo "completion: all cases passed"
exit $failures
