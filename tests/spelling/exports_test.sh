#!/bin/sh
# Each library exports exactly its entries and nothing of the utility module.
status=0
check() {
  lib=$1; shift
  want=$(printf '%s\n' "$@" | sort)
  got=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort)
  if [ "$got" != "$want" ]; then
    echo "$lib exports:"; echo "$got"; echo "expected:"; echo "$want"
    status=1
  fi
}
check "$1" Lxpd Lxspl
check "$2" Lxhu
check "$3" GetErrorString
exit $status
