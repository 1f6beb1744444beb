#!/bin/sh
# Compiler launcher of the precompiled header: compiles it, then writes its checksum beside it
# (<header>.gch.sum). ccache hashes that small file instead of reading the whole header (about
# 160 MB) for every object it looks up or stores. The old checksum goes first, so that a failed
# or interrupted compile leaves none; ccache then hashes the header itself, which is slow but right.
out=""
previous=""
for arg do
  [ "$previous" = "-o" ] && out="$arg"
  previous="$arg"
done
case "$out" in
  *.gch) rm -f "$out.sum" ;;
  *) out="" ;;
esac
"$@" || exit $?
if [ -n "$out" ]; then
  sha256sum "$out" | cut -d' ' -f1 >"$out.sum.tmp" && mv -f "$out.sum.tmp" "$out.sum"
fi
