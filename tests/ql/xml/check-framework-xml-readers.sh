#!/usr/bin/env bash
# Fails when code outside ql/xml/ calls one of the framework's readers of XML text (or of files
# and blobs holding it): bytes from outside must reach the framework only through ql::xml, whose
# reader is bounded and fuzzed, and the next reader of a state, preset or settings file must not
# slip past it. The tests are left out (they parse what they wrote themselves), and so is each
# use ALLOWED lists with its reason: bytes compiled into the program.
# Usage: check-framework-xml-readers.sh SOURCE_ROOT ALLOWED
set -euo pipefail

root=${1:?usage: check-framework-xml-readers.sh SOURCE_ROOT ALLOWED}
allowed_list=$(realpath "${2:?usage: check-framework-xml-readers.sh SOURCE_ROOT ALLOWED}")

# The framework's ways in: XML text, files and streams of it, its binary state wrapper, value
# trees from text (not from a parsed element, which is spelled with *), SVG and settings files.
readers='\b(parseXML|parseXMLIfTagMatches|XmlDocument|getXmlFromBinary|readEntireXmlStream|createFromSVGFile|createFromImageData|PropertiesFile)\b|\bfromXml[[:space:]]*\([[:space:]]*[^*[:space:]]'

cd "$root"
allowed=$(grep -v -e '^#' -e '^$' "$allowed_list" | awk '{ print $1 " " $2 }')
failures=0
while IFS= read -r hit; do
    [[ -n $hit ]] || continue
    file=${hit%%:*}
    # What a comment says is not a call.
    code=${hit#*:*:}
    code=${code%%//*}
    reader=$(grep -oE "$readers" <<<"$code" | head -n 1 | sed -E 's/[[:space:]]*\(.*//') || true
    [[ -n $reader ]] || continue
    if ! grep -qxF -- "$file $reader" <<<"$allowed"; then
        echo "FAIL: $hit"
        failures=$((failures + 1))
    fi
done < <(find . \( -path ./build -o -path './build-*' -o -path ./.git -o -path ./tests -o -path ./ql/xml \) -prune \
             -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.mm' \) -print |
         sed 's|^\./||' | sort | xargs grep -nHE "$readers" || true)

if ((failures)); then
    echo "$failures use(s) of the framework's XML reader outside ql/xml/: read outside bytes with ql::xml::XmlReader"
    exit 1
fi
echo "no reader of XML outside ql/xml/ but the allowed ones"
