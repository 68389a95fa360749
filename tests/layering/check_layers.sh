#!/bin/sh
# Fails when a source file includes a project header its floor may not use, by the table below.
# usage: check_layers.sh [ROOT]   (ROOT defaults to the checkout holding this script)
set -eu

root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"

# One floor a line: the files it covers (the start of their paths), then the project headers
# they may include (a folder when it ends in "/", else one file). A file belongs to the first
# line that covers it, and further lines with the same start continue its list; a file no line
# covers is reported, so that a new folder has to take its place here. Every file may also
# include from its own folder and any header from outside the project (the standard library,
# libpng, zlib, the system).
#
# Both include forms are read: the repository root is an include directory, so
# <module/...> names a project header as "module/..." does. A project header is one under
# module/, standalone/, paint/, svg/, canvas/, dump/, tools/, tests/, fuzz/ or examples/, and a quoted include
# must name one from the root, without "..", so that the table can place it. No floor here
# may include tests/, fuzz/ or examples/.
#
# Within the module the floors are, from the bottom: host (the blocks the host sees, valid C,
# with emfsrc.h and inspect.h beside it), the instance header, record, state, objects,
# geometry and bitmaps side by side, text over geometry, emfplus over geometry and text (it draws
# through their builders), and frame on top. The instance header
# gathers each subsystem's plain data (exactly the headers listed for it) and is included from
# every floor over host. Objects reach up once, for the DIB reader that pattern brushes need;
# emfplus once, for the entry points, with which it starts a reader of its own for a picture
# drawn inside the one it draws.
# Outside the module, standalone, dump, paint, svg, canvas, convert and tools use only what the module
# publishes for its host, and each of them may use the ones listed before it.
floors='
module/host/        module/host/
module/emfsrc.h     module/host/
module/inspect.h    module/host/
module/instance/    module/host/instance_head.h module/record/record_cursor.h module/record/undrawn_records.h
module/instance/    module/state/draw_state.h module/objects/object_table.h module/objects/pattern_table.h
module/instance/    module/geometry/path_store.h module/bitmaps/dib_scratch.h module/emfplus/plus_state.h
module/instance/    module/state/placement.h
module/record/      module/host/ module/inspect.h module/instance/
module/state/       module/host/ module/inspect.h module/instance/ module/record/
module/objects/     module/host/ module/inspect.h module/instance/ module/record/ module/state/
module/objects/     module/bitmaps/bitmaps.h
module/geometry/    module/host/ module/inspect.h module/instance/ module/record/ module/state/ module/objects/
module/bitmaps/     module/host/ module/inspect.h module/instance/ module/record/ module/state/ module/objects/
module/text/        module/host/ module/inspect.h module/instance/ module/record/ module/state/ module/objects/
module/text/        module/geometry/
module/emfplus/     module/host/ module/inspect.h module/instance/ module/record/ module/state/ module/objects/
module/emfplus/     module/geometry/ module/bitmaps/ module/text/ module/emfsrc.h
module/frame/       module/
standalone/         module/host/ module/emfsrc.h module/inspect.h
dump/               module/host/ module/emfsrc.h module/inspect.h standalone/
paint/              module/host/ module/emfsrc.h module/inspect.h standalone/ dump/
svg/                module/host/ module/emfsrc.h module/inspect.h standalone/ dump/ paint/
canvas/             module/host/ module/emfsrc.h module/inspect.h standalone/ dump/ paint/
convert/            module/host/ module/emfsrc.h module/inspect.h standalone/ dump/ paint/ svg/ canvas/
tools/              module/host/ module/emfsrc.h module/inspect.h standalone/ dump/ paint/ svg/ canvas/ convert/
'
project='module/ standalone/ paint/ svg/ canvas/ dump/ convert/ tools/ tests/ fuzz/ examples/'

files=$(find module standalone paint svg canvas tools dump convert -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)
if [ -z "$files" ]; then
    echo "check_layers.sh: no sources under $root"
    exit 1
fi

# The first start in the table that covers $1, or nothing.
floor_of() {
    echo "$floors" | while read -r covered allowed; do
        [ -n "$covered" ] || continue
        case $1 in "$covered"*) echo "$covered"; break ;; esac
    done
}

# Every header the lines starting with $1 allow.
allowed_for() {
    echo "$floors" | while read -r covered allowed; do
        if [ "$covered" = "$1" ]; then echo "$allowed"; fi
    done
}

is_project_path() {
    for p in $project; do
        case $1 in "$p"*) return 0 ;; esac
    done
    return 1
}

violations=$(for file in $files; do
    own=${file%/*}/
    covered=$(floor_of "$file")
    if [ -z "$covered" ]; then
        echo "$file: no floor of the layering table covers it"
        continue
    fi
    includes=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*\(["<][^">]*[">]\).*/\1/p' "$file")
    allowed=$(allowed_for "$covered")
    for written in $includes; do
        inc=${written#?}
        inc=${inc%?}
        if ! is_project_path "$inc"; then
            case $written in \"*) echo "$file: includes $inc, which is not a path from the repository root" ;; esac
            continue
        fi
        case $inc in */../*)
            echo "$file: includes $inc, which is not a path from the repository root"
            continue ;;
        esac
        case $inc in "$own"*) continue ;; esac
        permitted=no
        for a in $allowed; do
            case $a in
            */) case $inc in "$a"*) permitted=yes ;; esac ;;
            *) if [ "$inc" = "$a" ]; then permitted=yes; fi ;;
            esac
        done
        [ $permitted = yes ] || echo "$file: includes $inc, which the rule for $covered forbids"
    done
done)
[ -z "$violations" ] && exit 0
echo "$violations"
exit 1
