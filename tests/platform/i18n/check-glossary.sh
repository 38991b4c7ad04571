#!/bin/sh
# Fails when a term of <po folder>/glossary is translated otherwise than the glossary says:
# an entry of any domain whose Spanish text holds the term (at the start of a word, in any
# case) must hold one of the term's forms in that language (anywhere, in any case). The
# glossary's first line names the languages of its tab-separated columns, Spanish first.
# Usage: check-glossary.sh <po folder>
set -u
po=$1
glossary=$po/glossary
[ -f "$glossary" ] || exit 0
failed=0
column=0
for language in $(head -n 1 "$glossary"); do
  column=$((column + 1))
  [ "$language" = es ] && continue
  catalogues=$(ls "$po"/*/"$language".po 2>/dev/null)
  [ -n "$catalogues" ] || continue
  awk -F '\t' -v language="$language" -v column="$column" '
    function text(line) { sub(/^[a-z_]+ +/, "", line); return substr(line, 2, length(line) - 2) }
    function check(   i, at, rest, found, f, forms) {
      if (id == "") return
      for (i = 1; i <= n; ++i) {
        rest = tolower(id); found = 0
        while ((at = index(rest, term[i])) > 0) {
          if (at == 1 || substr(rest, at - 1, 1) !~ /[a-z]/) { found = 1; break }
          rest = substr(rest, at + 1)
        }
        if (!found) continue
        split(form[i], forms, "|")
        found = 0
        for (f in forms) if (index(tolower(str), forms[f]) > 0) found = 1
        if (!found) {
          printf "%s: \"%s\" is not \"%s\": %s -> %s\n", language, term[i], form[i], id, str
          bad = 1
        }
      }
    }
    FNR == NR { if (FNR > 1 && $0 !~ /^#/ && NF >= column) { term[++n] = tolower($1); form[n] = tolower($column) }; next }
    /^msgid / { check(); id = text($0); str = ""; part = "id"; next }
    /^msgstr / { str = text($0); part = "str"; next }
    /^"/ { if (part == "id") id = id text($0); else if (part == "str") str = str text($0); next }
    { part = "" }
    END { check(); exit bad }
  ' "$glossary" $catalogues || failed=1
done
exit $failed
