#!/usr/bin/env bash
# Prepares a Debian machine to build Nimbra: installs the missing build packages and
# fetches JUCE 8.0.6 (Debian's source package, with Debian's patches applied, then ours from
# scripts/juce-patches) and the Montserrat fonts into a cache outside the clone. Prints nothing
# on stdout but "JUCE_DIR=...", "JUCE_FETCHED_DIR=..." (the tree as fetched, without our patches,
# which only change the plug-in side: for hosts such as pluginval) and "FONT_DIR=..." lines, so
# callers can eval its output. Set NIMBRA_JUCE_DIR to use a JUCE 8 tree of your own instead.
set -euo pipefail
exec 3>&1 1>&2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

juce_version=8.0.6+ds-2
fonts_package=fonts-montserrat
suite=trixie
cache=${NIMBRA_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/nimbra}
mkdir -p "$cache"

packages=(cmake ninja-build ccache g++ pkg-config dpkg-dev xz-utils
          libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev
          libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
          libjpeg-dev libpng-dev zlib1g-dev libcurl4-openssl-dev
          libgtest-dev libgmock-dev libbenchmark-dev libsndfile1-dev libsoxr-dev libexpat1-dev
          clang libclang-rt-14-dev
          lilv-utils serdi sordi lv2-dev
          xvfb xauth python3 clang-format debian-archive-keyring patch)

install_missing_packages()
{
    local missing=() p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
    done
    ((${#missing[@]})) || return 0
    local sudo=
    ((EUID == 0)) || sudo=sudo
    echo "setup: installing ${missing[*]}"
    $sudo apt-get update -q
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The Debian mirror this machine already uses, read from its apt configuration, so that
# no registry address is written anywhere in the project.
configured_mirror()
{
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f $f ]] || continue
        awk 'BEGIN { RS = ""; FS = "\n" }
             {
                 uris = ""; suites = ""
                 for (i = 1; i <= NF; i++) {
                     if ($i ~ /^URIs:/)   { uris = $i;   sub(/^URIs:[ \t]*/, "", uris) }
                     if ($i ~ /^Suites:/) { suites = $i; sub(/^Suites:[ \t]*/, "", suites) }
                 }
                 n = split(suites, s, /[ \t]+/)
                 for (j = 1; j <= n; j++)
                     if (s[j] !~ /-/ && uris != "") { split(uris, u, /[ \t]+/); print u[1]; exit }
             }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $f ]] || continue
        awk '$1 == "deb" { i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                           if ($(i + 1) !~ /-/ && $i ~ /debian\/?$/) { print $i; exit } }' "$f"
    done
}

# A private apt configuration that knows only the trixie suite of the configured mirror;
# the system's own sources and package lists are left untouched.
apt_private()
{
    local dir=$cache/apt
    if [[ ! -f $dir/sources.list ]]; then
        local mirror
        mirror=$(configured_mirror | head -n 1)
        [[ -n $mirror ]] || { echo "setup: no Debian mirror found in the apt configuration"; exit 1; }
        mkdir -p "$dir/lists/partial"
        local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
        printf 'deb [signed-by=%s] %s %s main\ndeb-src [signed-by=%s] %s %s main\n' \
            "$keyring" "$mirror" "$suite" "$keyring" "$mirror" "$suite" >"$dir/sources.list"
        apt-get -q -o Dir::Etc::sourcelist="$dir/sources.list" -o Dir::Etc::sourceparts=- \
            -o Dir::State::Lists="$dir/lists" -o APT::Get::List-Cleanup=0 update
    fi
    apt-get -q -o Dir::Etc::sourcelist="$dir/sources.list" -o Dir::Etc::sourceparts=- \
        -o Dir::State::Lists="$dir/lists" "$@"
}

fetch_juce()
{
    local dest=$cache/juce-$juce_version
    if [[ ! -f $dest/modules/juce_core/juce_core.h ]]; then
        local work=$cache/download
        rm -rf "$work" "$dest"
        mkdir -p "$work"
        (cd "$work" && apt_private source --download-only "juce=$juce_version") >&2
        dpkg-source -x "$work/juce_$juce_version.dsc" "$dest.partial" >&2
        mv "$dest.partial" "$dest"
        rm -rf "$work"
    fi
    echo "$dest"
}

# Our own patches to the framework, applied the way Debian applies its own (in name order,
# each with patch -p1) to a copy of the fetched tree. The copy's folder is named after a hash of
# the patches, so a clone with other patches (or none) keeps its own tree in the shared cache, and
# the fetched tree itself is never changed. cmake/JuceSource.cmake derives the same name.
patch_juce()
{
    local source=$1
    local LC_ALL=C
    local patches=("$here"/juce-patches/*.patch)
    if [[ ! -f ${patches[0]} ]]; then
        echo "$source"
        return
    fi
    local key p
    # The hash of the patches' own hashes, one a line, in name order.
    key=$(for p in "${patches[@]}"; do sha256sum <"$p" | cut -c1-64; done | sha256sum | cut -c1-12)
    local dest=$source-$key
    if [[ ! -f $dest/modules/juce_core/juce_core.h ]]; then
        local work
        work=$(mktemp -d "$dest.partial.XXXXXX")
        cp -a "$source/." "$work/"
        for p in "${patches[@]}"; do
            echo "setup: applying $(basename "$p") to JUCE" >&2
            patch -p1 --batch --forward --quiet -d "$work" <"$p" >&2 || { rm -rf "$work"; exit 1; }
        done
        # Another set-up may have finished the same tree meanwhile: the first one in stays.
        mv -T "$work" "$dest" 2>/dev/null || rm -rf "$work"
    fi
    echo "$dest"
}

fetch_fonts()
{
    local dest=$cache/fonts
    if [[ ! -f $dest/Montserrat-Regular.ttf || ! -f $dest/Montserrat-SemiBold.ttf ]]; then
        local work=$cache/download-fonts
        rm -rf "$work"
        mkdir -p "$work" "$dest"
        (cd "$work" && apt_private download "$fonts_package/$suite") >&2
        dpkg-deb -x "$work"/${fonts_package}_*.deb "$work/tree"
        find "$work/tree" \( -name Montserrat-Regular.ttf -o -name Montserrat-SemiBold.ttf \) \
            -exec cp {} "$dest/" \;
        rm -rf "$work"
    fi
    echo "$dest"
}

install_missing_packages
if [[ -n ${NIMBRA_JUCE_DIR:-} ]]; then
    juce_fetched_dir=$NIMBRA_JUCE_DIR
    juce_dir=$NIMBRA_JUCE_DIR
else
    juce_fetched_dir=$(fetch_juce)
    juce_dir=$(patch_juce "$juce_fetched_dir")
fi
if [[ -n ${NIMBRA_FONT_DIR:-} ]]; then
    font_dir=$NIMBRA_FONT_DIR
else
    font_dir=$(fetch_fonts)
fi
echo "JUCE_DIR=$juce_dir" >&3
echo "JUCE_FETCHED_DIR=$juce_fetched_dir" >&3
echo "FONT_DIR=$font_dir" >&3
