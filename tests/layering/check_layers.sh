#!/bin/sh
# Fails when a source file includes from a layer above its own, by the table of rules below.
# usage: check_layers.sh [ROOT]   (ROOT defaults to the checkout holding this script)
set -eu

root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"

# One rule a line: the files it covers (a shell pattern for the path's start), the include
# prefixes they must not use, and after "except" the includes allowed all the same (a prefix
# when it ends in "/", else one file). A file may always include from its own folder.
rules='
module/         standalone/ svg/ tools/ dump/
module/*/       module/frame/
module/state/   module/objects/ module/geometry/ module/bitmaps/ module/text/
module/record/  module/state/ module/objects/ module/geometry/ module/bitmaps/ module/text/
svg/            tools/
dump/           svg/ tools/
standalone/     module/  except module/host/ module/emfsrc.h module/inspect.h
'
# Within the module the floors are frame -> subsystems -> state -> record -> host; the instance
# header (module/instance/) gathers the subsystems' plain data and may be included from any floor.

files=$(find module standalone svg tools dump -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)
if [ -z "$files" ]; then
    echo "check_layers.sh: no sources under $root"
    exit 1
fi
violations=$(for file in $files; do
    own=${file%/*}/
    # Both forms: the repository root is an include directory, so <module/...> works as well.
    includes=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]\([^">]*\)[">].*/\1/p' "$file")
    [ -n "$includes" ] || continue
    echo "$rules" | while read -r covered rest; do
        [ -n "$covered" ] || continue
        case $file in $covered*) ;; *) continue ;; esac
        forbidden=${rest%%except*}
        allowed=
        case $rest in *except*) allowed=${rest#*except} ;; esac
        for inc in $includes; do
            case $inc in "$own"*) continue ;; esac
            for prefix in $forbidden; do
                case $inc in "$prefix"*) ;; *) continue ;; esac
                exempt=no
                for a in $allowed; do
                    case $a in
                    */) case $inc in "$a"*) exempt=yes ;; esac ;;
                    *) if [ "$inc" = "$a" ]; then exempt=yes; fi ;;
                    esac
                done
                [ $exempt = yes ] || echo "$file: includes $inc, which the rule for $covered forbids"
            done
        done
    done
done)
[ -z "$violations" ] && exit 0
echo "$violations"
exit 1
