#!/usr/bin/env bash
# Loads the bash completion of emfsrc and checks what it offers for a table of command lines,
# and that it offers each command's long options as the command's --help lists them.
# usage: check_completion.sh COMPLETION_SCRIPT EMFSRC
set -eu

script=$(realpath "$1")
emfsrc=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir sub
touch a.emf B.EMF b.txt

# shellcheck source=/dev/null
source "$script"
complete -p emfsrc | grep -q -- '-F _emfsrc emfsrc'

# What the completion offers when the last of its words is the one being completed, sorted.
offered() {
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _emfsrc
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
}

failed=0
expect() {
    if [ "$1" != "$2" ]; then
        echo "FAIL: $3: offered \"$1\", expected \"$2\""
        failed=1
    fi
}

# Each case: the words (the last one, possibly empty, is completed) | what is offered.
cases=(
    "emfsrc sv|svg"
    "emfsrc |dump info pdf png svg"
    "emfsrc png --background =|black transparent white"
    "emfsrc png --dpi |"
    "emfsrc -|--help --version"
    "emfsrc svg --emf|--emfplus="
    "emfsrc info --j|--json"
    "emfsrc dump x.emf --b|--base-objects"
    "emfsrc svg --emfplus =|off on"
    "emfsrc svg --emfplus = |off on"
    "emfsrc info --emfplus = of|off"
    "emfsrc dump --emfplus=o|--emfplus=off --emfplus=on"
    "emfsrc svg --emfplus o|off on"
    "emfsrc svg |B.EMF a.emf sub"
    "emfsrc svg b|b.txt"
    "emfsrc svg -o |B.EMF a.emf b.txt sub"
    "emfsrc svg --out-dir = |sub"
    "emfsrc svg -d |sub"
    "emfsrc svg -j |"
    "emfsrc svg -- --|"
)
for case in "${cases[@]}"; do
    line=${case%|*}
    read -ra words <<<"$line"
    [[ $line != *' ' ]] || words+=('')
    expect "$(offered "${words[@]}")" "${case##*|}" "$line"
done

# The commands and long options the command's own help lists.
listed_commands=$("$emfsrc" --help | awk '/^Commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 } on && !/^  / { on = 0 }' |
    LC_ALL=C sort -u | tr '\n' ' ' | sed 's/ $//')
expect "$(offered emfsrc '')" "$listed_commands" "the commands of emfsrc --help"
for command in '' info dump svg png pdf; do
    # shellcheck disable=SC2086
    listed=$("$emfsrc" $command --help | grep -oE '^ +(-[A-Za-z], )?--[a-z][a-z-]*=?' | grep -oE -- '--[a-z][a-z-]*=?' |
        LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
    # shellcheck disable=SC2086
    expect "$(offered emfsrc $command --)" "$listed" "the long options of emfsrc $command --help"
done

[ "$failed" = 0 ] && echo "bash completion: ok"
exit "$failed"
