# Bash completion of the emfsrc command: its commands, their options and metafiles for FILE.
# Installed as bash-completion/completions/emfsrc; `source` it to use it without installing.

# The long options of a command (none given: of emfsrc itself); those that take a value end in "=".
_emfsrc_options() {
    case $1 in
    '') echo '--help --version' ;;
    info | dump) echo '--json --base-objects --emfplus= --help' ;;
    svg) echo '--output= --out-dir= --jobs= --gzip --quiet --base-objects --emfplus= --files-from= --report= --keep-paths --help' ;;
    png) echo '--output= --out-dir= --jobs= --dpi= --width= --height= --background= --bands= --quiet --base-objects --emfplus= --files-from= --report= --keep-paths --help' ;;
    pdf) echo '--output= --out-dir= --jobs= --quiet --base-objects --emfplus= --files-from= --report= --keep-paths --help' ;;
    esac
}

# Metafiles and folders starting with $1, or any file when none is.
_emfsrc_files() {
    local IFS=$'\n'
    COMPREPLY=($(compgen -f -X '!*.[eE][mM][fF]' -- "$1") $(compgen -d -- "$1"))
    [ ${#COMPREPLY[@]} -gt 0 ] || COMPREPLY=($(compgen -f -- "$1"))
    compopt -o filenames 2>/dev/null
    return 0
}

# The values of option $1 that start with $2.
_emfsrc_values() {
    local IFS=$'\n'
    case $1 in
    -o | --output | --files-from | --report)
        COMPREPLY=($(compgen -f -- "$2"))
        compopt -o filenames 2>/dev/null ;;
    -d | --out-dir)
        COMPREPLY=($(compgen -d -- "$2"))
        compopt -o filenames 2>/dev/null ;;
    --emfplus) COMPREPLY=($(compgen -W $'on\noff' -- "$2")) ;;
    --background) COMPREPLY=($(compgen -W $'transparent\nwhite\nblack' -- "$2")) ;;
    *) COMPREPLY=() ;;
    esac
    return 0
}

_emfsrc() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    [ "$COMP_CWORD" -lt 1 ] || prev=${COMP_WORDS[COMP_CWORD - 1]}

    # With "=" among the word breaks (bash's default) "--emfplus=of" comes as three words, and
    # readline replaces only what follows the "="; without it, as one word.
    if [[ $cur == = ]]; then
        _emfsrc_values "$prev" ''
        return 0
    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
        _emfsrc_values "${COMP_WORDS[COMP_CWORD - 2]}" "$cur"
        return 0
    elif [[ $cur == --*=* ]]; then
        _emfsrc_values "${cur%%=*}" "${cur#*=}"
        COMPREPLY=("${COMPREPLY[@]/#/${cur%%=*}=}")
        return 0
    fi

    # The command is the first word that is not an option; "--" after it ends its options.
    local i command= ended=
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [ -z "$command" ]; then
            [[ ${COMP_WORDS[i]} == -* ]] || command=${COMP_WORDS[i]}
        elif [ "${COMP_WORDS[i]}" = -- ]; then
            ended=1
        fi
    done

    if [ -z "$command" ]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$(_emfsrc_options '')" -- "$cur"))
        else
            COMPREPLY=($(compgen -W 'info dump svg png pdf' -- "$cur"))
        fi
        return 0
    fi
    if [ -z "$ended" ]; then
        case $prev in
        -o | --output | -d | --out-dir | -j | --jobs | --emfplus | --files-from | --report | --dpi | --width | --height | --background | --bands)
            _emfsrc_values "$prev" "$cur"
            return 0 ;;
        esac
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$(_emfsrc_options "$command")" -- "$cur"))
            [[ ${#COMPREPLY[@]} -ne 1 || $COMPREPLY != *= ]] || compopt -o nospace 2>/dev/null
            return 0
        fi
    fi
    _emfsrc_files "$cur"
}

complete -F _emfsrc emfsrc
