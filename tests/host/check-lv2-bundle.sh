#!/usr/bin/env bash
# Checks a built Nimbra.lv2 with the tools LV2 hosts and packagers use:
# - lilv (lv2ls, lv2info) lists the plug-in from a private LV2_PATH and describes it: name, maker,
#   class, the stereo input and output ports, the optional control ports and the X11 UI;
# - serd (serdi) parses each Turtle file of the bundle;
# - sord (sord_validate) validates them against the LV2 schemas; every finding must be of a kind
#   listed in KNOWN_FINDINGS (each with its reason), so a new kind fails.
# Only the schema bundles of the LV2 standard itself (Debian's lv2-dev) sit beside ours: other
# programs' bundles in the system's LV2 folder (a DAW's plug-ins and presets) are none of our
# business, and their findings must not fail this check on a user's machine.
# Usage: check-lv2-bundle.sh BUNDLE PLUGIN_URI KNOWN_FINDINGS
set -euo pipefail

bundle=${1:?usage: check-lv2-bundle.sh BUNDLE PLUGIN_URI KNOWN_FINDINGS}
uri=${2:?usage: check-lv2-bundle.sh BUNDLE PLUGIN_URI KNOWN_FINDINGS}
known_findings=${3:?usage: check-lv2-bundle.sh BUNDLE PLUGIN_URI KNOWN_FINDINGS}
schema_package=lv2-dev

failures=0
fail()
{
    echo "FAIL: $*"
    failures=$((failures + 1))
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/lv2"
cp -R "$bundle" "$scratch/lv2/"
installed=$scratch/lv2/$(basename "$bundle")

# The schema package's Turtle files, and a private folder holding just its bundles, for lilv to
# read the plug-in classes' labels from as a host's LV2_PATH would give them.
mapfile -t schema_ttls < <(dpkg-query -L "$schema_package" 2>/dev/null | grep '\.ttl$' || true)
((${#schema_ttls[@]})) || { echo "FAIL: no LV2 schemas: install the $schema_package package"; exit 1; }
schemas=$scratch/schemas
mkdir "$schemas"
while IFS= read -r schema_bundle; do
    ln -s "$schema_bundle" "$schemas/"
done < <(printf '%s\n' "${schema_ttls[@]}" | xargs -n 1 dirname | sort -u)

# Listing: the private folder holds exactly this one plug-in.
listed=$(LV2_PATH=$scratch/lv2 lv2ls)
[[ $listed == "$uri" ]] || fail "lv2ls lists '$listed', expected $uri"

# Description, with the schemas beside it as a host's LV2_PATH has them.
info=$(LV2_PATH=$scratch/lv2:$schemas lv2info "$uri") || fail "lv2info cannot describe $uri"
expect_info()
{
    grep -qE "$1" <<<"$info" || fail "lv2info shows no $2"
}
expect_info $'^\tName: +Nimbra$' "name Nimbra"
expect_info $'^\tAuthor: +Quillfen Labs$' "maker Quillfen Labs"
expect_info $'^\tClass: +Delay Plugin$' "delay plug-in class"
expect_info $'^\tBundle: +file://'"$installed/"'$' "bundle in the private folder"
expect_info $'^\t+Class: +http://lv2plug.in/ns/extensions/ui#X11UI$' "X11 UI"
if grep -q 'Author Email' <<<"$info"; then
    fail "lv2info shows a maker e-mail, and Nimbra has none"
fi

# One line per port: symbol, kinds and properties, in port order.
ports=$(awk '
    function flush() { if (symbol != "") print symbol, kinds; symbol = ""; kinds = "" }
    /^\tPort [0-9]+:$/ { flush(); inPort = 1; next }
    !inPort { next }
    /^\t\tSymbol:/ { symbol = $2; next }
    /#(Input|Output|Audio|Control|Atom)Port$/ { sub(/.*#/, ""); kinds = kinds " " $0; next }
    /#connectionOptional$/ { kinds = kinds " optional" }
    END { flush() }' <<<"$info")
expected_ports="audio_in_1 InputPort AudioPort
audio_in_2 AudioPort InputPort
audio_out_1 AudioPort OutputPort
audio_out_2 AudioPort OutputPort
in AtomPort InputPort
out AtomPort OutputPort
latency ControlPort OutputPort optional
freeWheeling ControlPort InputPort optional
enabled ControlPort InputPort optional"
normalise_ports()
{
    # Port kinds in a fixed order, whatever order lilv prints them in.
    while read -r symbol kinds; do
        echo "$symbol $(tr ' ' '\n' <<<"$kinds" | sort | tr '\n' ' ')"
    done
}
if [[ $(normalise_ports <<<"$ports") != "$(normalise_ports <<<"$expected_ports")" ]]; then
    fail "ports differ: stereo audio in and out, atom in and out and the three optional control ports expected; lv2info shows:"
    echo "$ports"
fi

# Turtle syntax, file by file.
for ttl in "$installed"/*.ttl; do
    serdi -i turtle -o ntriples "$ttl" >/dev/null || fail "serdi cannot parse $(basename "$ttl")"
done
triples=$(serdi -i turtle -o ntriples "$installed/dsp.ttl") || true
grep -qF '<http://usefulinc.com/ns/doap#revision> "1.2.2"' <<<"$triples" || fail "dsp.ttl declares no release 1.2.2"

# Validation. sord_validate reports a finding as a message line followed by the subject,
# predicate and object of the statement; a finding's kind is its message, predicate and object,
# with the plug-in URI written {URI} and blank nodes _: (the subject names which parameter or
# port, not what is wrong).
mapfile -t schema_files < <(printf '%s\n' "${schema_ttls[@]}" | grep -v '/manifest\.ttl$')
findings=$(sord_validate "${schema_files[@]}" "$installed"/*.ttl 2>&1 >/dev/null | awk '
    function flush() {
        if (message != "") {
            object = field[3]
            if (object ~ /^b[0-9]+$/) object = "_:"
            print message " | " field[2] " | " object
        }
        message = ""; n = 0; delete field
    }
    /^(error|warning): / { flush(); message = $0; sub(/^[a-z]+: /, "", message); next }
    /^Found / { flush(); next }
    /^[ \t]+[^ \t]/ { sub(/^[ \t]+/, ""); field[++n] = $0; next }
    END { flush() }' | sort -u) || true
known=$(grep -v -e '^#' -e '^$' "$known_findings")
while IFS= read -r finding; do
    [[ -n $finding ]] || continue
    kind=${finding//"$uri"/"{URI}"}
    grep -qxF -- "$kind" <<<"$known" || fail "sord_validate: a new kind of finding: $kind"
done <<<"$findings"

if ((failures)); then
    echo "$failures check(s) of $bundle failed"
    exit 1
fi
echo "$bundle: listed, described, parsed and validated ($(wc -l <<<"$findings") known kinds of finding)"
