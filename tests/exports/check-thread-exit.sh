#!/usr/bin/env bash
# Fails when a library registers destructors for thread exit: a thread_local
# object with a destructor makes the runtime hold the library loaded until
# every thread that used it has ended.
# Usage: check-thread-exit.sh <library>
set -euo pipefail
if nm -D --undefined-only "$1" | grep -E '__cxa_thread_atexit'; then
  echo "$1 registers thread-exit destructors (a thread_local object with a destructor)" >&2
  exit 1
fi
