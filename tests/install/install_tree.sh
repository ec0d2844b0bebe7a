#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the files it puts
# there, then starts the installed program as a user who cannot write its
# directory: the catalogue goes into that user's data folder.
#   install_tree.sh BUILD_DIR WITH_CATALOGUE_TOOL(0|1)
set -euo pipefail
build=$1
with_tool=$2
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

id=org.example.vorlamo
expected=(
  bin/vorlamo
  bin/vorlamo-newdb
  share/applications/$id.desktop
  share/doc/vorlamo/changelog.gz
  share/doc/vorlamo/copyright
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/man1/vorlamo-newdb.1.gz
  share/man/man1/vorlamo.1.gz
  share/metainfo/$id.metainfo.xml
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
if [ "$with_tool" = 1 ]; then
  expected+=(bin/vorlamo-catalogue)
  [ -f "$(dirname "$0")/../../docs/man/vorlamo-catalogue.1" ] &&
    expected+=(share/man/man1/vorlamo-catalogue.1.gz)
fi
want=$(printf '%s\n' "${expected[@]}" | sort)
got=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
if [ "$want" != "$got" ]; then
  echo "installed files differ from the expected list:"
  diff <(echo "$want") <(echo "$got") || true
  exit 1
fi
for program in vorlamo vorlamo-newdb; do
  [ -x "$prefix/bin/$program" ] || { echo "bin/$program is not executable"; exit 1; }
done
# A PNG's width and height are the big-endian words at bytes 16 and 20.
for size in 16 22 24 32 48 64 128 256; do
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png")
  [ "$w $h" = "$size $size" ] || { echo "the ${size}-pixel icon is ${w}x${h}"; exit 1; }
done
grep -q '^Exec=vorlamo %F$' "$prefix/share/applications/$id.desktop"
gzip -t "$prefix"/share/man/man1/*.gz

# Waits up to 60 s for a condition; false when it never held.
wait_for() {
  for _ in $(seq 600); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Starts the installed program as a user who may not write its directory:
# "nobody" when the test runs as root, else the test's user with the
# directory made read-only.
run_installed() { # HOME, stderr file, then arguments
  local home=$1 err=$2
  shift 2
  if [ "$(id -u)" = 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
      env -i HOME="$home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen "$prefix/bin/vorlamo" "$@" \
      2>"$err" >/dev/null &
  else
    env -i HOME="$home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen "$prefix/bin/vorlamo" "$@" \
      2>"$err" >/dev/null &
  fi
  pids+=($!)
}
if [ "$(id -u)" = 0 ]; then
  owner=nobody
else
  owner=$(id -un)
  chmod a-w "$prefix/bin"
fi

# First start: the data folder and an empty catalogue in it, owned by the user.
home=$work/home
mkdir -p "$home"
[ "$(id -u)" = 0 ] && chown nobody "$home"
catalogue=$home/.local/share/vorlamo/show.mdb
run_installed "$home" "$work/first.err"
if ! wait_for "[ -s '$catalogue' ]"; then
  echo "no catalogue was made in the data folder:"; cat "$work/first.err"; exit 1
fi
kill "${pids[-1]}"
[ "$(stat -c %U "$catalogue")" = "$owner" ] || { echo "the catalogue is not the user's"; exit 1; }
if head -c 16 "$catalogue" | grep -q "SQLite format"; then
  echo "the new catalogue is not encrypted"; exit 1
fi
[ ! -e "$prefix/bin/show.mdb" ] || { echo "a catalogue was made beside the installed program"; exit 1; }
leftovers=$(find "$home/.local/share/vorlamo" -name 'show.mdb?*')
[ -z "$leftovers" ] || { echo "left behind: $leftovers"; exit 1; }

# A data folder that cannot be made: a message naming it, and nothing made.
blocked=$work/blocked
mkdir -p "$blocked"
echo "not a folder" >"$blocked/.local"
[ "$(id -u)" = 0 ] && chown -R nobody "$blocked"
run_installed "$blocked" "$work/blocked.err"
if ! wait_for "grep -q '无法创建数据文件夹“$blocked/.local/share/vorlamo”' '$work/blocked.err'"; then
  echo "no message naming the data folder:"; cat "$work/blocked.err"; exit 1
fi
kill "${pids[-1]}"
[ "$(cat "$blocked/.local")" = "not a folder" ]
echo "install tree and data folder as expected"
