#!/bin/sh
# cmake --install puts the program folder under the prefix, a link bin/OndrelixECG to the
# program, and a desktop entry whose comment is in English, Spanish, Italian and Portuguese.
# Usage: program-installs.sh CMAKE BUILD_FOLDER
set -u
cmake=$1
build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null || exit 1
failed=0
program=$prefix/lib/ondrelix-ecg/OndrelixECG
if [ "$(readlink -f "$prefix/bin/OndrelixECG")" != "$(readlink -f "$program")" ]; then
  echo "bin/OndrelixECG does not lead to $program"
  failed=1
fi
entry=$prefix/share/applications/ondrelix-ecg.desktop
for key in 'Comment' 'Comment\[es\]' 'Comment\[it\]' 'Comment\[pt\]'; do
  grep -q "^$key=." "$entry" || { echo "$entry has no $key"; failed=1; }
done
grep -qx "Exec=$program" "$entry" || { echo "$entry does not run $program"; failed=1; }
exit $failed
