#!/usr/bin/env bash
# vormaline-sheet writing into a console under Wine: with a terminal as its
# standard output and error, Wine gives the program a console whose code page
# is 936 in the Chinese locale. Characters written as characters
# (WriteConsoleW) come out as they are; UTF-8 bytes written into it would be
# read as GBK and come out garbled, and a character beyond GBK could not be
# written as GBK at all.
#
# console_test.sh WINE TOOL SETTINGS
set -euo pipefail
wine=$1 tool=$2 settings=$3

# The program's terminal output and its exit status.
run() {
  local command
  command=$(printf '%q ' "$wine" "$tool" "$@")
  script -qec "$command" /dev/null
}

fail=0
expect() {  # NAME TEXT WANTED-SUBSTRING
  if [[ $2 != *"$3"* ]]; then
    printf 'FAIL: %s: %q not in:\n%s\n' "$1" "$3" "$2"
    fail=1
  fi
}

# 宗旨한: Chinese and a character outside GBK, from a UTF-16 argument.
out=$(run --settings "$settings" --time t --motto $'\xE5\xAE\x97\xE6\x97\xA8\xED\x95\x9C') || {
  echo "FAIL: the sheet: exit status $?"
  fail=1
}
expect "the sheet" "$out" $'\xE3\x80\x90\xE5\xAE\x97\xE6\x97\xA8\xE3\x80\x91\xE5\xAE\x97\xE6\x97\xA8\xED\x95\x9C'
expect "the sheet" "$out" $'1\xE3\x80\x81'  # 1、

# An error on standard error, naming a file 名单한.txt.
status=0
out=$(run --settings "$settings" --first $'\xE5\x90\x8D\xE5\x8D\x95\xED\x95\x9C.txt') || status=$?
[[ $status == 2 ]] || {
  echo "FAIL: the missing roster: exit status $status, not 2"
  fail=1
}
expect "the missing roster" "$out" $'\'\xE5\x90\x8D\xE5\x8D\x95\xED\x95\x9C.txt\''

exit $fail
