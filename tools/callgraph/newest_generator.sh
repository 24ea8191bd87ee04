#!/bin/sh
# The documentation generator's newest release, from Debian's unstable suite, without touching the
# system: the mirror, components and keyring are read from this machine's own apt sources; apt
# runs with a state, cache and source list of its own in FOLDER, checks the suite's signed index
# against that keyring and every package against the index, and downloads doxygen with the
# closure of what it depends on; dpkg -x unpacks them into FOLDER/root, and FOLDER/doxygen
# starts that doxygen through its own dynamic loader. graphviz's dot is the one installed.
#
#   newest_generator.sh FOLDER            fetch (a second run reuses what the first unpacked)
#   newest_generator.sh --source [DIR]    print the mirror, components and keyring read from
#                                         DIR's sources.list and sources.list.d (default /etc/apt)
#
# Exit 0 with the launcher's path on standard output; 1, with one line on standard error, where
# the suite or a package cannot be had.
set -u

suite=unstable
package=doxygen
default_keyring=/usr/share/keyrings/debian-archive-keyring.gpg

say() { printf 'newest_generator: %s\n' "$*" >&2; }

# The first Debian archive among the sources ("deb" entries only; security suites and other
# vendors' archives left out), one-line files first, then deb822 ones: "URI COMPONENTS... KEYRING".
read_source() {
  dir=$1
  one_line=$({ cat "$dir/sources.list" "$dir"/sources.list.d/*.list; } 2>/dev/null | awk -v keyring="$default_keyring" '
    /^[ \t]*deb[ \t]/ {
      line = $0; sub(/#.*/, "", line); sub(/^[ \t]+/, "", line); n = split(line, w, /[ \t]+/)
      i = 2
      signed = keyring
      if (w[i] ~ /^\[/) {
        options = ""
        while (i <= n) { options = options " " w[i]; if (w[i] ~ /\]$/) { i++; break } i++ }
        if (match(options, /signed-by=[^] ]+/)) signed = substr(options, RSTART + 10, RLENGTH - 10)
      }
      uri = w[i]; suites = w[i + 1]; components = ""
      for (k = i + 2; k <= n; k++) if (w[k] != "") components = components " " w[k]
      if (uri ~ /\/debian\/?$/ && suites !~ /-security/ && components != "") {
        print uri components " " signed; exit
      }
    }')
  if [ -n "$one_line" ]; then
    printf '%s\n' "$one_line"
    return
  fi
  for f in "$dir"/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v keyring="$default_keyring" '
      function flush() {
        if (!found && types ~ /(^| )deb( |$)/ && uri ~ /\/debian\/?$/ && suites !~ /-security/ &&
            components != "" && enabled != "no") {
          # An inline key is no path: the archive keyring then.
          print uri " " components " " (signed ~ /^\// ? signed : keyring); found = 1
        }
        types = uri = suites = components = signed = enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { next }  # a continuation line (an inline key)
      {
        key = tolower($1); sub(/:$/, "", key); value = $0; sub(/^[^:]*:[ \t]*/, "", value)
        if (key == "types") types = value
        else if (key == "uris") { split(value, u, /[ \t]+/); uri = u[1] }
        else if (key == "suites") suites = value
        else if (key == "components") components = value
        else if (key == "signed-by") signed = value
        else if (key == "enabled") enabled = tolower(value)
      }
      END { flush() }' "$f"
  done | head -1
}

if [ "${1:-}" = "--source" ]; then
  source=$(read_source "${2:-/etc/apt}")
  [ -n "$source" ] || { say "no Debian archive among the apt sources in ${2:-/etc/apt}"; exit 1; }
  printf '%s\n' "$source"
  exit 0
fi

[ $# -eq 1 ] || { say "usage: newest_generator.sh FOLDER | --source [DIR]"; exit 2; }
folder=$1
mkdir -p "$folder" || { say "cannot make $folder"; exit 1; }
folder=$(cd "$folder" && pwd)
launcher=$folder/doxygen

# A second run reuses what the first unpacked.
if [ -x "$launcher" ] && "$launcher" --version >/dev/null 2>&1; then
  printf '%s\n' "$launcher"
  exit 0
fi

command -v apt-get >/dev/null 2>&1 && command -v dpkg >/dev/null 2>&1 ||
  { say "needs apt-get and dpkg"; exit 1; }
[ "$(dpkg --print-architecture)" = amd64 ] ||
  { say "the launcher knows amd64's loader only, not $(dpkg --print-architecture)'s"; exit 1; }
source=$(read_source /etc/apt)
[ -n "$source" ] || { say "no Debian archive among this machine's apt sources"; exit 1; }
set -- $source
uri=$1; shift
keyring=$(eval echo "\${$#}")
components=$(printf '%s\n' "$*" | awk '{ $NF = ""; sub(/ +$/, ""); print }')
[ -r "$keyring" ] || { say "the archive keyring $keyring cannot be read"; exit 1; }

apt=$folder/apt
rm -rf "$apt" "$folder/root"
mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/etc/sources.list.d" \
         "$apt/etc/preferences.d" "$apt/etc/apt.conf.d" "$folder/root" || exit 1
: > "$apt/status"
# The same mirror and keyring, the unstable suite: never an unsigned index.
printf 'deb [signed-by=%s] %s %s %s\n' "$keyring" "$uri" "$suite" "$components" > "$apt/etc/sources.list"
run_apt() {
  "$@" -o Dir::State="$apt" -o Dir::State::Lists="$apt/lists" -o Dir::State::status="$apt/status" \
       -o Dir::Cache="$apt" -o Dir::Cache::archives="$apt/archives" \
       -o Dir::Etc::SourceList="$apt/etc/sources.list" -o Dir::Etc::SourceParts="$apt/etc/sources.list.d" \
       -o Dir::Etc::Preferences="$apt/etc/preferences" \
       -o Dir::Etc::PreferencesParts="$apt/etc/preferences.d" -o Dir::Etc::Parts="$apt/etc/apt.conf.d" \
       -o Debug::NoLocking=1 -o Acquire::AllowInsecureRepositories=false
}
run_apt apt-get -q update > "$folder/apt-update.log" 2>&1 &&
  ! grep -q '^[WE]:' "$folder/apt-update.log" ||
  { say "the $suite suite cannot be had: $(grep -m1 '^[WE]:' "$folder/apt-update.log")"; exit 1; }
run_apt apt-get -q -y --no-install-recommends --download-only install "$package" \
  > "$folder/apt-download.log" 2>&1 ||
  { say "$package cannot be had from $suite: $(grep -m1 '^E:' "$folder/apt-download.log")"; exit 1; }
for deb in "$apt"/archives/*.deb; do
  dpkg -x "$deb" "$folder/root" || { say "cannot unpack $deb"; exit 1; }
done

root=$folder/root
loader=$root/usr/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2
[ -e "$loader" ] || loader=$root/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2
[ -e "$loader" ] || { say "the unpacked packages hold no dynamic loader"; exit 1; }
cat > "$launcher" <<EOF
#!/bin/sh
# $package from Debian's $suite suite, unpacked here, started through its own loader.
exec "$loader" --library-path "$root/usr/lib/x86_64-linux-gnu:$root/lib/x86_64-linux-gnu" \\
  "$root/usr/bin/$package" "\$@"
EOF
chmod +x "$launcher"
"$launcher" --version >/dev/null 2>&1 || { say "the unpacked $package does not start"; exit 1; }
printf '%s\n' "$launcher"
