#!/usr/bin/env bash
# package_test.sh BUILD_DIR SCRATCH_DIR SOURCE_DIR
# Builds the Debian package with CPack, lists and unpacks it, runs the unpacked
# tools, validates the desktop entry and metainfo, renders the manual pages and
# checks that every option of each program's --help is in its manual.
set -euo pipefail
build=$1
scratch=$2
source=$3
rm -rf "$scratch"
mkdir -p "$scratch/out" "$scratch/root" "$scratch/work"
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log") ||
  { cat "$scratch/cpack.log"; fail "cpack"; }
deb=$(ls "$scratch"/out/*.deb)
[ "$(echo "$deb" | wc -l)" -eq 1 ] || fail "expected one package, got: $deb"

dpkg-deb --info "$deb" >"$scratch/info.txt"
dpkg-deb --contents "$deb" >"$scratch/contents.txt"
grep -q '^ Depends: .*libc6' "$scratch/info.txt" || fail "no library dependencies worked out"
grep -q '^ Depends: .*libqt6widgets6' "$scratch/info.txt" || fail "Qt missing from the dependencies"
for f in usr/bin/ravset2 usr/bin/ravset2-cli usr/bin/ravset2-sim \
  usr/share/applications/ravset2.desktop usr/share/mime/packages/ravset2.xml \
  usr/share/icons/hicolor/scalable/apps/ravset2.svg \
  usr/share/icons/hicolor/16x16/apps/ravset2.png usr/share/icons/hicolor/256x256/apps/ravset2.png \
  usr/share/man/man1/ravset2.1 usr/share/man/man1/ravset2-cli.1 usr/share/man/man1/ravset2-sim.1 \
  usr/share/bash-completion/completions/ravset2-cli; do
  grep -q " \./$f\$" "$scratch/contents.txt" || fail "$f not in the package"
done
grep -q ' \./usr/share/metainfo/.*\.metainfo\.xml$' "$scratch/contents.txt" || fail "no metainfo"

dpkg-deb -x "$deb" "$scratch/root"
bin=$scratch/root/usr/bin
"$bin/ravset2-cli" --version | grep -Eq '^ravset2-cli [0-9]+\.[0-9]+\.[0-9]+ \(build [0-9]{4}_[0-9]{2}_[0-9]{2}\)$' ||
  fail "ravset2-cli --version"
"$bin/ravset2-cli" defaults "$scratch/work/defaults.ign"
[ -s "$scratch/work/defaults.ign" ] || fail "ravset2-cli defaults wrote nothing"
"$bin/ravset2-cli" image "$scratch/work/defaults.ign" >/dev/null || fail "the written defaults do not load"

share=$scratch/root/usr/share
desktop-file-validate "$share/applications/ravset2.desktop"
grep -q '^Exec=ravset2 %f$' "$share/applications/ravset2.desktop" || fail "desktop entry does not open %f"
appstreamcli validate --no-net "$share"/metainfo/*.metainfo.xml
# The screenshots are the committed docs/screenshots/ pictures, each named once with its size.
png_size() { file -b "$1" | grep -oE '[0-9]+ x [0-9]+' | tr -d ' '; }
named=$(grep -oE '<image [^>]*>[^<]*</image>' "$share"/metainfo/*.metainfo.xml)
[ -n "$named" ] || fail "the metainfo shows no screenshots"
while read -r line; do
  url=$(sed -E 's/.*>([^<]*)<.*/\1/' <<<"$line")
  case $url in https://*) ;; *) fail "screenshot $url is not an https address" ;; esac
  pic=$source/docs/screenshots/$(basename "$url")
  [ -f "$pic" ] || fail "screenshot $url is not in docs/screenshots"
  size=$(sed -E 's/.*width="([0-9]+)" height="([0-9]+)".*/\1x\2/' <<<"$line")
  [ "$size" = "$(png_size "$pic")" ] || fail "$(basename "$pic") is $(png_size "$pic"), the metainfo says $size"
done <<<"$named"
for pic in "$source"/docs/screenshots/*.png; do
  grep -qF "/$(basename "$pic")<" <<<"$named" || fail "$(basename "$pic") is not in the metainfo"
done
# The file types must be understood by the MIME database tools.
mkdir -p "$scratch/mime/packages"
cp "$share/mime/packages/ravset2.xml" "$scratch/mime/packages/"
XDG_DATA_DIRS=$scratch update-mime-database "$scratch/mime" 2>&1 | { ! grep . ; } || fail "update-mime-database complained"
grep -q 'application/x-ravset2-settings' "$scratch/mime/globs2" || fail "no settings file type"
grep -q '\*\.ignlog' "$scratch/mime/globs2" || fail "no recording file type"

# Every word starting with "--" in a help text, and each command of ravset2-cli.
check_manual() {
  local prog=$1 page=$2 text
  text=$(MANWIDTH=120 man -E ascii -l "$page" 2>"$scratch/man.err" | col -b)
  [ ! -s "$scratch/man.err" ] || { cat "$scratch/man.err"; fail "man -l $page warned"; }
  [ -n "$text" ] || fail "man -l $page rendered nothing"
  local help missing=0
  help=$("$bin/$prog" --help)
  for opt in $(echo "$help" | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    grep -qF -- "$opt" <<<"$text" || { echo "$prog: $opt not in its manual" >&2; missing=1; }
  done
  if [ "$prog" = ravset2-cli ]; then
    for cmd in $(echo "$help" | awk '/^commands:/{c=1;next} /^$/{c=0} c{print $1}'); do
      grep -qE "^ +$cmd( |$)" <<<"$text" || { echo "$prog: command $cmd not in its manual" >&2; missing=1; }
    done
  fi
  [ $missing -eq 0 ] || fail "$page lacks options of $prog --help"
}
for prog in ravset2 ravset2-cli ravset2-sim; do
  check_manual "$prog" "$share/man/man1/$prog.1"
done
# Bash completion offers the commands of the installed program and their options.
complete_words() {
  PATH=$bin:$PATH bash -c 'shopt -s extglob; source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _ravset2_cli; echo "${COMPREPLY[*]}"' \
    _ "$share/bash-completion/completions/ravset2-cli" "$@"
}
[ "$(complete_words ravset2-cli d)" = "diff defaults" ] || fail "completion of commands"
[ "$(complete_words ravset2-cli live --c)" = "--count --csv" ] || fail "completion of options"

# No display needed: the window program answers before its toolkit starts.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/ravset2" --version | grep -q '^ravset2 ' || fail "ravset2 --version"
"$bin/ravset2-sim" --version | grep -q '^ravset2-sim ' || fail "ravset2-sim --version"
echo "package test passed: $(basename "$deb")"
