#!/bin/sh
# Writes the man page emfsrc(1) with help2man, from `emfsrc --help` and `emfsrc --version` and the
# sections of TEMPLATE, whose "@help COMMAND@" lines become `emfsrc COMMAND --help` in roff.
# usage: man_page.sh EMFSRC HELP2MAN TEMPLATE OUTPUT
set -eu

emfsrc=$1
help2man=$2
template=$3
output=$4
helps=$(mktemp -d)
mkdir -p "$(dirname "$output")"
trap 'rm -rf "$helps" "$output.h2m.tmp" "$output.tmp"' EXIT

for command in $(sed -n 's/^@help \([a-z]*\)@$/\1/p' "$template"); do
    "$emfsrc" "$command" --help >"$helps/$command"
done

# A command's help is its usage line, paragraphs of text and options, each option's names
# first and its description after two spaces or more, continued on lines indented further.
# roff's backslashes are written as byte 1 and turned into backslashes after, since awks differ
# in what a backslash in gsub's replacement means.
awk -v helps="$helps" '
function text(s) {
    gsub(/\\/, "\001e", s)
    gsub(/-/, "\001-", s)
    if (s ~ /^[.'"'"']/) s = "\001&" s
    return s
}
function names(s) {
    gsub(/\\/, "\001e", s)
    gsub(/-[-A-Za-z0-9]+/, "\001fB&\001fR", s)
    gsub(/-/, "\001-", s)
    return s
}
function help(command,    file, line, lines, usage, paragraph, option, rest) {
    file = helps "/" command
    usage = "usage: emfsrc " command " "
    lines = 0
    while ((getline line < file) > 0) {
        if (lines++ == 0) {
            if (substr(line, 1, length(usage)) != usage) {
                print "man_page.sh: emfsrc " command " --help does not start with \"" usage "\"" > "/dev/stderr"
                exit 1
            }
            print ".B emfsrc " command
            print text(substr(line, length(usage) + 1))
            paragraph = 1
        } else if (match(line, /^ +-[^ ]+( [^ ]+)*/)) {
            option = substr(line, 1, RLENGTH)
            rest = substr(line, RLENGTH + 1)
            sub(/^ +/, "", option)
            sub(/^ +/, "", rest)
            print ".TP"
            print names(option)
            if (rest != "") print text(rest)
            paragraph = 1
        } else if (line ~ /^ +[^ ]/) {
            sub(/^ +/, "", line)
            print text(line)
        } else if (line == "") {
            paragraph = 1
        } else {
            if (paragraph) print ".PP"
            print text(line)
            paragraph = 0
        }
    }
    close(file)
    if (lines == 0) {
        print "man_page.sh: emfsrc " command " --help printed nothing" > "/dev/stderr"
        exit 1
    }
}
/^@help [a-z]+@$/ { command = $0; gsub(/^@help |@$/, "", command); help(command); next }
{ print }
' "$template" | tr '\001' '\\' >"$output.h2m.tmp"
mv "$output.h2m.tmp" "$output.h2m"

"$help2man" --no-info --include="$output.h2m" --output="$output.tmp" "$emfsrc"
mv "$output.tmp" "$output"
