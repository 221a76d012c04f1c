# The forms' design tables, generated at build time from their layout sheets (gen_design.py):
# velmora_form_designs(<target>) adds the generated sources to the target. One line per form, with
# the generator's arguments after the sheet: function, form name, kind, form code, caption, help id
# and, for forms that share a sheet, the header that declares them.
function(velmora_form_designs target)
  set(here "${CMAKE_SOURCE_DIR}/tools/forms")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/designs")
  # A sheet may include another, so every sheet is a dependency of every table.
  file(GLOB sheets CONFIGURE_DEPENDS "${here}/*_design.txt")
  set(forms
    "newtab_design.txt|NewTabDesign|NewTab|1|1|探矿权新立申请|3110"
    "change_design.txt|ChangTabDesign|ChangTab|2|21|探矿权变更申请|3120|ChangTabDesign"
    "change_design.txt|ChangTab1Design|ChangTab1|3|22|探矿权延续申请|3120|ChangTabDesign"
    "change_design.txt|ChangTab2Design|ChangTab2|4|23|探矿权保留申请|3120|ChangTabDesign"
    "deltab_design.txt|DelTabDesign|DelTab|7|3|探矿权注销申请|3140"
    "drawarea_design.txt|DrawAreaDesign|DrawArea|5|5|探矿权地质调查申请|3150"
    "cesstab_design.txt|CessTabDesign|CessTab|6|4|探矿权转让申请|3135")
  set(generated)
  foreach(form ${forms})
    string(REPLACE "|" ";" args "${form}")
    list(POP_FRONT args sheet)
    list(GET args 0 function)
    set(file "${out}/${function}.cpp")
    add_custom_command(OUTPUT "${file}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${out}"
      COMMAND Python3::Interpreter "${here}/gen_design.py" "${here}/${sheet}" "${file}" ${args}
      DEPENDS "${here}/gen_design.py" ${sheets}
      COMMENT "Generating the design table ${function}"
      VERBATIM)
    list(APPEND generated "${file}")
  endforeach()
  target_sources(${target} PRIVATE ${generated})
  # Each table is one long function run once at start-up: optimising it costs half a minute of
  # compile per form and gains nothing, and it includes few headers (no shared precompiled one).
  set_source_files_properties(${generated} TARGET_DIRECTORY ${target} PROPERTIES
    COMPILE_OPTIONS "-O0" SKIP_PRECOMPILE_HEADERS ON)
endfunction()
