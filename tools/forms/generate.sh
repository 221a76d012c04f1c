#!/bin/sh
# Regenerates the design tables of the application forms from their layout sheets.
set -e
here=$(cd "$(dirname "$0")" && pwd)
python3 "$here/gen_design.py" "$here/newtab_design.txt" "$here/../../src/forms/NewTabDesign.cpp" \
    NewTabDesign NewTab 1 1 "探矿权新立申请" 3110
for form in "ChangTab 2 21 探矿权变更申请" "ChangTab1 3 22 探矿权延续申请" "ChangTab2 4 23 探矿权保留申请"; do
    set -- $form
    python3 "$here/gen_design.py" "$here/change_design.txt" "$here/../../src/forms/${1}Design.cpp" \
        "${1}Design" "$1" "$2" "$3" "$4" 3120 ChangTabDesign
done
python3 "$here/gen_design.py" "$here/deltab_design.txt" "$here/../../src/forms/DelTabDesign.cpp" \
    DelTabDesign DelTab 7 3 "探矿权注销申请" 3140
python3 "$here/gen_design.py" "$here/drawarea_design.txt" "$here/../../src/forms/DrawAreaDesign.cpp" \
    DrawAreaDesign DrawArea 5 5 "探矿权地质调查申请" 3150
python3 "$here/gen_design.py" "$here/cesstab_design.txt" "$here/../../src/forms/CessTabDesign.cpp" \
    CessTabDesign CessTab 6 4 "探矿权转让申请" 3135
