#!/usr/bin/env bash
# The include check on a small tree of its own: an include up the layers and one into another
# layer's detail/ are refused with file, line and include; what follows the arrows passes
# (a layer's own detail/, a lower layer's public header, a test's look into what it tests).
#   check_layers_test.sh PYTHON CHECK_LAYERS
set -euo pipefail
python=$1
check=$2
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cd "$tree"
mkdir -p src/low/detail src/high tests/low
printf 'low\tlayer\tsrc/low\t\nhigh\tlayer\tsrc/high\tlow\ntest_low\ttest\ttests/low\tlow\n' > layers.map
printf '#pragma once\n#include "low/detail/C.h"\n' > src/low/A.h
printf '#pragma once\n' > src/low/detail/C.h
printf '#pragma once\n#include "low/A.h"\n' > src/high/B.h
printf '#include "low/detail/C.h"\n#include "low/A.h"\n' > tests/low/T.cpp

"$python" "$check" layers.map || { echo "a tree that follows the layers was refused"; exit 1; }

printf '#pragma once\n#include "low/detail/C.h"\n#include "high/B.h"\n' > src/low/A.h
printf '#pragma once\n// the public face\n#include "low/A.h"\n#include "low/detail/C.h"\n' > src/high/B.h
set +e
out=$("$python" "$check" layers.map 2>&1)
rc=$?
set -e
echo "$out"
[ "$rc" -eq 1 ] || { echo "expected exit 1, got $rc"; exit 1; }
grep -qx 'src/low/A.h:3: include "high/B.h": low does not link high (an include up the layers or to a layer not linked)' <<<"$out" \
  || { echo "the upward include was not reported"; exit 1; }
grep -qx 'src/high/B.h:4: include "low/detail/C.h": src/low/detail/C.h is private to low (detail/)' <<<"$out" \
  || { echo "the include into detail/ was not reported"; exit 1; }
[ "$(grep -c ': include ' <<<"$out")" -eq 2 ] || { echo "expected two refused includes"; exit 1; }
echo "ok"
