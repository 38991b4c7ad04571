#!/bin/sh
# Fails when a marked text of the sources, or an entry of a domain's Spanish catalogue, is
# missing, empty or fuzzy in the English, Italian or Portuguese catalogue, or when a term of
# po/glossary is translated otherwise than the glossary says (check-glossary.sh).
#   _, N_, tr, translate:2 and the texts of Qt Designer forms (through uic), and translate in
#   controllers/ -> po/default/<language>.po
#   dgettext:2 and DN_:2 -> every po/<domain>/<language>.po holding the text (at least one)
#   po/<domain>/es.po of the other domains -> po/<domain>/<language>.po
# Usage: check-translations.sh <source folder> <work folder> [uic]
set -u
source_dir=$1
work=$2
uic=${3:-}
po=$source_dir/po
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
cd "$source_dir" || exit 1

# Program sources: everything but builds, tests (other than the screenshot scenes) and tools.
find . \( -name 'build*' -o -name '.?*' -o -path ./tests -o -path ./bench -o -path ./scripts -o -path ./docs \) \
  -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | LC_ALL=C sort >"$work/sources"
find ./tests/screenshots \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | LC_ALL=C sort >>"$work/sources"
find ./controllers \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort >"$work/controllers"

# Forms: the texts that uic sends through QCoreApplication::translate.
rm -rf "$work/forms"
mkdir -p "$work/forms"
find . \( -name 'build*' -o -name '.?*' -o -path ./tests -o -path ./bench \) -prune -o -name '*.ui' -print |
  LC_ALL=C sort | while read -r form; do
  if [ -z "$uic" ]; then
    echo "uic is needed to read $form" >&2
    exit 1
  fi
  "$uic" -o "$work/forms/$(echo "$form" | tr '/.' '__').h" "$form" || exit 1
  echo "$work/forms/$(echo "$form" | tr '/.' '__').h" >>"$work/sources"
done || exit 1

extract() {
  output=$1
  shift
  rm -f "$output"
  xgettext --from-code=UTF-8 --language=C++ --sort-output --no-wrap --keyword "$@" -o "$output" || exit 1
}
extract "$work/default.pot" --keyword=_ --keyword=N_ --keyword=tr --keyword=translate:2 --files-from="$work/sources"
extract "$work/library.pot" --keyword=translate --files-from="$work/controllers"
extract "$work/domains.pot" --keyword=dgettext:2 --keyword=DN_:2 --files-from="$work/sources"
extracted=$(ls "$work/default.pot" "$work/library.pot" 2>/dev/null)
rm -f "$work/marked.pot"
[ -n "$extracted" ] && { msgcat --use-first -o "$work/marked.pot" $extracted || exit 1; }

failed=0
compare() {
  catalogue=$1
  reference=$2
  [ -f "$reference" ] || return 0
  msgcmp --no-fuzzy-matching "$catalogue" "$reference" 2>"$work/msgcmp.log"
  if [ $? -ne 0 ]; then
    grep -v 'warning: this message is not used' "$work/msgcmp.log" >&2
    failed=1
  fi
}
for language in en it pt; do
  for catalogue in "$po"/*/$language.po; do
    msgfmt --check -o /dev/null "$catalogue" || failed=1
  done
  compare "$po/default/$language.po" "$work/marked.pot"
  msgcat --use-first -o "$work/domains-$language.po" "$po"/*/$language.po || exit 1
  compare "$work/domains-$language.po" "$work/domains.pot"
  for catalogue in "$po"/*/es.po; do
    domain=$(basename "$(dirname "$catalogue")")
    [ "$domain" = default ] && continue
    compare "$po/$domain/$language.po" "$catalogue"
  done
done
sh "$here/check-glossary.sh" "$po" || failed=1
[ $failed -eq 0 ] && echo "All marked texts are translated in en, it and pt."
exit $failed
