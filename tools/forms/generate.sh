#!/bin/sh
# Regenerates the design tables of the application forms from their layout sheets.
set -e
here=$(cd "$(dirname "$0")" && pwd)
python3 "$here/gen_design.py" "$here/newtab_design.txt" "$here/../../src/forms/NewTabDesign.cpp" \
    NewTabDesign NewTab 1 1 "探矿权新立申请" 3110
python3 "$here/gen_design.py" "$here/deltab_design.txt" "$here/../../src/forms/DelTabDesign.cpp" \
    DelTabDesign DelTab 7 3 "探矿权注销申请" 3140
python3 "$here/gen_design.py" "$here/drawarea_design.txt" "$here/../../src/forms/DrawAreaDesign.cpp" \
    DrawAreaDesign DrawArea 5 5 "探矿权地质调查申请" 3150
python3 "$here/gen_design.py" "$here/cesstab_design.txt" "$here/../../src/forms/CessTabDesign.cpp" \
    CessTabDesign CessTab 6 4 "探矿权转让申请" 3135
