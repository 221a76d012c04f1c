#!/bin/sh
# Regenerates the design tables of the application forms from their layout sheets.
set -e
here=$(cd "$(dirname "$0")" && pwd)
python3 "$here/gen_design.py" "$here/newtab_design.txt" "$here/../../src/forms/NewTabDesign.cpp" \
    NewTabDesign NewTab 1 1 "探矿权新立申请" 3110
