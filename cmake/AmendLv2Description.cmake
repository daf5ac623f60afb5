# Script mode, run after JUCE has written an LV2 bundle's description:
#   cmake -DDESCRIPTION=<bundle>/dsp.ttl -DPLUGIN_URI=<uri> "-DCLASSES=lv2:A , lv2:B" -P AmendLv2Description.cmake
# Amends two things JUCE's generator writes for every plug-in:
# - it types each effect as a plain lv2:Plugin, so hosts file it under no category: this adds the
#   given LV2 classes (the file already declares the lv2: prefix);
# - with no maker e-mail it writes an empty mailbox IRI, which resolves to the description file
#   itself and shows up in hosts as the maker's address: this drops it.
# JUCE rewrites the file on every link; the script leaves a file it has amended unchanged.
foreach(variable IN ITEMS DESCRIPTION PLUGIN_URI CLASSES)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "AmendLv2Description.cmake needs -D${variable}=...")
    endif()
endforeach()

file(READ "${DESCRIPTION}" description)
string(REGEX REPLACE "\n[ \t]*foaf:mbox <> ;" "" amended "${description}")

set(classes "<${PLUGIN_URI}> a ${CLASSES} .")
string(FIND "${amended}" "${classes}" found)
if(found EQUAL -1)
    string(APPEND amended "\n${classes}\n")
endif()

if(NOT amended STREQUAL description)
    file(WRITE "${DESCRIPTION}" "${amended}")
endif()
