#!/usr/bin/env bash
# The instrument module exports its two entry points and nothing else: no C++ symbol.
set -euo pipefail
module="$1"
defined=$(nm -D --defined-only "$module" | awk '{print $NF}' | sort)
expected=$(printf '%s\n' VSTPluginMain main | sort)
if [ "$defined" != "$expected" ]; then
    echo "exported symbols of $module:"
    echo "$defined"
    echo "expected exactly: VSTPluginMain main"
    exit 1
fi
echo "exports: VSTPluginMain main"
